// The page of both programs: the console's screen on a canvas as the VGA shows
// it, the keyboard (and on touch screens a row of keys), the speaker, and the
// current folder kept in the browser.
// Its own names stay inside: the module defines globals such as run.
(() => {
  'use strict';

  const COLUMNS = 80, ROWS = 25, CELL_WIDTH = 8, CELL_HEIGHT = 16;
  // The VGA's 70 Hz: the cursor turns on or off every 8 frames, blinking
  // characters every 16; its underline is on the 14th and 15th of 16 lines.
  const FRAME_MS = 1000 / 70;
  const CURSOR_FRAMES = 8, BLINK_FRAMES = 16;
  const CURSOR_FIRST_LINE = 13, CURSOR_LAST_LINE = 14;
  // As a desktop's text cursors do, the cursor stops blinking and stays lit
  // this long after the last key or change of the screen: an idle page draws
  // nothing.
  const CURSOR_REST_MS = 10000;
  const FOLDER = '/bazgr', BUNDLED = '/bundled', LINKED = '/link';
  const EDITOR = 0, VIEWER = 1, ART_EDITOR = 2;
  const DEFAULT_NICK = 'gość';  // a room's page without ?nick=
  const SPEAKER_VOLUME = 0.06;
  const FIGURES_KEPT = 1000;  // of the tones and key times noted for the tests, the last ones

  const element = id => document.getElementById(id);
  const canvas = element('screen');
  const context = canvas.getContext('2d');

  // What the page holds and what the tests read.
  const page = {
    running: null,      // EDITOR, VIEWER or ART_EDITOR while one runs
    tones: [],          // the tones asked for: hz, when, whether it sounded
    first_paint_at: null, // ms from navigation to the first painted screen
    key_to_paint: [],     // ms from each key to the paint it changed
    last_key_at: null,
    exit_code: null,
    frames_drawn: 0,      // paints of the canvas
    scale: 0,             // device pixels a VGA pixel, 0 where the screen is drawn smaller than that
  };
  window.bazgr = page;

  function note_figure(figures, figure) {
    figures.push(figure);
    if (figures.length > FIGURES_KEPT) figures.shift();
  }

  // ---- The screen -------------------------------------------------------------

  // The screen's size in cells: 80 x 25, or in whole-window mode as many as
  // the window holds; the canvas is as many VGA pixels.
  let screen_columns = 0, screen_rows = 0, screen_width = 0;
  let image = null, pixels = null, cells = null;
  let font = null, palette = null;
  let cursor = -1, cursor_on = true, blink_on = true;
  let blinking_cells = 0;
  let dirty = null;
  // The VGA's mode, as the console sets it: the font of a code page, and bit
  // 7 of an attribute as a bright background (iCE colours) instead of blink.
  const fonts = {};
  let code_page = 852, ice_colours = false;

  function load_look() {
    for (const number of [852, 437]) {
      const glyphs = Module._font_glyphs(number);
      fonts[number] = Module.HEAPU8.slice(glyphs, glyphs + 256 * CELL_HEIGHT);
    }
    font = fonts[code_page];
    palette = new Uint32Array(16);
    for (let colour = 0; colour < 16; ++colour) {
      const rgb = Module._palette_rgb(colour) >>> 0;
      // ImageData is R, G, B, A in memory: little-endian ABGR.
      palette[colour] = (0xFF000000 | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >>> 16)) >>> 0;
    }
  }

  // A screen of another size: every cell unknown, the canvas as large.
  function size_screen(columns, rows) {
    screen_columns = columns;
    screen_rows = rows;
    screen_width = columns * CELL_WIDTH;
    canvas.width = screen_width;
    canvas.height = rows * CELL_HEIGHT;
    image = context.createImageData(canvas.width, canvas.height);
    pixels = new Uint32Array(image.data.buffer);
    cells = new Uint8Array(columns * rows * 2);
    cursor = -1;
    blinking_cells = 0;
    fit();
  }

  function draw_cell(index) {
    const code = cells[2 * index], attr = cells[2 * index + 1];
    const background = palette[ice_colours ? attr >> 4 : (attr >> 4) & 7];
    const hidden = !ice_colours && (attr & 0x80) !== 0 && !blink_on;
    const foreground = hidden ? background : palette[attr & 15];
    const column = index % screen_columns, row = Math.floor(index / screen_columns);
    let at = row * CELL_HEIGHT * screen_width + column * CELL_WIDTH;
    for (let line = 0; line < CELL_HEIGHT; ++line, at += screen_width) {
      let bits = font[code * CELL_HEIGHT + line];
      if (index === cursor && cursor_on && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE)
        bits = 0xFF;
      for (let x = 0; x < CELL_WIDTH; ++x) pixels[at + x] = bits & (0x80 >> x) ? foreground : background;
    }
    const left = column * CELL_WIDTH, top = row * CELL_HEIGHT;
    if (!dirty) dirty = { left, top, right: left + CELL_WIDTH, bottom: top + CELL_HEIGHT };
    dirty.left = Math.min(dirty.left, left);
    dirty.top = Math.min(dirty.top, top);
    dirty.right = Math.max(dirty.right, left + CELL_WIDTH);
    dirty.bottom = Math.max(dirty.bottom, top + CELL_HEIGHT);
  }

  function flush() {
    if (!dirty) return false;
    context.putImageData(image, 0, 0, dirty.left, dirty.top, dirty.right - dirty.left,
                         dirty.bottom - dirty.top);
    dirty = null;
    ++page.frames_drawn;
    return true;
  }

  // The console shows its model: every cell that differs, and the cursor;
  // every cell in another mode or at another size.
  page.show = (model, column, row, shown_code_page, shown_ice_colours, columns, rows) => {
    const resized = columns !== screen_columns || rows !== screen_rows;
    if (resized) size_screen(columns, rows);
    const new_mode = resized || shown_code_page !== code_page || shown_ice_colours !== ice_colours;
    code_page = shown_code_page;
    ice_colours = shown_ice_colours;
    font = fonts[code_page] || fonts[852];
    for (let i = 0; i < screen_columns * screen_rows; ++i) {
      if (new_mode || model[2 * i] !== cells[2 * i] || model[2 * i + 1] !== cells[2 * i + 1]) {
        blinking_cells += (model[2 * i + 1] >> 7) - (cells[2 * i + 1] >> 7);
        cells[2 * i] = model[2 * i];
        cells[2 * i + 1] = model[2 * i + 1];
        draw_cell(i);
      }
    }
    const now_at = (Math.min(Math.max(row, 1), screen_rows) - 1) * screen_columns +
                   Math.min(Math.max(column, 1), screen_columns) - 1;
    if (now_at !== cursor) {
      const before = cursor;
      cursor = now_at;
      if (before >= 0) draw_cell(before);
      draw_cell(cursor);
    }
    if (!flush()) return;
    const now = performance.now();
    if (page.first_paint_at === null) page.first_paint_at = now;
    if (page.last_key_at !== null) {
      note_figure(page.key_to_paint, now - page.last_key_at);
      page.last_key_at = null;
    }
    note_activity();
  };

  // The blink phases follow the VGA's frames; a timer wakes the page only
  // when one of them next changes something on the screen.
  let last_activity_at = 0;
  let phase_timer = null;

  // Whether any character blinks: with iCE colours bit 7 is a bright background.
  const text_blinks = () => !ice_colours && blinking_cells > 0;

  function cursor_blinks(now) {
    return document.visibilityState === 'visible' && now - last_activity_at < CURSOR_REST_MS;
  }
  page.cursor_resting = () => !cursor_blinks(performance.now());

  function next_phase_change(now) {
    const blinks = cursor_blinks(now);
    const period = blinks ? CURSOR_FRAMES : text_blinks() ? BLINK_FRAMES : 0;
    let at = period ? (Math.floor(now / FRAME_MS / period) + 1) * period * FRAME_MS : Infinity;
    if (blinks) at = Math.min(at, last_activity_at + CURSOR_REST_MS);
    return at;
  }

  function show_phases() {
    phase_timer = null;
    const now = performance.now();
    const frame = Math.floor(now / FRAME_MS);
    const blink_phase = Math.floor(frame / BLINK_FRAMES) % 2 === 0;
    const cursor_phase = !cursor_blinks(now) || Math.floor(frame / CURSOR_FRAMES) % 2 === 0;
    if (blink_phase !== blink_on && text_blinks()) {
      blink_on = blink_phase;
      for (let i = 0; i < screen_columns * screen_rows; ++i) if (cells[2 * i + 1] & 0x80) draw_cell(i);
    }
    if (cursor_phase !== cursor_on) {
      cursor_on = cursor_phase;
      if (cursor >= 0) draw_cell(cursor);
    }
    flush();
    schedule_phases(now);
  }

  function schedule_phases(now) {
    clearTimeout(phase_timer);
    phase_timer = null;
    if (document.visibilityState !== 'visible') return;
    const at = next_phase_change(now);
    // A timer may fire a little early; the millisecond after lands in the new frame.
    if (at !== Infinity) phase_timer = setTimeout(show_phases, at - now + 1);
  }

  function note_activity() {
    const resting = page.cursor_resting();
    last_activity_at = performance.now();
    if (resting || phase_timer === null) show_phases();
  }

  // Whole-window mode: the screen takes as many cells as the window holds at
  // the size its VGA pixels had on the 80 x 25 screen, and the program is
  // woken when the window changes size, to take the new one.
  let whole_window_scale = 0;  // device pixels a VGA pixel; 0: off
  page.use_whole_window = on => {
    whole_window_scale = on ? Math.max(page.scale, 1) : 0;
  };
  page.window_cells = () => {
    if (!whole_window_scale) return [COLUMNS, ROWS];
    const ratio = window.devicePixelRatio || 1;
    const room = room_for_screen(document.body.dataset.layout || 'under');
    return [Math.floor(room.width * ratio / (CELL_WIDTH * whole_window_scale)),
            Math.floor(room.height * ratio / (CELL_HEIGHT * whole_window_scale))];
  };
  window.addEventListener('resize', () => {
    if (whole_window_scale) wake();
  });

  // ---- The layout ---------------------------------------------------------------

  // The screen is as large as the window allows in whole device pixels per
  // VGA pixel, with the panel beside it where that costs the screen nothing
  // and under it elsewhere; the status line and the key row stay in view
  // under the screen, or the key row beside it where that makes the screen
  // larger. Where even one device pixel a VGA pixel is too much, the screen
  // is drawn smaller, whole.
  const PAGE_PADDING = 12, KEYS_BESIDE_WIDTH = 332;

  function room_for_screen(layout) {
    document.body.dataset.layout = layout;
    const room = element('console');
    const top = room.getBoundingClientRect().top + window.scrollY;
    const keys_beside = layout === 'keys-beside';
    const under_screen = keys_beside ? ['status'] : ['status', 'key-row'];
    const lowest = Math.max(...under_screen.map(id => element(id).getBoundingClientRect().bottom));
    const below = lowest - canvas.getBoundingClientRect().bottom + PAGE_PADDING;
    const keys_width = keys_beside ? element('key-row').getBoundingClientRect().width + parseFloat(getComputedStyle(room).columnGap) : 0;
    return { layout, width: room.clientWidth - keys_width, height: window.innerHeight - top - below };
  }

  let fitted_for = { width: 0, height: 0 };

  function fit() {
    // The device's keyboard, brought up to type a name, takes the lower part
    // of the window: the screen keeps its size and the page scrolls, rather
    // than the screen shrinking to a stamp.
    if (document.activeElement === typing && window.innerWidth === fitted_for.width &&
        window.innerHeight < fitted_for.height) return;
    fitted_for = { width: window.innerWidth, height: window.innerHeight };
    const ratio = window.devicePixelRatio || 1;
    const size = room => Math.min(room.width * ratio / canvas.width, room.height * ratio / canvas.height);
    const whole = room => Math.floor(size(room));
    const [beside, under] = ['beside', 'under'].map(room_for_screen);
    let room = whole(beside) >= Math.max(whole(under), 1) ? beside : under;
    if (!element('key-row').hidden) {
      const keys_beside = room_for_screen('keys-beside');
      if (whole(keys_beside) > whole(room) || (whole(room) === 0 && size(keys_beside) > size(room))) room = keys_beside;
    }
    document.body.dataset.layout = room.layout;
    page.scale = Math.max(whole(room), 0);
    const css_per_pixel = page.scale ? page.scale / ratio : Math.max(Math.min(room.width / canvas.width, room.height / canvas.height), 0.1);
    canvas.classList.toggle('reduced', page.scale === 0);
    canvas.style.width = `${canvas.width * css_per_pixel}px`;
    canvas.style.height = `${canvas.height * css_per_pixel}px`;
    // Centred, on a device pixel's edge, so that every VGA pixel is as wide as the next.
    const box = element('console').getBoundingClientRect();
    const on_device_pixel = css => Math.round(css * ratio) / ratio;
    canvas.style.marginLeft = `${on_device_pixel(box.left + (room.width - canvas.width * css_per_pixel) / 2) - box.left}px`;
    canvas.style.marginTop = `${on_device_pixel(box.top + window.scrollY) - box.top - window.scrollY}px`;
    element('turn-hint').hidden = !(window.innerHeight > window.innerWidth && scale_turned(ratio) > page.scale);
  }

  // About the whole device pixels a VGA pixel that the window turned on its
  // side would give the screen, the key row beside it: on a phone held
  // upright, often twice what it has.
  const STATUS_ROOM = 40;
  function scale_turned(ratio) {
    const keys = element('key-row').hidden ? 0 : KEYS_BESIDE_WIDTH + PAGE_PADDING;
    const width = window.innerHeight - 2 * PAGE_PADDING - keys;
    const height = window.innerWidth - 2 * PAGE_PADDING - STATUS_ROOM;
    return Math.floor(Math.min(width * ratio / canvas.width, height * ratio / canvas.height));
  }

  // A window moved to another monitor changes the ratio alone. The query is
  // held, so that it lives as long as it is listened to.
  let ratio_query = null;
  function refit_on_ratio_change() {
    ratio_query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    ratio_query.addEventListener('change', () => {
      fit();
      refit_on_ratio_change();
    }, { once: true });
  }

  // ---- Keys and time ------------------------------------------------------------

  let wake_up = null, wakes = 0;
  let key_text = 0;  // the key's name in the module's memory
  const KEY_TEXT_BYTES = 64;
  function wake() {
    ++wakes;
    if (wake_up) wake_up();
  }

  // A key for the program, as a keydown event names it; whether it gave codes.
  function send_key(key, modifiers, at) {
    start_audio();
    note_activity();
    if (page.running === null) return false;
    // Straight to the export: ccall would wait for the sleeping program.
    key_text = key_text || Module._malloc(KEY_TEXT_BYTES);
    Module.stringToUTF8(key, key_text, KEY_TEXT_BYTES);
    if (Module._page_key(key_text, modifiers) <= 0) return false;
    page.last_key_at = at;
    wake();
    return true;
  }

  const modifiers_of = event => (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                                (event.getModifierState('AltGraph') ? 8 : 0);

  // The browser's paste keys, left to the browser while the program takes
  // pasted text: the paste event brings it.
  const paste_key = event => page.takes_paste &&
    ((event.key.toLowerCase() === 'v' && (event.ctrlKey || event.metaKey) && !event.altKey) ||
     (event.key === 'Insert' && event.shiftKey));

  // Text pasted where the screen has the focus goes to the program as the
  // terminal's bracketed paste does, while it takes it (the art editor types
  // it, the drawing drops it); else it is dropped, never read as keys.
  page.takes_paste = false;
  let paste_text = 0, paste_text_bytes = 0;
  document.addEventListener('paste', event => {
    if (page.running === null || ![canvas, element('typing')].includes(document.activeElement)) return;
    event.preventDefault();
    if (!page.takes_paste) return;
    const text = event.clipboardData?.getData('text/plain') ?? '';
    const bytes = Module.lengthBytesUTF8(text) + 1;
    if (bytes > paste_text_bytes) {
      if (paste_text) Module._free(paste_text);
      paste_text = Module._malloc(bytes);
      paste_text_bytes = bytes;
    }
    Module.stringToUTF8(text, paste_text, bytes);
    Module._page_paste(paste_text);
    note_activity();
    wake();
  });

  // A block copied in the program goes to the browser's clipboard too, where
  // the browser lets the page write it.
  page.copy = text => {
    if (!navigator.clipboard?.writeText) return false;
    navigator.clipboard.writeText(text).catch(() => {});
    return true;
  };

  // Tab is the editor's while it runs (any key where one will do), and
  // Shift+Tab then takes the focus to the panel; elsewhere both move the
  // focus as on any page.
  canvas.addEventListener('keydown', event => {
    if (paste_key(event)) return;
    if (event.key === 'Tab' && event.shiftKey && page.running === EDITOR) {
      event.preventDefault();
      element('run-editor').focus();
      return;
    }
    if (event.key === 'Tab' && page.running !== EDITOR) return;
    if (send_key(event.key, modifiers_of(event), event.timeStamp)) event.preventDefault();
  });

  // Mouse reports, while the program asks for them, of the cell under the
  // pointer; a move only when it reaches another cell, or the other half of
  // its cell, with a button held.
  const POINTER_DOWN = 0, POINTER_MOVE = 1, POINTER_UP = 2;
  page.mouse_reporting = false;
  let pointer_cell = -1;

  // The cell under a pointer event: column and row from 1.
  function cell_under(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.min(screen_columns, Math.max(1, Math.floor((event.clientX - box.left) * screen_columns / box.width) + 1)),
            Math.min(screen_rows, Math.max(1, Math.floor((event.clientY - box.top) * screen_rows / box.height) + 1))];
  }

  // Whether a pointer event is over the lower half of its cell, for
  // half-block pixels; beyond the screen, the half nearer it.
  function lower_half_under(event) {
    const box = canvas.getBoundingClientRect();
    const rows = (event.clientY - box.top) * screen_rows / box.height;
    return rows - (cell_under(event)[1] - 1) >= 0.5;
  }

  function pointer(kind, button, event) {
    if (page.running === null || !page.mouse_reporting) return;
    const [column, row] = cell_under(event);
    const lower = lower_half_under(event);
    const cell = ((row - 1) * screen_columns + column - 1) * 2 + (lower ? 1 : 0);
    if (kind === POINTER_MOVE && cell === pointer_cell) return;
    pointer_cell = cell;
    if (Module._page_pointer(kind, button, column, row, lower, modifiers_of(event))) {
      event.preventDefault();
      page.last_key_at = event.timeStamp;
      wake();
    }
  }

  // The button a move holds, as the page numbers buttons: left, middle, right.
  function held_button(buttons) {
    if (buttons & 1) return 0;
    if (buttons & 4) return 1;
    if (buttons & 2) return 2;
    return -1;
  }

  // A finger's tap where the program takes no mouse is the key a keyboard
  // user would press to go on: Tab, which types nothing into a name and
  // answers no question; on an answer the screen shows, as "(t)ak", its key.
  const ANY_KEY = 'Tab';
  const TAP_SLOP_PX = 12, TAP_MS = 600;
  let tap = null;

  canvas.addEventListener('pointerdown', event => {
    if (event.pointerType !== 'touch' || document.activeElement !== element('typing')) canvas.focus();
    canvas.setPointerCapture(event.pointerId);
    tap = event.pointerType === 'mouse' ? null : { x: event.clientX, y: event.clientY, at: event.timeStamp };
    pointer(POINTER_DOWN, event.button, event);
  });
  canvas.addEventListener('pointermove', event => pointer(POINTER_MOVE, held_button(event.buttons), event));
  canvas.addEventListener('pointerup', event => {
    const tapped = tap && Math.hypot(event.clientX - tap.x, event.clientY - tap.y) < TAP_SLOP_PX &&
                   event.timeStamp - tap.at < TAP_MS;
    tap = null;
    if (tapped && !page.mouse_reporting && page.running !== null) {
      const answer = Module._tapped_key(...cell_under(event));
      send_key(answer ? String.fromCharCode(answer) : ANY_KEY, 0, event.timeStamp);
    }
    pointer(POINTER_UP, event.button, event);
  });
  canvas.addEventListener('contextmenu', event => {
    if (page.mouse_reporting) event.preventDefault();
  });

  // The program waits: until a key or a stop, or ms (-1: without end). Before a
  // wait for a key the folder is kept, so that what was saved survives a reload.
  page.wait = async (ms, for_key) => {
    const seen = wakes;
    if (for_key) await keep_folder();
    if (wakes !== seen) return;
    let timer = null;
    await new Promise(resolve => {
      wake_up = resolve;
      if (ms >= 0) timer = setTimeout(resolve, ms);
    });
    wake_up = null;
    clearTimeout(timer);
  };

  // ---- The key row ----------------------------------------------------------------

  // The keys the programs use, for a screen without a keyboard, in groups:
  // each key as a keydown event names it, and what it does where the
  // editor's key table does not say (it describes the drawing loop's keys
  // and gives the colour keys their colours).
  const KEY_ROW = [
    [['1'], ['2'], ['3'], ['4'], ['5'], ['6'], ['7'], ['8'], ['9'], ['0']],
    [['q'], ['w'], ['e'], ['r'], ['a'], ['c'], ['u'], ['U'], ['t', 'tak'], ['n', 'nie']],
    [['f'], ['l'], ['o'], ['O'], ['g'], ['G'], ['v'], ['b'], ['i'], ['z'], ['Z'], ['y'], ['x'], ['j'], ['J'], ['F1']],
    [['Escape', 'Esc: koniec, porzucenie'], ['ArrowLeft'], ['ArrowUp'], ['ArrowDown'], ['ArrowRight'],
     ['Backspace', 'Backspace: usuwa ostatnią literę nazwy'], ['Enter', 'Enter: zatwierdzenie']],
    [['PageUp', 'grafika: ekran w górę'], ['PageDown', 'grafika: ekran w dół'],
     ['Home', 'grafika: lewy górny róg'], ['End', 'grafika: prawy dolny róg']],
  ];
  const KEY_LABELS = {
    Escape: 'Esc', ArrowLeft: '←', ArrowUp: '↑', ArrowDown: '↓', ArrowRight: '→', Backspace: '⌫',
    PageUp: 'PgUp', PageDown: 'PgDn',
  };
  const KEY_ROW_SHOWN = 'bazgr-key-row';
  const typing = element('typing');

  function key_button(name, title) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = KEY_LABELS[name] ?? name;
    const name_in_module = module_text(name);
    made.title = title ?? in_module(name_in_module, at => UTF8ToString(Module._drawing_key_description(at)));
    made.dataset.key = name;
    // A colour key on black in its colour, as the editor's panel shows it
    // (the eraser's black would not show).
    const colour = in_module(name_in_module, at => Module._drawing_key_colour(at));
    if (colour >= 0) colour_key(made, colour);
    return made;
  }

  // A colour key in its colour, its digit in black or white, whichever reads
  // better on it (the panel's blue and dark grey would not read on black).
  function colour_key(key, colour) {
    const rgb = Module._palette_rgb(colour) >>> 0;
    const linear = channel => {
      const c = channel / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    const luminance = 0.2126 * linear(rgb >>> 16) + 0.7152 * linear((rgb >>> 8) & 255) + 0.0722 * linear(rgb & 255);
    key.classList.add('colour-key');
    key.style.backgroundColor = `#${rgb.toString(16).padStart(6, '0')}`;
    // Black reads better where its contrast, (L + 0.05) / 0.05, beats white's, 1.05 / (L + 0.05).
    key.style.color = (luminance + 0.05) ** 2 > 0.0525 ? '#000' : '#fff';
  }

  function build_key_row() {
    const row = element('key-row');
    const keyboard = element('device-keyboard');
    for (const keys of KEY_ROW) {
      const group = document.createElement('div');
      group.className = 'key-group';
      group.append(...keys.map(([name, title]) => key_button(name, title)));
      row.insertBefore(group, keyboard);
    }
    row.addEventListener('pointerdown', event => {
      // The focus stays where it is: on the screen, or on the typing field
      // that keeps the device's keyboard up.
      if (event.target.closest('button')) event.preventDefault();
    });
    row.addEventListener('click', event => {
      const pressed = event.target.closest('button[data-key]');
      if (!pressed) return;
      send_key(pressed.dataset.key, 0, event.timeStamp);
      if (document.activeElement !== typing) canvas.focus();
    });
    keyboard.addEventListener('click', () => {
      if (document.activeElement === typing) canvas.focus();
      else typing.focus();
    });
  }

  function show_key_row(shown) {
    element('key-row').hidden = !shown;
    element('toggle-key-row').setAttribute('aria-pressed', String(shown));
    fit();
  }

  function key_row_wanted() {
    const asked = remembered(KEY_ROW_SHOWN);
    if (asked !== null) return asked === 'on';
    return matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  }

  // The device's own keyboard types into a field of the row: what it types
  // goes to the program, the field stays empty. A hardware key comes as a
  // keydown; a touch keyboard's letters as input, or as the end of a
  // composition (whose own input events are left alone).
  typing.addEventListener('keydown', event => {
    if (event.isComposing || event.keyCode === 229 || paste_key(event)) return;
    if (send_key(event.key, modifiers_of(event), event.timeStamp)) event.preventDefault();
  });
  const TYPED = { insertText: null, deleteContentBackward: 'Backspace', insertLineBreak: 'Enter', insertParagraph: 'Enter' };
  typing.addEventListener('input', event => {
    if (event.isComposing || !(event.inputType in TYPED)) return;
    const key = TYPED[event.inputType];
    for (const typed of key ? [key] : [...event.data ?? '']) send_key(typed, 0, event.timeStamp);
    typing.value = '';
  });
  typing.addEventListener('compositionend', event => {
    for (const typed of event.data ?? '') send_key(typed, 0, event.timeStamp);
    typing.value = '';
  });
  for (const type of ['focus', 'blur'])
    typing.addEventListener(type, () => element('device-keyboard').setAttribute('aria-pressed', String(type === 'focus')));

  // ---- The speaker --------------------------------------------------------------

  // Browsers let a page sound only after a key or a click: till then tones are
  // only noted. A silent context still keeps the browser's audio thread
  // busy, so it rests a while after the last sound.
  const BELL_HZ = 800, BELL_S = 0.1;
  const AUDIO_REST_MS = 2000;
  let audio = null, oscillator = null;
  let sounding = 0, audio_rest = null;

  function wake_audio() {
    clearTimeout(audio_rest);
    if (audio.state === 'suspended') audio.resume();
  }

  function rest_audio() {
    clearTimeout(audio_rest);
    audio_rest = setTimeout(() => {
      if (sounding === 0 && audio.state === 'running') audio.suspend();
    }, AUDIO_REST_MS);
  }

  function start_audio() {
    if (!audio) audio = new AudioContext();
    wake_audio();
    if (sounding === 0) rest_audio();
  }
  document.addEventListener('pointerdown', start_audio);
  page.audio_resting = () => !audio || audio.state !== 'running';

  function square_wave() {
    wake_audio();
    const made = audio.createOscillator();
    made.type = 'square';
    const volume = audio.createGain();
    volume.gain.value = SPEAKER_VOLUME;
    made.connect(volume).connect(audio.destination);
    ++sounding;
    made.onended = () => {
      made.disconnect();
      if (--sounding === 0) rest_audio();
    };
    made.start();
    return made;
  }

  page.sound = hz => {
    if (hz === 0) {
      if (oscillator) oscillator.stop();
      oscillator = null;
      return;
    }
    if (audio && !oscillator) oscillator = square_wave();
    if (oscillator) oscillator.frequency.value = hz;
    note_figure(page.tones, { hz: oscillator ? oscillator.frequency.value : hz, at: performance.now(),
                              sounded: oscillator !== null });
  };

  // The bell of code 7, a short beep of its own beside any tone.
  page.bells = 0;
  page.bell = () => {
    ++page.bells;
    if (!audio) return;
    const bell = square_wave();
    bell.frequency.value = BELL_HZ;
    bell.stop(audio.currentTime + BELL_S);
  };

  // ---- The folder -----------------------------------------------------------------

  // Only a folder loaded from the storage is written back: an empty one would
  // wipe what the tab holding it keeps.
  let folder_ready = false;
  let storage_works = true;
  let keeping = Promise.resolve();
  // Each file's time as the storage holds it (in memory alone: as the folder
  // was loaded), the times of the last write the storage refused, and why.
  let kept_times = new Map(), refused_times = null, refusal = null;
  let shown_folder = null;  // what the list and the notice last showed

  // What stays said about the folder for as long as the page is open.
  function lasting_notice(text) {
    const line = document.createElement('p');
    line.textContent = text;
    element('lasting-notices').append(line);
  }

  // What the page's storage holds under key; null where it holds none or the browser gives no storage.
  function remembered(key) {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  }

  function remember(key, value) {
    try {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
    } catch {
      // Not remembered: this visit only.
    }
  }

  function folder_times() {
    return new Map(FS.readdir(FOLDER).filter(name => name !== '.' && name !== '..')
      .map(name => [name, FS.stat(`${FOLDER}/${name}`).mtime.getTime()]));
  }

  const same_times = (a, b) => a !== null && a.size === b.size && [...a].every(([name, time]) => b.get(name) === time);

  function sync_folder(populate) {
    return new Promise((resolve, reject) => FS.syncfs(populate, error => error ? reject(error) : resolve()));
  }

  // What changed in the folder into the browser's storage, in one
  // transaction: whole, or not at all with the browser's reason (a full
  // quota aborts the transaction, which the module's own sync never reports).
  function store_folder() {
    const mount = FS.lookupPath(FOLDER).node.mount;
    return new Promise((resolve, reject) => IDBFS.getLocalSet(mount, (error, local) => {
      if (error) return reject(error);
      IDBFS.getRemoteSet(mount, (error, remote) => {
        if (error) return reject(error);
        const changed = Object.keys(local.entries).filter(path =>
          remote.entries[path]?.timestamp.getTime() !== local.entries[path].timestamp.getTime());
        const gone = Object.keys(remote.entries).filter(path => !local.entries[path]);
        if (changed.length + gone.length === 0) return resolve();
        const transaction = remote.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        let failure = null;
        transaction.oncomplete = () => resolve();
        transaction.onabort = () => reject(transaction.error ?? failure);
        try {
          for (const path of changed.sort()) {
            let read = null;
            IDBFS.loadLocalEntry(path, (error, entry) => { read = error ? null : entry; });
            if (!read) throw new Error(path);
            store.put(read, path);
          }
          for (const path of gone.sort().reverse()) store.delete(path);
        } catch (error) {
          failure = error;
          transaction.abort();
        }
      });
    }));
  }

  // Writes the folder to the browser's storage when it changed; one write at a time.
  function keep_folder() {
    if (!folder_ready) return keeping;
    keeping = keeping.then(async () => {
      if (storage_works && !folder_held()) {
        storage_works = false;
        lasting_notice('Inna karta tej strony przejęła folder: ta karta nie zapisze już w nim rysunków.');
      }
      const times = folder_times();
      if (storage_works && !same_times(kept_times, times) && !same_times(refused_times, times)) {
        try {
          await store_folder();
          kept_times = times;
          refused_times = refusal = null;
        } catch (error) {
          refused_times = times;
          refusal = error;
        }
      }
      // The list and the notice again only for a change: this runs before every wait for a key.
      const shown = JSON.stringify([...times, storage_works, refusal?.name ?? null]);
      if (shown === shown_folder) return;
      shown_folder = shown;
      show_unkept();
      list_pictures();
    });
    return keeping;
  }

  // The files of the folder that the storage does not hold as they are.
  function unkept_files() {
    return [...folder_times()].filter(([name, time]) => kept_times.get(name) !== time).map(([name]) => name)
      .filter(is_picture).sort();
  }

  function refusal_text(error) {
    if (error?.name === 'QuotaExceededError') return 'zabrakło w niej miejsca';
    return `błąd przeglądarki: ${error?.name ?? error}`;
  }

  // Pictures that only this tab's memory holds: said, with a download of
  // each, until the storage takes them; remembered for the next start where
  // the storage refused them.
  const UNKEPT_KEY = 'bazgr-unkept';

  function show_unkept() {
    const shown = element('unkept');
    const names = unkept_files();
    const refused = refusal !== null && names.length > 0;
    shown.hidden = names.length === 0 || (!refused && storage_works);
    if (refused) remember(UNKEPT_KEY, names.join('/'));
    else if (storage_works) remember(UNKEPT_KEY, null);
    if (shown.hidden) return;
    const text = refused
      ? `Przeglądarka nie zapisała folderu (${refusal_text(refusal)}): te rysunki są tylko w pamięci tej karty ` +
        'i znikną po jej zamknięciu. Pobierz je:'
      : 'Te rysunki są tylko w pamięci tej karty i znikną po jej zamknięciu. Pobierz je:';
    const line = document.createElement('p');
    line.textContent = text;
    shown.replaceChildren(line, ...names.map(name => button(`Pobierz ${name}`, `Pobierz ${name}`, () => download_file(name))));
  }

  function unkept_last_time() {
    const names = remembered(UNKEPT_KEY);
    return names ? `Przy poprzednim otwarciu strony przeglądarka nie zapisała: ${names.split('/').join(', ')}.` : null;
  }

  // One file straight into the storage, in a transaction of its own asked to
  // end at once: what a page going away can still do.
  function keep_file_at_once(path) {
    const db = IDBFS.dbs[FOLDER];
    if (!folder_ready || !storage_works || !db || !folder_held()) return;
    const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    IDBFS.loadLocalEntry(path, (error, entry) => {
      if (!error) IDBFS.storeRemoteEntry(transaction.objectStore(IDBFS.DB_STORE_NAME), path, entry, () => {});
    });
    if (transaction.commit) transaction.commit();
  }

  // ---- One tab at a time ----------------------------------------------------------

  // One tab at a time holds the folder; another waits until it is let go,
  // or asks the holder to let go of it (the holder ends its program as a
  // termination would, keeps the folder, and says so). A holder that does
  // not let go in a while has the browser's lock taken from it.
  // Without the browser's locks (a page neither on HTTPS nor from localhost)
  // the tabs keep a lock of their own in the page's storage.
  const TAKE_OVER_MS = 3000;
  const TAKE_OVER_KEY = 'bazgr-take-over';
  let release_folder = () => {};

  function hold_folder() {
    if (navigator.locks) return hold_by_browser_lock();
    lasting_notice('Przeglądarka nie daje tej stronie blokad (strona nie jest otwarta przez HTTPS ani z localhost): ' +
                   'karty tej strony pilnują folderu same, jedna naraz.');
    return hold_by_own_lock();
  }

  // Where the folder is held elsewhere: said under the screen, with the way
  // to take it here; null once this tab holds it.
  function folder_elsewhere(text) {
    const notice = element('folder-notice');
    notice.hidden = text === null;
    if (text === null) return;
    element('folder-elsewhere').textContent = text;
    element('take-over').hidden = !channel;
  }

  function waiting_for_folder(waiting) {
    folder_elsewhere(waiting ? 'Folder jest otwarty w innej karcie tej strony. ' +
                               'Ta karta przejmie go, gdy tamta zostanie zamknięta, albo od razu tym przyciskiem.' : null);
    if (waiting && sessionStorage_taken()) take_over();
  }

  // Whether this tab was reloaded to take the folder back.
  function sessionStorage_taken() {
    try {
      const asked = sessionStorage.getItem(TAKE_OVER_KEY) !== null;
      sessionStorage.removeItem(TAKE_OVER_KEY);
      return asked;
    } catch {
      return false;
    }
  }

  // The tab waiting for the folder asks its holder to let go; the browser's
  // lock is taken from a holder that does not.
  let taking_over = false, holding = false;
  function take_over() {
    if (taking_over || !channel) return;
    taking_over = true;
    element('take-over').disabled = true;
    channel.postMessage({ let_go_asked: TAB });
    if (navigator.locks) setTimeout(() => {
      if (!holding) navigator.locks.request('bazgr-folder', { steal: true }, folder_granted);
    }, TAKE_OVER_MS);
  }

  // The browser's lock granted (null where it was not free): held until the
  // folder is let go; a later grant, once held, is let go at once.
  let folder_granted = () => null;

  function hold_by_browser_lock() {
    const lost = () => folder_lost('Inna karta tej strony odebrała tej karcie folder.');
    return new Promise(resolve => {
      folder_granted = lock => {
        if (!lock || holding) return null;
        holding = true;
        waiting_for_folder(false);
        resolve();
        return new Promise(release => { release_folder = release; });
      };
      navigator.locks.request('bazgr-folder', { ifAvailable: true }, lock => {
        if (lock) return folder_granted(lock);
        waiting_for_folder(true);
        navigator.locks.request('bazgr-folder', folder_granted).catch(lost);
        return null;
      }).catch(lost);
    });
  }

  // The folder went to another tab: nothing more is written, and the way
  // back is offered.
  function folder_lost(text) {
    storage_works = false;
    folder_ready = false;
    element('ended').hidden = true;
    folder_elsewhere(`${text} Ta karta już go nie zmieni.`);
    element('take-over').textContent = 'Przejmij folder z powrotem';
    element('take-over').disabled = false;
    taken_from_here = true;
  }

  // Another tab asked for the folder: the program ends as a termination
  // would end it, the folder is kept, and let go.
  let taken_from_here = false;
  async function let_go_to_other_tab() {
    if (!folder_ready || taken_from_here) return;
    next_program = null;
    if (page.running !== null) {
      if (in_program) {
        Module._stop_program();
        wake();
      }
      await program_end;
    }
    await keep_folder();
    await keeping;
    folder_lost('Folder przejęła inna karta tej strony.');
    let_go_of_folder();
    release_folder();
  }

  // The page's own lock: the holder's name in localStorage, and a channel on
  // which the holder answers that it is alive. A holder that does not answer
  // is gone (closed or crashed without letting go); two tabs that claim at
  // once both read back who won.
  const HOLDER_KEY = 'bazgr-folder-holder';
  const HOLDER_ANSWER_MS = 1000, CLAIM_SETTLE_MS = 150, HOLDER_CHECK_MS = 5000;
  const TAB = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  const channel = window.BroadcastChannel ? new BroadcastChannel('bazgr-folder') : null;
  let own_lock = false;

  function holder() {
    return remembered(HOLDER_KEY);
  }

  function folder_held() {
    return !own_lock || holder() === TAB;
  }

  if (channel) {
    channel.addEventListener('message', ({ data }) => {
      if (data.alive_asked === TAB && holder() === TAB) channel.postMessage({ alive: TAB });
      if (data.let_go_asked && data.let_go_asked !== TAB) let_go_to_other_tab();
    });
  }

  function holder_alive(tab) {
    if (!channel) return Promise.resolve(false);
    return new Promise(resolve => {
      const answer = ({ data }) => {
        if (data.alive !== tab) return;
        done(true);
      };
      const timer = setTimeout(() => done(false), HOLDER_ANSWER_MS);
      const done = alive => {
        clearTimeout(timer);
        channel.removeEventListener('message', answer);
        resolve(alive);
      };
      channel.addEventListener('message', answer);
      channel.postMessage({ alive_asked: tab });
    });
  }

  // Resolves when the holder lets go, or after a while for a holder that went without a word.
  function holder_let_go() {
    return new Promise(resolve => {
      const timer = setTimeout(done, HOLDER_CHECK_MS);
      const on_change = event => {
        if (event.key === HOLDER_KEY && event.newValue === null) done();
      };
      function done() {
        clearTimeout(timer);
        window.removeEventListener('storage', on_change);
        resolve();
      }
      window.addEventListener('storage', on_change);
    });
  }

  const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

  async function hold_by_own_lock() {
    own_lock = true;
    try {
      localStorage.getItem(HOLDER_KEY);
    } catch {
      own_lock = false;  // no storage to keep a lock in: nothing to share with another tab either
      return;
    }
    for (;;) {
      const other = holder();
      if (other && other !== TAB && await holder_alive(other)) {
        waiting_for_folder(true);
        await holder_let_go();
        continue;
      }
      localStorage.setItem(HOLDER_KEY, TAB);
      await pause(CLAIM_SETTLE_MS);
      if (holder() === TAB) break;
    }
    waiting_for_folder(false);
  }

  function let_go_of_folder() {
    if (!own_lock || holder() !== TAB) return;
    localStorage.removeItem(HOLDER_KEY);
  }

  // ---- The recovery copy ------------------------------------------------------------

  // While the editor holds a drawing not saved, leaving asks first. A page
  // that goes out of sight has the editor write its recovery copy at once
  // (its run's own file, which it also writes every so often and removes
  // once the drawing is saved or let go); one that goes away writes it
  // itself, where the editor would, and puts it straight into the storage:
  // the module's own writes wait for the storage, which a page going away
  // cannot.
  const RECOVERED = 'bazgr-recovered';
  let leaving = false;

  function unsaved_drawing() {
    return page.running === EDITOR && Module._unsaved_drawing();
  }

  function keep_unsaved_drawing() {
    if (leaving || !unsaved_drawing()) return;
    Module._keep_unsaved_drawing();
    wake();
  }

  // Where the editor's run keeps its copy; where it has none in the folder
  // yet, the first free name, as the editor would take it.
  function recovery_path() {
    const path = UTF8ToString(Module._recovery_copy());
    if (path.startsWith(`${FOLDER}/`)) return path;
    for (let n = 0; ; ++n) {
      const free = `${FOLDER}/odzysk${n === 0 ? '' : n}.rsn`;
      if (!FS.analyzePath(free).exists) return free;
    }
  }

  function keep_drawing_as_page_goes() {
    leaving = true;
    if (!folder_ready || !unsaved_drawing()) return;
    const path = recovery_path();
    Module._picture_file();
    FS.writeFile(path, result_bytes());
    keep_file_at_once(path);
    try {
      sessionStorage.setItem(RECOVERED, path.slice(FOLDER.length + 1));
    } catch {
      // Without the tab's storage the next start only lists the copy.
    }
  }

  function recovered_last_time() {
    try {
      const name = sessionStorage.getItem(RECOVERED);
      sessionStorage.removeItem(RECOVERED);
      return name && FS.analyzePath(`${FOLDER}/${name}`).exists ? name : null;
    } catch {
      return null;
    }
  }

  // ---- The list of pictures -----------------------------------------------------------

  function is_picture(name) {
    return !name.startsWith('.') && /\.rsn$/i.test(name) && FS.isFile(FS.stat(`${FOLDER}/${name}`).mode);
  }

  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function download_file(name) {
    download(FS.readFile(`${FOLDER}/${name}`), name, 'application/octet-stream');
  }

  // A button of the panel: the keys go back to the screen after it.
  function button(text, title, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    made.title = title;
    made.setAttribute('aria-label', title);
    made.addEventListener('click', async () => {
      await action();
      canvas.focus();
    });
    return made;
  }

  function list_pictures() {
    const list = element('pictures');
    list.replaceChildren();
    for (const name of FS.readdir(FOLDER).filter(is_picture).sort()) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = name;
      label.title = name;
      item.append(label,
                  button('.rsn', `Pobierz ${name}`,
                         () => download_file(name)),
                  button('PNG', `Pobierz ${name} jako obraz PNG`, () => download_png(name)),
                  button('link', `Link do ${name}`, () => share_picture(name)),
                  button('×', `Usuń ${name}`, () => delete_picture(name)));
      list.append(item);
    }
    list_art(list);
    show_left_copies();
  }

  // The art files of the folder, each to edit whole in the art editor (which
  // saves it back under its name) and to download as it is.
  const ART_FILE = /\.(ans|xb|bin|asc)$/i;

  function list_art(list) {
    for (const name of FS.readdir(FOLDER).filter(name => ART_FILE.test(name) && !name.startsWith('.')).sort()) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = name;
      label.title = name;
      item.append(label,
                  button('edytuj', `Edytuj ${name} w edytorze grafiki`,
                         () => run(ART_EDITOR, '', FOLDER, `${FOLDER}/${name}`)),
                  button(name.match(ART_FILE)[0].toLowerCase(), `Pobierz ${name}`, () => download_file(name)));
      list.append(item);
    }
  }

  // The recovery copies found in the folder at the start, left by a tab that
  // went with a drawing not saved: each offered for opening in the editor
  // (as `bazgr odzysk.rsn` opens one), or for deleting.
  const RECOVERY_COPY = /^odzysk\d*\.rsn$/;
  let left_copies = [];

  function show_left_copies() {
    left_copies = left_copies.filter(name => FS.analyzePath(`${FOLDER}/${name}`).exists);
    const box = element('recovered');
    box.hidden = left_copies.length === 0;
    box.replaceChildren(...left_copies.map(name => {
      const line = document.createElement('p');
      line.append(`Kopia niezapisanego rysunku: ${name}`,
                  button('Otwórz w edytorze', `Otwórz ${name} w edytorze`, () => { run(EDITOR, '', FOLDER, `${FOLDER}/${name}`); }),
                  button('Usuń', `Usuń ${name}`, () => delete_picture(name)));
      return line;
    }));
  }

  // The art an upload kept beside its picture, under the picture's name.
  function art_beside(name) {
    const stem = name.replace(/\.rsn$/i, '');
    return FS.readdir(FOLDER).filter(other => ART_EXTENSION.test(other) && other.replace(ART_EXTENSION, '') === stem);
  }

  async function delete_picture(name) {
    const names = [name, ...art_beside(name)];
    if (!confirm(`Usunąć ${names.join(' i ')} z folderu? Tego nie da się cofnąć.`)) return;
    for (const gone of names) FS.unlink(`${FOLDER}/${gone}`);
    say(`Usunięto ${names.join(' i ')}.`);
    await keep_folder();
  }

  // Bytes copied into the module's memory for the length of a call.
  function in_module(bytes, call) {
    const at = Module._malloc(Math.max(bytes.length, 1));
    Module.HEAPU8.set(bytes, at);
    try {
      return call(at, bytes.length);
    } finally {
      Module._free(at);
    }
  }

  function module_text(text) {
    return new TextEncoder().encode(`${text}\0`);
  }

  function result_bytes() {
    const at = Module._result_data();
    return Module.HEAPU8.slice(at, at + Module._result_size());
  }

  // The picture as bazgrconv draws it, encoded by the browser.
  page.png_of = name => {
    const drawn = in_module(FS.readFile(`${FOLDER}/${name}`), (at, length) => Module._image_of_picture(at, length));
    if (!drawn) return Promise.reject(new Error('plik jest uszkodzony'));
    const width = Module._image_width(), height = Module._image_height();
    const colours = result_bytes();
    const drawing = document.createElement('canvas');
    drawing.width = width;
    drawing.height = height;
    const drawing_context = drawing.getContext('2d');
    const drawn_image = drawing_context.createImageData(width, height);
    const drawn_pixels = new Uint32Array(drawn_image.data.buffer);
    for (let i = 0; i < width * height; ++i) drawn_pixels[i] = palette[colours[i]];
    drawing_context.putImageData(drawn_image, 0, 0);
    return new Promise(resolve => drawing.toBlob(resolve, 'image/png'));
  };

  async function download_png(name) {
    try {
      download(await page.png_of(name), name.replace(/\.rsn$/i, '') + '.png', 'image/png');
    } catch (error) {
      say(`${name}: nie da się narysować obrazu PNG, ${error.message}`);
    }
  }

  // A file as a picture file: its name in the folder, the picture file (empty
  // when refused) and what was changed or why it was refused.
  function import_file(file_name, bytes) {
    const name = in_module(module_text(file_name), name_at =>
      in_module(bytes, (at, length) => UTF8ToString(Module._import_upload(name_at, at, length))));
    return { name, picture_file: result_bytes(), message: UTF8ToString(Module._result_message()) };
  }

  // A picture into the folder, after a question where it would replace one.
  function put_in_folder(name, picture_file) {
    const path = `${FOLDER}/${name}`;
    if (FS.analyzePath(path).exists && !confirm(`Plik ${name} istnieje. Nadpisać?`)) return false;
    FS.writeFile(path, picture_file);
    return true;
  }

  const ART_EXTENSION = /\.(ans|xb|bin)$/i;

  // Pictures and ANSI art into the folder, each as a picture file; art also
  // as it is.
  // Files taken while another tab holds the folder, for once this one holds it.
  const waiting_uploads = [];

  page.upload = async files => {
    const said = [], uploads = [];
    for (const file of files) {
      try {
        uploads.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
      } catch {
        said.push(`${file.name}: nie udało się przeczytać pliku`);
      }
    }
    if (!folder_ready) {
      const names = uploads.map(upload => upload.name).join(', ');
      if (taken_from_here) said.push(`${names}: nie wgrano, folder jest teraz w innej karcie tej strony.`);
      else if (uploads.length > 0) said.push(`${names}: wgram, gdy ta karta przejmie folder.`);
      if (!taken_from_here) waiting_uploads.push(...uploads);
      say(said.join('\n'));
      return;
    }
    await take_uploads(uploads, said);
  };

  // Uploads read into the folder; what they said, after said.
  async function take_uploads(uploads, said) {
    for (const { name, bytes } of uploads) {
      const imported = import_file(name, bytes);
      if (imported.message) said.push(`${name}: ${imported.message}`);
      if (imported.picture_file.length === 0 || !put_in_folder(imported.name, imported.picture_file)) continue;
      // Art is kept as it is too, under the picture's name, for the viewer to show whole.
      const art = name.match(ART_EXTENSION);
      if (art) FS.writeFile(`${FOLDER}/${imported.name.replace(/\.rsn$/, art[0])}`, bytes);
    }
    say(said.join('\n'));
    await keep_folder();
    canvas.focus();
  }

  // ---- A picture as a link --------------------------------------------------------

  // The picture itself, deflated, in the part of the address after "#", which
  // the browser never sends: the link is the picture, and nothing of it
  // leaves the browser but what the user copies.
  const LINK_NAME = 'nazwa', LINK_PICTURE = 'rysunek', LINK_CHECKSUM = 'suma';
  const LINK_BYTES_LIMIT = 65536;  // a picture file is 4664 bytes; more is no picture

  async function through(bytes, stream, limit = Infinity) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const parts = [];
    let length = 0;
    for (let part = await reader.read(); !part.done; part = await reader.read()) {
      length += part.value.length;
      if (length > limit) {
        reader.cancel();
        throw new Error('za dużo danych');
      }
      parts.push(part.value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  const base64url = bytes => btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  const from_base64url = text => Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), c => c.charCodeAt(0));

  // The check of a link's picture file under its name, as the link carries it.
  const link_checksum = (stem, bytes) => in_module(module_text(stem), name_at =>
    in_module(bytes, (at, length) => UTF8ToString(Module._picture_link_checksum(name_at, at, length))));

  page.link_of = async name => {
    const bytes = FS.readFile(`${FOLDER}/${name}`);
    const packed = await through(bytes, new CompressionStream('deflate-raw'));
    const stem = name.replace(/\.rsn$/i, '');
    const fragment = new URLSearchParams({ [LINK_NAME]: stem, [LINK_PICTURE]: base64url(packed),
                                           [LINK_CHECKSUM]: link_checksum(stem, bytes) });
    return `${location.origin}${location.pathname}#${fragment}`;
  };

  async function share_picture(name) {
    if (!window.CompressionStream) {
      say('Ta przeglądarka nie umie spakować rysunku do linku.');
      return;
    }
    const link = await page.link_of(name);
    element('share-name').textContent = name;
    const field = element('share-link');
    field.value = link;
    element('share').hidden = false;
    try {
      await navigator.clipboard.writeText(link);
      say(`Link do ${name} skopiowano.`);
    } catch {
      say(`Link do ${name} jest pod listą: skopiuj go stamtąd.`);
    }
  }

  // The picture of the address's link, or null without one; an Error for a
  // link that holds no picture.
  async function picture_of_link() {
    const fields = new URLSearchParams(location.hash.slice(1));
    if (!fields.has(LINK_PICTURE)) return null;
    let bytes;
    try {
      bytes = await through(from_base64url(fields.get(LINK_PICTURE)), new DecompressionStream('deflate-raw'),
                            LINK_BYTES_LIMIT);
    } catch {
      throw new Error('link jest uszkodzony');
    }
    const stem = fields.get(LINK_NAME) ?? 'rysunek';
    const checksum = fields.get(LINK_CHECKSUM);
    if (checksum !== null && checksum !== link_checksum(stem, bytes))
      throw new Error('link jest uszkodzony albo zmieniony: jego suma kontrolna nie zgadza się z rysunkiem');
    const imported = import_file(`${stem}.rsn`, bytes);
    if (imported.picture_file.length === 0) throw new Error(imported.message);
    if (checksum === null)
      imported.message = 'Link nie ma sumy kontrolnej (zrobiono go starszą wersją strony): ' +
                         'nie da się sprawdzić, czy rysunek jest taki, jaki udostępniono.';
    return imported;
  }

  // The linked picture in a folder of its own, for the viewer to show, with
  // the offer to keep it.
  let linked_picture = null;

  function show_linked_picture(linked) {
    if (!FS.analyzePath(LINKED).exists) FS.mkdir(LINKED);
    for (const name of FS.readdir(LINKED)) if (name !== '.' && name !== '..') FS.unlink(`${LINKED}/${name}`);
    FS.writeFile(`${LINKED}/${linked.name}`, linked.picture_file);
    linked_picture = linked;
    element('linked-name').textContent = linked.name;
    element('linked').hidden = false;
    run(VIEWER, linked.message, LINKED);
  }

  async function keep_linked_picture() {
    if (!folder_ready || !put_in_folder(linked_picture.name, linked_picture.picture_file)) return;
    element('linked').hidden = true;
    history.replaceState(null, '', location.pathname + location.search);
    say(`${linked_picture.name} jest w folderze.`);
    await keep_folder();
  }

  // Shows the picture of the address's link; whether there was one to show.
  async function open_link() {
    try {
      const linked = await picture_of_link();
      if (linked) show_linked_picture(linked);
      return linked !== null;
    } catch (error) {
      say(`Link nie otworzył rysunku: ${error.message}`);
      return false;
    }
  }

  // ---- The programs ---------------------------------------------------------------

  function say(text) { element('status').textContent = text; }

  let next_program = null;
  let program_end = Promise.resolve();  // settles once the running program's end is kept
  let last_program = { which: EDITOR, folder: FOLDER };
  let in_program = false;  // run_program has not returned yet

  // Joins the art editor to a room of the server that served the page: its
  // own origin, over ws:// or wss:// as the page came.
  function join_room(room, nick, said) {
    const url = `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/${encodeURIComponent(room)}`;
    if (!Module.ccall('join_at_next_run', 'boolean', ['string', 'string'], [url, nick])) {
      say(`Nie dołączono do pokoju ${room}: zły adres ${url}`);
      return;
    }
    run(ART_EDITOR, said);
  }

  // Starts a program over a folder; one that runs is ended first, as a
  // termination would end it (the editor keeps a drawing not saved in its
  // recovery copy and says where). A program runs from its start until its folder is
  // kept after its end.
  async function run(which, said = '', folder = FOLDER, opening = null) {
    if (!folder_ready && folder === FOLDER) return;
    element('ended').hidden = true;
    canvas.focus();
    if (page.running !== null) {
      next_program = { which, folder, opening };
      if (in_program) {
        Module._stop_program();
        wake();
      }
      return;
    }
    const opener = which === ART_EDITOR ? 'open_art_at_next_run' : 'open_at_next_run';
    if (opening !== null && !Module.ccall(opener, 'boolean', ['string'], [opening])) {
      say(`Nie otwarto ${opening.slice(folder.length + 1)}: ${UTF8ToString(Module._result_message())}`);
      return;
    }
    page.running = which;
    let ended;
    program_end = new Promise(resolve => { ended = resolve; });
    last_program = { which, folder };
    page.exit_code = null;
    say(said);
    FS.chdir(folder);
    let code, text;
    in_program = true;
    try {
      code = await Module.ccall('run_program', 'number', ['number'], [which], { async: true });
      text = UTF8ToString(Module._program_exit_text());
    } catch (error) {
      page.running = null;
      ended();
      console.warn(error);
      say('Program przerwał działanie przez błąd strony: uruchom go ponownie przyciskiem w panelu.');
      return;
    } finally {
      in_program = false;
      FS.chdir(FOLDER);
    }
    await keep_folder();
    page.running = null;
    ended();
    if (taken_from_here) return;
    if (next_program !== null) {
      const { which: which_next, folder: folder_next, opening: opening_next } = next_program;
      next_program = null;
      return run(which_next, text, folder_next, opening_next);
    }
    page.exit_code = code;
    element('exit-text').textContent = text + (code === 0 ? '' : `\n(kod wyjścia ${code})`);
    element('ended').hidden = false;
  }

  // The browser's storage of the folder: its database, or an error where it
  // refuses or does not answer within a few seconds.
  const STORAGE_ANSWER_MS = 4000;

  function storage_database() {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('TimeoutError')), STORAGE_ANSWER_MS);
      IDBFS.getDB(FOLDER, (error, db) => {
        clearTimeout(timer);
        if (db) resolve(db);
        else reject(error ?? new Error('UnknownError'));
      });
    });
  }

  const MEMORY_ONLY = 'folder jest tylko w pamięci, a rysunki znikną po zamknięciu strony. ' +
                      'Zachowasz je, pobierając je przyciskiem .rsn.';

  // The folder from the browser's storage, or one in memory where the
  // browser keeps none.
  async function open_folder() {
    if (!window.indexedDB) {
      storage_works = false;
      lasting_notice(`Ta przeglądarka nie daje stronie miejsca na pliki: ${MEMORY_ONLY}`);
    } else {
      FS.mount(IDBFS, {}, FOLDER);
      await hold_folder();
      try {
        await storage_database();
        await sync_folder(true);
        kept_times = folder_times();
      } catch (error) {
        // A folder in memory alone, which no save waits on.
        FS.unmount(FOLDER);
        storage_works = false;
        lasting_notice(error.message === 'TimeoutError'
          ? `Przeglądarka nie odpowiada na zapis i odczyt plików tej strony: ${MEMORY_ONLY}`
          : `Przeglądarka nie przechowa folderu (${refusal_text(error)}): ${MEMORY_ONLY}`);
      }
    }
    if (FS.readdir(FOLDER).length === 2) {  // only . and ..: the first start
      for (const name of FS.readdir(BUNDLED).filter(name => name !== '.' && name !== '..'))
        FS.writeFile(`${FOLDER}/${name}`, FS.readFile(`${BUNDLED}/${name}`));
    }
    if (!storage_works) kept_times = folder_times();
    folder_ready = true;
    element('keep-linked').disabled = false;
    await keep_folder();
  }

  async function start() {
    load_look();
    build_key_row();
    show_key_row(key_row_wanted());
    refit_on_ratio_change();
    FS.mkdir(FOLDER);
    const linked = await open_link();
    const unkept = unkept_last_time();
    await open_folder();
    left_copies = FS.readdir(FOLDER).filter(name => RECOVERY_COPY.test(name));
    show_left_copies();
    // What the uploads taken while waiting say replaces the word on waiting.
    if (waiting_uploads.length > 0) await take_uploads(waiting_uploads.splice(0), []);
    const said = [element('status').textContent, unkept];
    const recovered = recovered_last_time();
    if (recovered) said.push(`Niezapisany rysunek z poprzedniego otwarcia strony jest w pliku ${recovered}.`);
    const search = new URLSearchParams(location.search);
    const wanted = search.get('program');
    if (search.get('join')) join_room(search.get('join'), search.get('nick') || DEFAULT_NICK, said.filter(Boolean).join('\n'));
    else if (!linked) run(wanted === 'bazgrwju' ? VIEWER : EDITOR, said.filter(Boolean).join('\n'));
    else say(said.filter(Boolean).join('\n'));
    window.addEventListener('hashchange', open_link);
    keep_page_offline();
  }

  // A service worker keeps the page's files, so that it starts without a
  // network after the first visit. Each start asks the server for a new
  // version; one found waits until the page is started again, and is
  // offered to run at once.
  async function keep_page_offline() {
    if (!navigator.serviceWorker || !/^https?:$/.test(location.protocol)) return;
    try {
      const registration = await navigator.serviceWorker.register('sw.js');
      const offer_when_installed = worker => worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') offer_new_version(registration);
      });
      registration.addEventListener('updatefound', () => offer_when_installed(registration.installing));
      if (registration.installing) offer_when_installed(registration.installing);
      offer_new_version(registration);
      await registration.update();
    } catch (error) {
      console.warn(`no offline copy: ${error}`);
    }
  }

  // A version waiting while this one runs: the offer to run it now, which
  // reloads the page once it took over (after the question where a drawing
  // is not saved).
  function offer_new_version(registration) {
    if (!registration.waiting || !navigator.serviceWorker.controller) return;
    element('new-version').hidden = false;
    element('run-new-version').onclick = () => {
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload(), { once: true });
      registration.waiting.postMessage('take-over');
    };
  }

  element('take-over').addEventListener('click', () => {
    if (!taken_from_here) return take_over();
    try {
      sessionStorage.setItem(TAKE_OVER_KEY, 'yes');
    } catch {
      // Then the reloaded tab waits to be given the folder.
    }
    location.reload();
  });
  element('run-editor').addEventListener('click', () => run(EDITOR));
  element('run-viewer').addEventListener('click', () => run(VIEWER));
  element('again').addEventListener('click', () => run(last_program.which, '', last_program.folder));
  element('upload').addEventListener('change', event => {
    page.upload([...event.target.files]);
    event.target.value = '';
  });
  element('toggle-key-row').addEventListener('click', () => {
    const shown = element('key-row').hidden;
    try {
      localStorage.setItem(KEY_ROW_SHOWN, shown ? 'on' : 'off');
    } catch {
      // Not remembered: shown for this visit.
    }
    show_key_row(shown);
    canvas.focus();
  });
  element('keep-linked').addEventListener('click', async () => {
    await keep_linked_picture();
    canvas.focus();
  });
  element('copy-link').addEventListener('click', async () => {
    const field = element('share-link');
    field.select();
    try {
      await navigator.clipboard.writeText(field.value);
      say('Link skopiowano.');
    } catch {
      say('Zaznaczony link skopiuj skrótem Ctrl+C.');
    }
  });
  window.addEventListener('resize', fit);
  fit();
  window.addEventListener('beforeunload', event => {
    if (!unsaved_drawing() && unkept_files().length === 0) return;
    event.preventDefault();
    event.returnValue = '';
  });
  // A picture saved during a delay, or a drawing not saved, is kept before
  // the tab may close; a phone may end a page out of sight without a word.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      keep_unsaved_drawing();
      keep_folder();
    }
    schedule_phases(performance.now());
  });
  window.addEventListener('pagehide', () => {
    keep_drawing_as_page_goes();
    let_go_of_folder();
  });
  // A page back from the browser's cache takes its own lock again, unless
  // another tab took the folder meanwhile.
  window.addEventListener('pageshow', event => {
    leaving = false;
    if (event.persisted && own_lock && !taken_from_here && holder() === null) localStorage.setItem(HOLDER_KEY, TAB);
  });

  window.Module = {
    page,
    onRuntimeInitialized: () => { start(); },
    printErr: text => console.warn(text),
  };
})();
