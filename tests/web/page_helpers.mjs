// What the browser tests of the page share: the site, waiting on the page's
// screen, the page-side hooks, and a page that notes its errors and any file
// the server did not have.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const SITE = process.env.BAZGR_SITE ??
  path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
export const WAIT_MS = 10000;

export const FULL_BLOCK = 219;
export const LIGHT_RED = 12, GREEN = 2, LIGHT_GREY = 7, BLACK = 0;

export async function screen_text(page) {
  return page.evaluate(() => Array.from({ length: 25 }, (_, r) =>
    String.fromCharCode(...Array.from({ length: 80 }, (_, c) => {
      const code = Module._screen_cell(c + 1, r + 1) & 255;
      return code >= 32 && code < 127 ? code : 46;
    }))).join('\n'));
}

export async function until(page, condition, what, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: WAIT_MS, polling: 20 }, ...args);
  } catch {
    const rows = await screen_text(page).catch(() => '(none)');
    assert.fail(`waited in vain for ${what}; the screen:\n${rows}`);
  }
}

// The page-side helpers the conditions use, put in before the page's scripts.
export function hooks() {
  window.cell = (column, row) => {
    const value = Module._screen_cell(column, row);
    return { code: value & 255, attr: value >> 8 };
  };
  // The codes of a row of the screen, whatever its width, as text.
  window.screen_row_text = row => String.fromCharCode(
    ...Array.from({ length: document.getElementById('screen').width / 8 }, (_, i) => window.cell(1 + i, row).code));
  window.row_has = (row, column, text) =>
    [...text].every((c, i) => window.cell(column + i, row).code === c.charCodeAt(0));
  window.cursor = () => {
    const at = Module._screen_cursor();
    return [at & 255, at >> 8];
  };
  window.running = () => window.bazgr && window.bazgr.running !== null && typeof Module._screen_cell === 'function';
  window.listed = name => [...document.querySelectorAll('#pictures span')].some(span => span.textContent === name);
  window.visible = id => {
    const shown = document.getElementById(id);
    return shown !== null && shown.getClientRects().length > 0;
  };
  // Animation frames asked for, which an idle page asks for none of.
  window.animation_frames = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => {
    ++window.animation_frames;
    return request(callback);
  };
}

// A new page of the browser with the hooks, noting its errors and every
// answer of the server that was no file.
export async function new_page(browser, before_scripts = null) {
  const page = await browser.browser.newPage();
  page.errors = [];
  page.on('pageerror', error => page.errors.push(error.message));
  page.on('response', response => {
    if (response.status() >= 400) page.errors.push(`${response.status()} ${response.url()}`);
  });
  await page.evaluateOnNewDocument(hooks);
  if (before_scripts) await page.evaluateOnNewDocument(before_scripts);
  return page;
}

export const screen_shows = (page, row, column, text) =>
  until(page, (r, c, t) => window.running() && window.row_has(r, c, t), `"${text}" at (${column}, ${row})`,
        row, column, text);

export async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

export const START_PROMPT = [23, 21, 'Naci'];
export const MENU = [4, 67, '(M E N U)'];
export const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// From the page's start to a new drawing, by keys.
export async function new_drawing(page) {
  await screen_shows(page, ...START_PROMPT);
  await page.focus('#screen');
  await press(page, 'Space');
  await screen_shows(page, ...MENU);
  await press(page, '1');
  await until(page, () => window.cell(1, 1).code !== 32 && window.cell(23, 6).code === 31, 'the editor\'s frame');
}

// A picture file's cells, as the viewer and the editor show them on the
// screen: column c, row r of the picture at screen column c + 25, row r + 1.
export function picture_cells(bytes) {
  return Array.from({ length: 53 * 22 }, (_, k) => ({
    column: k % 53 + 26, row: Math.floor(k / 53) + 2, code: bytes[4 * k + 2], attr: bytes[4 * k],
  }));
}

// From the start-up prompt: the piece uploaded as `name` into `folder` and
// opened from its row in the art editor, once its status row shows.
export async function open_in_art_editor(page, url, folder, name, bytes) {
  await page.goto(url);
  await screen_shows(page, ...START_PROMPT);
  await writeFile(path.join(folder, name), bytes);
  await (await page.$('#upload')).uploadFile(path.join(folder, name));
  await until(page, shown => window.listed(shown), 'the art in the list', name);
  await page.click(`#pictures button[title="Edytuj ${name} w edytorze grafiki"]`);
  await until(page, shown => window.running() &&
    window.screen_row_text(document.getElementById('screen').height / 16).includes(` ${shown} `),
  'the art editor\'s status row', name);
}
