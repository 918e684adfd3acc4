// The page's clipboard: a block copied in either program goes to the
// browser's clipboard as text; text pasted into the page is typed by the art
// editor as one step and dropped by the drawing, never read as its keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open_browser } from './browser.mjs';
import { SITE, new_drawing, new_page, open_in_art_editor, press, until } from './page_helpers.mjs';

const SCENE = path.join(path.dirname(fileURLToPath(import.meta.url)), '../formats/scene.ans');

// Page-side, before the page's scripts: what the page wrote to the browser's
// clipboard, and a paste where the screen has the focus.
function clipboard_hooks() {
  window.copied = [];
  Object.defineProperty(navigator.clipboard, 'writeText', {
    value: async text => { window.copied.push(text); },
  });
  window.paste = text => {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  };
}

async function with_alt(page, key) {
  await page.keyboard.down('Alt');
  await press(page, key);
  await page.keyboard.up('Alt');
}

test('the art editor types a paste as one step and copies a block to the clipboard', async () => {
  const browser = await open_browser(SITE);
  const folder = await mkdtemp(path.join(tmpdir(), 'bazgr-clipboard-'));
  try {
    const page = await new_page(browser, clipboard_hooks);
    await open_in_art_editor(page, browser.url, folder, 'scena.ans', await readFile(SCENE));
    const first = await page.evaluate(() => [1, 2, 3, 4].map(column => window.cell(column, 1).code));
    await page.focus('#screen');
    await page.evaluate(() => window.paste('Hej'));
    await until(page, () => window.row_has(1, 1, 'Hej'), 'the pasted text typed');
    await press(page, 'Home');
    await page.keyboard.down('Shift');
    await press(page, 'ArrowRight', 'ArrowRight');
    await page.keyboard.up('Shift');
    await with_alt(page, 'c');
    await until(page, () => window.copied.length === 1, 'the copy');
    assert.deepEqual(await page.evaluate(() => window.copied), ['Hej\n']);
    await press(page, 'Escape');
    await page.keyboard.down('Control');
    await press(page, 'z');
    await page.keyboard.up('Control');
    await until(page, codes => codes.every((code, i) => window.cell(1 + i, 1).code === code), 'the paste undone as one',
                first);
    assert.deepEqual(page.errors, []);
  } finally {
    await rm(folder, { recursive: true });
    await browser.close();
  }
});

test('the drawing drops a paste and copies its block to the clipboard', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser, clipboard_hooks);
    await page.goto(browser.url);
    await new_drawing(page);
    await press(page, 'ArrowRight', 'ArrowRight');
    await until(page, () => window.cell(30, 4).code === 177, 'the cells painted');
    // A pasted c would clear the drawing, a pasted Esc end it.
    await page.evaluate(() => window.paste('c\x1b'));
    await press(page, 'ArrowRight');
    await until(page, () => window.cell(31, 4).code === 177, 'the next cell painted');
    assert.deepEqual(await page.evaluate(() => [29, 30, 31].map(column => window.cell(column, 4).code)),
                     [177, 177, 177], 'nothing cleared');
    await press(page, 'v', 'ArrowLeft', 'y');
    await until(page, () => window.copied.length === 1, 'the copy');
    assert.deepEqual(await page.evaluate(() => window.copied), ['\u2592\u2592\n']);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
