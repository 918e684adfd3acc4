// The page of both programs: the console's screen on a canvas as the VGA shows
// it, the keyboard, the speaker, and the current folder kept in the browser.
// Its own names stay inside: the module defines globals such as run.
(() => {
  'use strict';

  const COLUMNS = 80, ROWS = 25, CELL_WIDTH = 8, CELL_HEIGHT = 16;
  const WIDTH = COLUMNS * CELL_WIDTH, HEIGHT = ROWS * CELL_HEIGHT;
  // The VGA's 70 Hz: the cursor turns on or off every 8 frames, blinking
  // characters every 16; its underline is on the 14th and 15th of 16 lines.
  const FRAME_MS = 1000 / 70;
  const CURSOR_FRAMES = 8, BLINK_FRAMES = 16;
  const CURSOR_FIRST_LINE = 13, CURSOR_LAST_LINE = 14;
  const FOLDER = '/bazgr', BUNDLED = '/bundled';
  const EDITOR = 0, VIEWER = 1;
  const SPEAKER_VOLUME = 0.06;

  const element = id => document.getElementById(id);
  const canvas = element('screen');
  const context = canvas.getContext('2d');

  // What the page holds and what the tests read.
  const page = {
    running: null,      // EDITOR or VIEWER while one runs
    last_program: EDITOR,
    tones: [],          // every tone asked for: hz, when, whether it sounded
    first_paint_at: null, // ms from navigation to the first painted screen
    key_to_paint: [],     // ms from each key to the paint it changed
    last_key_at: null,
    exit_code: null,
  };
  window.bazgr = page;

  // ---- The screen -------------------------------------------------------------

  const image = context.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  const cells = new Uint8Array(COLUMNS * ROWS * 2);
  let font = null, palette = null;
  let cursor = -1, cursor_on = true, blink_on = true;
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

  function draw_cell(index) {
    const code = cells[2 * index], attr = cells[2 * index + 1];
    const background = palette[ice_colours ? attr >> 4 : (attr >> 4) & 7];
    const hidden = !ice_colours && (attr & 0x80) !== 0 && !blink_on;
    const foreground = hidden ? background : palette[attr & 15];
    const column = index % COLUMNS, row = Math.floor(index / COLUMNS);
    let at = row * CELL_HEIGHT * WIDTH + column * CELL_WIDTH;
    for (let line = 0; line < CELL_HEIGHT; ++line, at += WIDTH) {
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
    return true;
  }

  // The console shows its model: every cell that differs, and the cursor;
  // every cell in another mode.
  page.show = (model, column, row, shown_code_page, shown_ice_colours) => {
    const new_mode = shown_code_page !== code_page || shown_ice_colours !== ice_colours;
    code_page = shown_code_page;
    ice_colours = shown_ice_colours;
    font = fonts[code_page] || fonts[852];
    for (let i = 0; i < COLUMNS * ROWS; ++i) {
      if (new_mode || model[2 * i] !== cells[2 * i] || model[2 * i + 1] !== cells[2 * i + 1]) {
        cells[2 * i] = model[2 * i];
        cells[2 * i + 1] = model[2 * i + 1];
        draw_cell(i);
      }
    }
    const now_at = (Math.min(Math.max(row, 1), ROWS) - 1) * COLUMNS + Math.min(Math.max(column, 1), COLUMNS) - 1;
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
      page.key_to_paint.push(now - page.last_key_at);
      page.last_key_at = null;
    }
  };

  function blink(now) {
    const frame = Math.floor(now / FRAME_MS);
    const cursor_phase = Math.floor(frame / CURSOR_FRAMES) % 2 === 0;
    const blink_phase = Math.floor(frame / BLINK_FRAMES) % 2 === 0;
    if (blink_phase !== blink_on) {
      blink_on = blink_phase;
      if (!ice_colours) for (let i = 0; i < COLUMNS * ROWS; ++i) if (cells[2 * i + 1] & 0x80) draw_cell(i);
    }
    if (cursor_phase !== cursor_on) {
      cursor_on = cursor_phase;
      if (cursor >= 0) draw_cell(cursor);
    }
    flush();
    requestAnimationFrame(blink);
  }

  // Whole pixels of the device, as many as the window has room for above the
  // status line and the button of an ended program.
  const ROOM_BELOW_SCREEN = 110;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room_width = element('console').clientWidth;
    const room_height = window.innerHeight - ROOM_BELOW_SCREEN;
    const scale = Math.max(1, Math.floor(Math.min(room_width * ratio / WIDTH, room_height * ratio / HEIGHT)));
    canvas.style.width = `${WIDTH * scale / ratio}px`;
    canvas.style.height = `${HEIGHT * scale / ratio}px`;
  }

  // ---- Keys and time ------------------------------------------------------------

  let wake_up = null, wakes = 0;
  let key_text = 0;  // the key's name in the module's memory
  const KEY_TEXT_BYTES = 64;
  function wake() {
    ++wakes;
    if (wake_up) wake_up();
  }

  canvas.addEventListener('keydown', event => {
    start_audio();
    if (page.running === null) return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                      (event.getModifierState('AltGraph') ? 8 : 0);
    // Straight to the export: ccall would wait for the sleeping program.
    key_text = key_text || Module._malloc(KEY_TEXT_BYTES);
    Module.stringToUTF8(event.key, key_text, KEY_TEXT_BYTES);
    if (Module._page_key(key_text, modifiers) > 0) {
      event.preventDefault();
      page.last_key_at = event.timeStamp;
      wake();
    }
  });

  // Mouse reports, while the program asks for them, of the cell under the
  // pointer; a move only when it reaches another cell with a button held.
  const POINTER_DOWN = 0, POINTER_MOVE = 1, POINTER_UP = 2;
  page.mouse_reporting = false;
  let pointer_cell = -1;

  function pointer(kind, button, event) {
    if (page.running === null || !page.mouse_reporting) return;
    const box = canvas.getBoundingClientRect();
    const column = Math.min(COLUMNS, Math.max(1, Math.floor((event.clientX - box.left) * COLUMNS / box.width) + 1));
    const row = Math.min(ROWS, Math.max(1, Math.floor((event.clientY - box.top) * ROWS / box.height) + 1));
    const cell = (row - 1) * COLUMNS + column - 1;
    if (kind === POINTER_MOVE && cell === pointer_cell) return;
    pointer_cell = cell;
    if (Module._page_pointer(kind, button, column, row)) {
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

  canvas.addEventListener('pointerdown', event => {
    canvas.focus();
    canvas.setPointerCapture(event.pointerId);
    pointer(POINTER_DOWN, event.button, event);
  });
  canvas.addEventListener('pointermove', event => pointer(POINTER_MOVE, held_button(event.buttons), event));
  canvas.addEventListener('pointerup', event => pointer(POINTER_UP, event.button, event));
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

  // ---- The speaker --------------------------------------------------------------

  // Browsers let a page sound only after a key or a click: till then tones are
  // only noted.
  const BELL_HZ = 800, BELL_S = 0.1;
  let audio = null, oscillator = null;
  function start_audio() {
    if (!audio) audio = new AudioContext();
    if (audio.state === 'suspended') audio.resume();
  }
  document.addEventListener('pointerdown', start_audio);

  function square_wave() {
    const made = audio.createOscillator();
    made.type = 'square';
    const volume = audio.createGain();
    volume.gain.value = SPEAKER_VOLUME;
    made.connect(volume).connect(audio.destination);
    made.onended = () => made.disconnect();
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
    page.tones.push({ hz: oscillator ? oscillator.frequency.value : hz, at: performance.now(),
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
  let kept_signature = null, keeping = Promise.resolve();

  function folder_signature() {
    return FS.readdir(FOLDER).map(name => {
      const stat = FS.stat(`${FOLDER}/${name}`);
      return `${name}:${stat.size}:${stat.mtime.getTime()}`;
    }).join('/');
  }

  function sync_folder(populate) {
    return new Promise((resolve, reject) => FS.syncfs(populate, error => error ? reject(error) : resolve()));
  }

  // Writes the folder to the browser's storage when it changed; one write at a time.
  function keep_folder() {
    if (!folder_ready || !storage_works) return keeping;
    keeping = keeping.then(async () => {
      const signature = folder_signature();
      if (signature === kept_signature) return;
      try {
        await sync_folder(false);
        kept_signature = signature;
      } catch (error) {
        say(`Nie udało się zachować folderu w przeglądarce: ${error}`);
      }
      list_pictures();
    });
    return keeping;
  }

  // One tab at a time holds the folder; another waits until it is let go.
  function hold_folder() {
    if (!navigator.locks) return Promise.resolve();
    const held = () => new Promise(() => {});
    return new Promise(resolve => {
      navigator.locks.request('bazgr-folder', { ifAvailable: true }, lock => {
        if (lock) {
          resolve();
          return held();
        }
        const notice = element('folder-notice');
        notice.textContent = 'Folder jest otwarty w innej karcie tej strony. ' +
                             'Ta karta przejmie go, gdy tamta zostanie zamknięta.';
        notice.hidden = false;
        navigator.locks.request('bazgr-folder', () => {
          notice.hidden = true;
          resolve();
          return held();
        });
        return null;
      });
    });
  }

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

  function button(text, title, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    made.title = title;
    made.addEventListener('click', action);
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
                         () => download(FS.readFile(`${FOLDER}/${name}`), name, 'application/octet-stream')),
                  button('PNG', `Pobierz ${name} jako obraz PNG`, () => download_png(name)));
      list.append(item);
    }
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
    if (!drawn) return Promise.reject(new Error(UTF8ToString(Module._result_message())));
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
      say(`${name}: ${error.message}`);
    }
  }

  // Pictures and ANSI art into the folder, each as a picture file; art also
  // as it is.
  page.upload = async files => {
    if (!folder_ready) return;
    const said = [];
    for (const file of files) {
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (error) {
        said.push(`${file.name}: ${error.message}`);
        continue;
      }
      const name = in_module(module_text(file.name.replace(/[\\/]/g, '_')), name_at =>
        in_module(bytes, (at, length) => UTF8ToString(Module._import_upload(name_at, at, length))));
      const message = UTF8ToString(Module._result_message());
      const picture_file = result_bytes();
      if (picture_file.length === 0) {
        said.push(`${file.name}: ${message}`);
        continue;
      }
      const path = `${FOLDER}/${name}`;
      if (FS.analyzePath(path).exists && !confirm(`Plik ${name} istnieje. Nadpisać?`)) continue;
      FS.writeFile(path, picture_file);
      // Art is kept as it is too, for the viewer to show whole.
      const art_name = file.name.replace(/[\\/]/g, '_');
      if (/^[^.].*\.(ans|xb|bin)$/i.test(art_name)) FS.writeFile(`${FOLDER}/${art_name}`, bytes);
      if (message) said.push(`${file.name}: ${message}`);
    }
    say(said.join('\n'));
    await keep_folder();
    canvas.focus();
  };

  // ---- The programs ---------------------------------------------------------------

  function say(text) { element('status').textContent = text; }

  let next_program = null;
  let in_program = false;  // run_program has not returned yet

  // Starts a program; one that runs is ended first, as a termination would end
  // it (the editor keeps a drawing not saved in a new file and says where).
  // A program runs from its start until its folder is kept after its end.
  async function run(which, said = '') {
    if (!folder_ready) return;
    element('ended').hidden = true;
    canvas.focus();
    if (page.running !== null) {
      next_program = which;
      if (in_program) {
        Module._stop_program();
        wake();
      }
      return;
    }
    page.running = which;
    page.last_program = which;
    page.exit_code = null;
    say(said);
    let code, text;
    in_program = true;
    try {
      code = await Module.ccall('run_program', 'number', ['number'], [which], { async: true });
      text = UTF8ToString(Module._program_exit_text());
    } catch (error) {
      page.running = null;
      say(`Program przerwał działanie: ${error}`);
      return;
    } finally {
      in_program = false;
    }
    await keep_folder();
    page.running = null;
    if (next_program !== null) {
      const which_next = next_program;
      next_program = null;
      return run(which_next, text);
    }
    page.exit_code = code;
    element('exit-text').textContent = text + (code === 0 ? '' : `\n(kod wyjścia ${code})`);
    element('ended').hidden = false;
  }

  async function start() {
    load_look();
    fit();
    requestAnimationFrame(blink);
    FS.mkdir(FOLDER);
    FS.mount(IDBFS, {}, FOLDER);
    await hold_folder();
    let said = '';
    try {
      await sync_folder(true);
    } catch (error) {
      storage_works = false;
      said = `Przeglądarka nie przechowa folderu (${error}): rysunki znikną po zamknięciu strony.`;
    }
    if (FS.readdir(FOLDER).length === 2) {  // only . and ..: the first start
      for (const name of FS.readdir(BUNDLED).filter(name => name !== '.' && name !== '..'))
        FS.writeFile(`${FOLDER}/${name}`, FS.readFile(`${BUNDLED}/${name}`));
    }
    FS.chdir(FOLDER);
    folder_ready = true;
    await keep_folder();
    list_pictures();
    const wanted = new URLSearchParams(location.search).get('program');
    run(wanted === 'bazgrwju' ? VIEWER : EDITOR, said);
  }

  element('run-editor').addEventListener('click', () => run(EDITOR));
  element('run-viewer').addEventListener('click', () => run(VIEWER));
  element('again').addEventListener('click', () => run(page.last_program));
  element('upload').addEventListener('change', event => {
    page.upload([...event.target.files]);
    event.target.value = '';
  });
  window.addEventListener('resize', fit);
  // A picture saved during a delay is kept before the tab may close.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keep_folder();
  });

  window.Module = {
    page,
    onRuntimeInitialized: () => { start(); },
    printErr: text => console.warn(text),
  };
})();
