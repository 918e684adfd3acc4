// The page in headless chromium: the editor from its reveal to a saved
// drawing with a Polish name, then after a reload the viewer showing it; the
// cells through the page's hook, the canvas's pixels against the VGA colours
// and font, the about box's tones, the demo and the gallery at the first
// start, both downloads of a picture, uploads of ANSI art and of a picture
// file whose glyph rings the bell, and a second tab kept off the folder until
// it takes the folder over, and back; every file the page asks for is there
// (its icon too).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { open_browser } from './browser.mjs';
import { BLACK, FULL_BLOCK, GREEN, LIGHT_GREY, LIGHT_RED, SITE, WAIT_MS, new_page, press, screen_shows,
         until } from './page_helpers.mjs';

// Code page 852 codes of the name typed: ź d ź b ł o.
const POLISH_NAME = 'źdźbło';
const POLISH_NAME_CODES = [0xAB, 0x64, 0xAB, 0x62, 0x88, 0x6F];

// The screen's size in cells, as the canvas has it; the text of its last row.
const screen_cells = () => [document.getElementById('screen').width / 8, document.getElementById('screen').height / 16];
const last_row_text = () => window.screen_row_text(document.getElementById('screen').height / 16);

// A key in the viewer: its next picture, or after the last its question.
async function next_picture(page) {
  const count = await page.evaluate(() => window.cell(5, 4).code);
  await press(page, 'Space');
  await until(page, before => window.cell(5, 4).code !== before || window.row_has(14, 8, 'Powtarza'), 'the next picture', count);
}

// The VGA's 70 Hz: blinking characters turn every 16 frames, the cursor every 8.
const BLINK_HALF_MS = 16 * 1000 / 70, CURSOR_HALF_MS = 8 * 1000 / 70;

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// For a second and a half, how long each phase of a blinking letter's cell
// and of the cursor's underline lasted on the canvas, the first and last cut
// short left out.
async function blink_phases(page, letter, cursor) {
  return page.evaluate(async (letter, cursor) => {
    const context = document.getElementById('screen').getContext('2d', { willReadFrequently: true });
    const line = ([column, row], y) => context.getImageData((column - 1) * 8, (row - 1) * 16 + y, 8, 1).data;
    const any_lit = cell => Array.from({ length: 16 }, (_, y) => line(cell, y)).some(d => d.some((v, i) => i % 4 !== 3 && v));
    const underlined = cell => line(cell, 13).every((v, i) => i % 4 === 3 || v);
    const changes = { letter: [], cursor: [] };
    let last = null;
    for (const start = performance.now(); performance.now() - start < 1500;) {
      const now = { letter: any_lit(letter), cursor: underlined(cursor) };
      for (const part of ['letter', 'cursor'])
        if (last && now[part] !== last[part]) changes[part].push(performance.now());
      last = now;
      await new Promise(resolve => setTimeout(resolve, 5));
    }
    const halves = times => times.slice(1).map((time, i) => time - times[i]);
    return { letter: halves(changes.letter), cursor: halves(changes.cursor) };
  }, letter, cursor);
}

// Waits for the browser to have written the files of its downloads.
async function downloaded(folder, names) {
  for (const start = Date.now(); Date.now() - start < WAIT_MS; await new Promise(resolve => setTimeout(resolve, 50))) {
    const there = await readdir(folder);
    if (names.every(name => there.includes(name))) return;
  }
  assert.fail(`waited in vain for ${names} among the downloads: ${await readdir(folder)}`);
}

// A typed character as a keyboard sends it, with the modifiers of CDP (1 Alt, 2 Ctrl).
async function type_character(page, cdp, character, modifiers = 0) {
  for (const type of ['keyDown', 'keyUp'])
    await cdp.send('Input.dispatchKeyEvent', { type, key: character, text: type === 'keyDown' ? character : undefined, modifiers });
}

test('the editor draws and saves, the viewer shows it after a reload', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser);
    await page.goto(browser.url);

    // The reveal, 1 ms a cell in real time, ends in the start-up prompt; any
    // key gives the menu.
    await screen_shows(page, 23, 21, 'Naci');
    // The first start puts the demo and the gallery in the folder.
    const bundled = await page.evaluate(() => FS.readdir('/bundled').filter(name => !name.startsWith('.')));
    assert.ok(bundled.includes('BAZGR.DMO') && bundled.some(name => name.endsWith('.rsn')), `bundled: ${bundled}`);
    assert.deepEqual(await page.evaluate(names => names.filter(name =>
      FS.readFile(`/bazgr/${name}`).join() !== FS.readFile(`/bundled/${name}`).join()), bundled), []);
    const reveal_ms = await page.evaluate(() => performance.now() - window.bazgr.first_paint_at);
    assert.ok(reveal_ms > 1100 && reveal_ms < 2500, `the reveal took ${reveal_ms} ms`);
    await page.focus('#screen');
    await press(page, 'Space');
    await screen_shows(page, 4, 67, '(M E N U)');

    // The screen grows by whole pixels with the window.
    const screen_width = () => page.$eval('#screen', screen => screen.getBoundingClientRect().width);
    assert.equal(await screen_width(), 640);
    await page.setViewport({ width: 1600, height: 1000 });
    await until(page, () => document.getElementById('screen').getBoundingClientRect().width === 1280, 'the screen at twice its pixels');
    await page.setViewport({ width: 1280, height: 800 });
    await until(page, () => document.getElementById('screen').getBoundingClientRect().width === 640, 'the screen at its pixels');

    // The hidden about box: five rising tones, then Enter and the menu again.
    await press(page, '6');
    await screen_shows(page, 14, 21, 'Dzi');
    const tones = await page.evaluate(() => window.bazgr.tones.filter(tone => tone.hz > 0));
    assert.deepEqual(tones.slice(-5).map(tone => tone.hz), [231, 462, 693, 924, 1155]);
    assert.ok(tones.slice(-5).every(tone => tone.sounded), 'the tones sound after the first key');
    await press(page, 'Enter');
    await screen_shows(page, 4, 67, '(M E N U)');

    // A new drawing with the full block: three light red cells to the right,
    // two green ones down.
    await press(page, '1');
    await until(page, () => window.cell(1, 1).code !== 32 && window.cell(23, 6).code === 31, 'the editor\'s frame');
    await press(page, 'q', '4', 'ArrowRight', 'ArrowRight', 'ArrowRight', '2', 'ArrowDown', 'ArrowDown');
    await until(page, () => window.cell(31, 6).attr === 2, 'the last green cell');
    const painted = await page.evaluate(() => [[29, 4], [30, 4], [31, 4], [31, 5], [31, 6]].map(([c, r]) => window.cell(c, r)));
    assert.deepEqual(painted, [
      { code: FULL_BLOCK, attr: LIGHT_RED }, { code: FULL_BLOCK, attr: LIGHT_RED },
      { code: FULL_BLOCK, attr: LIGHT_RED }, { code: FULL_BLOCK, attr: GREEN },
      { code: FULL_BLOCK, attr: GREEN }]);

    // The canvas: a painted cell in the VGA's light red and the frame's corner
    // in its light grey, both pixel for pixel as the font draws them.
    const look = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const rgb_at = (x, y) => { const i = 4 * (y * canvas.width + x); return (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]; };
      const glyphs = Module._font_glyphs();
      const cell_look = (column, row) => {
        const code = window.cell(column, row).code;
        return {
          pixels: Array.from({ length: 16 * 8 }, (_, i) => rgb_at((column - 1) * 8 + i % 8, (row - 1) * 16 + Math.floor(i / 8))),
          rows: Array.from(Module.HEAPU8.slice(glyphs + 16 * code, glyphs + 16 * code + 16)),
        };
      };
      return {
        size: [canvas.width, canvas.height],
        red_cell: cell_look(30, 4),
        corner: cell_look(1, 1),
        palette: Array.from({ length: 16 }, (_, colour) => Module._palette_rgb(colour) >>> 0),
      };
    });
    assert.deepEqual(look.size, [640, 400]);
    assert.equal(look.palette[LIGHT_RED], 0xFF5555);
    assert.equal(look.palette[LIGHT_GREY], 0xAAAAAA);
    assert.equal(look.palette[BLACK], 0x000000);
    const drawn = (rows, foreground) => rows.flatMap(bits => Array.from({ length: 8 }, (_, x) =>
      bits & (0x80 >> x) ? look.palette[foreground] : look.palette[BLACK]));
    assert.ok(look.red_cell.pixels.includes(0xFF5555), 'a painted cell shows light red, FF5555');
    assert.deepEqual(look.red_cell.pixels, drawn(look.red_cell.rows, LIGHT_RED));
    assert.ok(look.corner.rows.some(bits => bits !== 0), 'the corner glyph has pixels');
    assert.deepEqual(look.corner.pixels, drawn(look.corner.rows, LIGHT_GREY));

    // Esc, yes to saving, and a Polish name: ź by AltGr as some systems
    // report it (Ctrl and Alt), the rest as typed.
    await press(page, 'Escape');
    await screen_shows(page, 14, 5, 'Zapisa');
    await press(page, 't');
    await screen_shows(page, 10, 38, 'Podaj');
    const cdp = await page.createCDPSession();
    await type_character(page, cdp, 'ź', 3);
    for (const character of [...POLISH_NAME].slice(1)) await type_character(page, cdp, character);
    await until(page, codes => codes.every((code, i) => window.cell(45 + i, 12).code === code), 'the typed name', POLISH_NAME_CODES);
    await press(page, 'Enter');
    await screen_shows(page, 18, 6, '(t)ak');  // the end question, once the file is written
    await until(page, () => [...document.querySelectorAll('#pictures span')].some(span => span.textContent === 'źdźbło.rsn'),
                'the saved picture in the page\'s list');

    // Its PNG as the page makes it for download, in the VGA's colours.
    const png = await page.evaluate(async name => {
      const blob = await window.bazgr.png_of(name);
      const bitmap = await createImageBitmap(blob);
      const drawing = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      drawing.drawImage(bitmap, 0, 0);
      const rgb = (column, row) => {
        const d = drawing.getImageData((column - 1) * 8 + 3, (row - 1) * 16 + 5, 1, 1).data;
        return (d[0] << 16) | (d[1] << 8) | d[2];
      };
      return { type: blob.type, size: [bitmap.width, bitmap.height], red: rgb(4, 3), green: rgb(6, 5), blank: rgb(10, 10) };
    }, `${POLISH_NAME}.rsn`);
    assert.deepEqual(png, { type: 'image/png', size: [424, 352], red: 0xFF5555, green: 0x00AA00, blank: 0x000000 });

    // The list's two buttons download the picture file as kept and its PNG.
    const downloads = await mkdtemp(path.join(tmpdir(), 'bazgr-downloads-'));
    await browser.browser.defaultBrowserContext().setDownloadBehavior({ policy: 'allow', downloadPath: downloads });
    await page.click(`#pictures button[title="Pobierz ${POLISH_NAME}.rsn"]`);
    await page.click(`#pictures button[title="Pobierz ${POLISH_NAME}.rsn jako obraz PNG"]`);
    await downloaded(downloads, [`${POLISH_NAME}.rsn`, `${POLISH_NAME}.png`]);
    const kept = await page.evaluate(name => Array.from(FS.readFile(`/bazgr/${name}`)), `${POLISH_NAME}.rsn`);
    assert.deepEqual([...await readFile(path.join(downloads, `${POLISH_NAME}.rsn`))], kept);
    const png_file = await readFile(path.join(downloads, `${POLISH_NAME}.png`));
    assert.deepEqual([...png_file.subarray(1, 4)], [...Buffer.from('PNG')]);
    assert.deepEqual([png_file.readUInt32BE(16), png_file.readUInt32BE(20)], [424, 352]);
    await rm(downloads, { recursive: true });

    // Reload: the folder is still there, and ANSI art uploaded joins it.
    await page.reload();
    await until(page, () => window.running(), 'the editor started again');
    const art_folder = await mkdtemp(path.join(tmpdir(), 'bazgr-art-'));
    const art = path.join(art_folder, 'sztuka.ans');
    await writeFile(art, '\x1b[1;5;31mA\x1b[25mB');
    await (await page.$('#upload')).uploadFile(art);
    await until(page, () => FS.analyzePath('/bazgr/sztuka.rsn').exists &&
                [...document.querySelectorAll('#pictures span')].some(span => span.textContent === 'sztuka.rsn'),
                'the uploaded art as a picture');
    const art_picture = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/bazgr/sztuka.rsn'))));
    assert.deepEqual([...art_picture.subarray(0, 8)], [16 + 12, 0, 0x41, 0, 12, 0, 0x42, 0]);
    // A picture file comes in as it is: this one's glyph 7 rings the bell
    // when the viewer draws it.
    const bell_picture = Buffer.from(art_picture);
    bell_picture[6] = 7;
    const bell_file = path.join(art_folder, 'dzwonek.rsn');
    await writeFile(bell_file, bell_picture);
    await (await page.$('#upload')).uploadFile(bell_file);
    await until(page, () => [...document.querySelectorAll('#pictures span')].some(span => span.textContent === 'dzwonek.rsn'),
                'the uploaded picture file');
    assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile('/bazgr/dzwonek.rsn'))), [...bell_picture]);
    await rm(art_folder, { recursive: true });

    // A stroke of the mouse paints; a drawing not saved when the viewer is
    // started is kept, as a termination keeps it.
    await screen_shows(page, 23, 21, 'Naci');
    await page.focus('#screen');
    await press(page, 'Space');
    await screen_shows(page, 4, 67, '(M E N U)');
    await press(page, '1');
    await until(page, () => window.cell(23, 6).code === 31, 'the editor\'s frame');
    const box = await page.$eval('#screen', screen => screen.getBoundingClientRect().toJSON());
    const over = (column, row) => [box.x + (column - 0.5) * box.width / 80, box.y + (row - 0.5) * box.height / 25];
    await page.mouse.move(...over(40, 10));
    await page.mouse.down();
    await page.mouse.move(...over(43, 10), { steps: 6 });
    await page.mouse.up();
    await until(page, () => [40, 41, 42, 43].every(column => window.cell(column, 10).code !== 32) &&
                window.cell(39, 10).code === 32 && window.cell(44, 10).code === 32, 'the stroke of cells 40 to 43');
    const bells = await page.evaluate(() => window.bazgr.bells);
    await page.click('#run-viewer');
    await until(page, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the viewer\'s first picture');
    assert.match(await page.evaluate(() => document.getElementById('status').textContent), /odzysk\.rsn/);
    assert.ok(await page.evaluate(() => FS.analyzePath('/bazgr/odzysk.rsn').exists));
    // Every picture in turn: the saved one as it was drawn; the uploaded art
    // once, whole, its first letter blinking, and the cursor, each at the
    // VGA's rate.
    const names = [], art_lines = [];
    while (!(await page.evaluate(() => window.row_has(14, 8, 'Powtarza')))) {
      assert.ok(names.length < 10, 'the viewer comes to its question');
      const name = await page.evaluate(() => Array.from({ length: 12 }, (_, i) => window.cell(8 + i, 4).code));
      names.push(name);
      if (POLISH_NAME_CODES.every((code, i) => name[i] === code)) {
        const shown = await page.evaluate(() => [[29, 4], [31, 4], [31, 6]].map(([c, r]) => window.cell(c, r)));
        assert.deepEqual(shown, [{ code: FULL_BLOCK, attr: LIGHT_RED }, { code: FULL_BLOCK, attr: LIGHT_RED },
                                 { code: FULL_BLOCK, attr: GREEN }]);
      }
      const art_line = await page.evaluate(last_row_text);
      if (art_line.includes('sztuka.ans')) {
        art_lines.push(art_line);
        // The art takes the window's room, in cells as large as the 80 x 25
        // screen's, its line on the last row, and follows the window's size.
        const [columns, rows] = await page.evaluate(screen_cells);
        assert.ok(columns > 80 && rows > 25, `${columns} x ${rows}`);
        await page.setViewport({ width: 1000, height: 700 });
        await until(page, before => document.getElementById('screen').width < before, 'a smaller screen', columns * 8);
        const [fewer_columns, fewer_rows] = await page.evaluate(screen_cells);
        assert.ok(fewer_columns < columns && fewer_rows < rows, `${fewer_columns} x ${fewer_rows}`);
        await until(page, () => window.screen_row_text(document.getElementById('screen').height / 16).includes('sztuka.ans'),
                    'the line on the last row');
        await page.setViewport({ width: 1280, height: 800 });
        await until(page, before => document.getElementById('screen').width === before, 'the screen as before', columns * 8);
        assert.deepEqual(await page.evaluate(() => [window.cell(1, 1), window.cell(2, 1)]),
                         [{ code: 0x41, attr: 0x80 + 12 }, { code: 0x42, attr: 12 }]);
        const phases = await blink_phases(page, [1, 1], await page.evaluate(() => window.cursor()));
        assert.ok(phases.letter.length >= 4 && phases.cursor.length >= 8, JSON.stringify(phases));
        assert.ok(Math.abs(median(phases.letter) - BLINK_HALF_MS) < 20, `letter: ${phases.letter}`);
        assert.ok(Math.abs(median(phases.cursor) - CURSOR_HALF_MS) < 20, `cursor: ${phases.cursor}`);
      }
      await next_picture(page);
    }
    assert.ok(names.some(name => POLISH_NAME_CODES.every((code, i) => name[i] === code)), 'the saved picture was shown');
    assert.equal(art_lines.length, 1, 'the art was shown whole, once');
    assert.ok(!names.some(name => String.fromCharCode(...name.slice(0, 10)) === 'sztuka.rsn'), 'the picture made of the art is left out');
    assert.ok(await page.evaluate(() => window.bazgr.bells) > bells, 'the bell rang');

    // The viewer ended leaves its last screen and a button to start it again.
    await press(page, 'n');
    await until(page, () => window.bazgr.running === null && !document.getElementById('ended').hidden, 'the end of the viewer');
    assert.equal(await page.evaluate(() => window.bazgr.exit_code), 0);
    assert.ok(await page.evaluate(() => window.row_has(14, 8, 'Powtarza')), 'the last screen stays');
    await page.click('#again');
    await until(page, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the viewer started again');

    // A second tab finds the folder held and says so under its screen; it
    // takes the folder over on request: the first tab's program ends, and the
    // folder as it was kept goes to the second.
    const second = await new_page(browser);
    await second.goto(browser.url);
    await until(second, () => window.visible('folder-notice'), 'the notice of the second tab');
    const notice = tab => tab.$eval('#folder-elsewhere', said => said.textContent);
    assert.match(await notice(second), /^Folder jest otwarty w innej karcie tej strony/);
    assert.equal(await second.evaluate(() => window.bazgr.running), null);
    await second.click('#take-over');
    await until(second, () => window.bazgr.running === 0 && window.listed('źdźbło.rsn') && !window.visible('folder-notice'),
                'the second tab holding the folder');
    await until(page, () => window.bazgr.running === null && window.visible('folder-notice'), 'the first tab letting go');
    assert.match(await notice(page), /^Folder przejęła inna karta tej strony/);
    // And back again, by the first tab's button.
    await page.bringToFront();
    await page.click('#take-over');
    await until(page, () => window.bazgr.running === 0 && window.listed('źdźbło.rsn') && !window.visible('folder-notice'),
                'the first tab holding the folder again');
    await until(second, () => window.bazgr.running === null && window.visible('folder-notice'), 'the second tab letting go');
    assert.deepEqual([...page.errors, ...second.errors], []);
  } finally {
    await browser.close();
  }
});
