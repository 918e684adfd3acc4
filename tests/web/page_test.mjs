// The page in headless chromium: the editor from its reveal to a saved
// drawing with a Polish name, then after a reload the viewer showing it; the
// cells through the page's hook, the canvas's pixels against the VGA colours
// and font, the about box's tones, and a second tab kept off the folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open_browser } from './browser.mjs';

const SITE = process.env.BAZGR_SITE ??
  path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
const WAIT_MS = 10000;

// Code page 852 codes of the name typed: ź d ź b ł o.
const POLISH_NAME = 'źdźbło';
const POLISH_NAME_CODES = [0xAB, 0x64, 0xAB, 0x62, 0x88, 0x6F];
const FULL_BLOCK = 219;
const LIGHT_RED = 12, GREEN = 2, LIGHT_GREY = 7, BLACK = 0;

async function until(page, condition, what, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: WAIT_MS, polling: 20 }, ...args);
  } catch {
    const rows = await page.evaluate(() => Array.from({ length: 25 }, (_, r) =>
      String.fromCharCode(...Array.from({ length: 80 }, (_, c) => {
        const code = Module._screen_cell(c + 1, r + 1) & 255;
        return code >= 32 && code < 127 ? code : 46;
      }))).join('\n'));
    assert.fail(`waited in vain for ${what}; the screen:\n${rows}`);
  }
}

// The page-side helpers the conditions use, put in before the page's scripts.
function hooks() {
  window.cell = (column, row) => {
    const value = Module._screen_cell(column, row);
    return { code: value & 255, attr: value >> 8 };
  };
  window.row_has = (row, column, text) =>
    [...text].every((c, i) => window.cell(column + i, row).code === c.charCodeAt(0));
  window.running = () => window.bazgr && window.bazgr.running !== null && typeof Module._screen_cell === 'function';
}

const screen_shows = (page, row, column, text) =>
  until(page, (r, c, t) => window.running() && window.row_has(r, c, t), `"${text}" at (${column}, ${row})`,
        row, column, text);

async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// A typed character as a keyboard sends it, with the modifiers of CDP (1 Alt, 2 Ctrl).
async function type_character(page, cdp, character, modifiers = 0) {
  for (const type of ['keyDown', 'keyUp'])
    await cdp.send('Input.dispatchKeyEvent', { type, key: character, text: type === 'keyDown' ? character : undefined, modifiers });
}

test('the editor draws and saves, the viewer shows it after a reload', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await browser.browser.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    await page.evaluateOnNewDocument(hooks);
    await page.goto(browser.url);

    // The reveal ends in the start-up prompt; any key gives the menu.
    await screen_shows(page, 23, 21, 'Naci');
    await page.focus('#screen');
    await press(page, 'Space');
    await screen_shows(page, 4, 67, '(M E N U)');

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

    // Reload: the folder is still there; the viewer shows the saved picture.
    await page.reload();
    await until(page, () => window.running(), 'the editor started again');
    await page.click('#run-viewer');
    await until(page, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the viewer\'s first picture');
    for (let shown = 0; shown < 8; ++shown) {
      const name_shown = await page.evaluate(codes => codes.every((code, i) => window.cell(8 + i, 4).code === code), POLISH_NAME_CODES);
      if (name_shown) break;
      const count = await page.evaluate(() => window.cell(5, 4).code);
      await press(page, 'Space');
      await until(page, before => window.cell(5, 4).code !== before || window.row_has(14, 8, 'Powtarza'), 'the next picture', count);
    }
    const shown = await page.evaluate(() => [[29, 4], [31, 4], [31, 6]].map(([c, r]) => window.cell(c, r)));
    assert.deepEqual(shown, [{ code: FULL_BLOCK, attr: LIGHT_RED }, { code: FULL_BLOCK, attr: LIGHT_RED },
                             { code: FULL_BLOCK, attr: GREEN }]);

    // A second tab finds the folder held and says so.
    const second = await browser.browser.newPage();
    await second.goto(browser.url);
    await until(second, () => !document.getElementById('folder-notice').hidden, 'the notice of the second tab');
    assert.equal(await second.evaluate(() => window.bazgr.running), null);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
