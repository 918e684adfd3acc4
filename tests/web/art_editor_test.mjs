// The art editor on the page: an uploaded piece opened from the list in the
// art editor at the window's size, typed into, undone with Ctrl+Z, saved with
// Ctrl+S back into the folder under its own name; the browser's own meanings
// of those keys and of the F-keys held back while it runs; in half-block
// pixels the mouse paints the half of the cell under the pointer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open_browser } from './browser.mjs';
import { SITE, new_page, open_in_art_editor, press, until } from './page_helpers.mjs';

const SCENE = path.join(path.dirname(fileURLToPath(import.meta.url)), '../formats/scene.ans');

// Page-side, before the page's scripts: the text of the screen's last row,
// and every key event with whether the page held its meaning back from the
// browser.
function art_hooks() {
  window.status_row = () => window.screen_row_text(document.getElementById('screen').height / 16);
  window.held_back = [];
  document.addEventListener('keydown', event => window.held_back.push([event.key, event.defaultPrevented]));
}

test('an uploaded piece opens whole in the art editor, and Ctrl+S saves it back under its name', async () => {
  const browser = await open_browser(SITE);
  const folder = await mkdtemp(path.join(tmpdir(), 'bazgr-art-'));
  try {
    const page = await new_page(browser, art_hooks);
    await open_in_art_editor(page, browser.url, folder, 'scena.ans', await readFile(SCENE));
    assert.ok((await page.evaluate(() => window.status_row())).includes(' scena.ans  Alt+Q pomoc'));
    const [columns, rows] = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      return [canvas.width / 8, canvas.height / 16];
    });
    assert.ok(columns > 80 && rows > 25, `the window's size, not 80 x 25: ${columns} x ${rows}`);
    // The piece's top left cell, typed over and the typing undone.
    const first = await page.evaluate(() => window.cell(1, 1));
    await page.focus('#screen');
    await press(page, 'X');
    await until(page, () => window.cell(1, 1).code === 'X'.charCodeAt(0), 'the typed X');
    await page.keyboard.down('Control');
    await press(page, 'z');
    await page.keyboard.up('Control');
    await until(page, code => window.cell(1, 1).code === code, 'the X undone', first.code);
    await press(page, 'Y', 'F1', 'F5');
    await until(page, () => window.cell(2, 1).code === 0xB0 && window.cell(3, 1).code === 0xDF, 'the F-keys\' characters');
    await page.keyboard.down('Control');
    await press(page, 'y', 's');
    await page.keyboard.up('Control');
    await until(page, () => window.status_row().includes('Zapisano'), 'the save said');
    const saved = await page.evaluate(() => Array.from(FS.readFile('/bazgr/scena.ans')));
    assert.ok(Buffer.from(saved).includes(Buffer.from('SAUCE00')), 'the record kept');
    assert.notDeepEqual(Buffer.from(saved), await readFile(SCENE), 'the file as saved');
    const held = await page.evaluate(() => window.held_back);
    for (const key of ['z', 'y', 's', 'F1', 'F5']) {
      const events = held.filter(([name]) => name === key);
      assert.ok(events.length > 0 && events.every(([, prevented]) => prevented), `${key} held back from the browser`);
    }
    await press(page, 'Escape');
    await until(page, () => !window.bazgr.running && !document.getElementById('ended').hidden, 'the end of the editor');
    assert.ok(await page.evaluate(() => window.listed('scena.ans')), 'still in the list');
    assert.ok(await page.$('#pictures button[title="Pobierz scena.ans"]'), 'to download as the file');
    assert.deepEqual(page.errors, []);
  } finally {
    await rm(folder, { recursive: true });
    await browser.close();
  }
});

test('in half-block pixels a drag paints the half of each cell under the pointer', async () => {
  const browser = await open_browser(SITE);
  const folder = await mkdtemp(path.join(tmpdir(), 'bazgr-art-'));
  try {
    const page = await new_page(browser, art_hooks);
    await open_in_art_editor(page, browser.url, folder, 'pusta.ans', (' '.repeat(40) + '\r\n').repeat(12));
    await page.focus('#screen');
    await page.keyboard.down('Alt');
    await press(page, 'h');
    await page.keyboard.up('Alt');
    await until(page, () => window.status_row().includes('piksel'), 'half-block pixels');
    const [box, columns, rows] = await page.$eval('#screen', screen =>
      [screen.getBoundingClientRect().toJSON(), screen.width / 8, screen.height / 16]);
    // A point of a cell (column, row from 1) a fraction of the way down it.
    const at = (column, row, down) => [box.x + (column - 0.5) * box.width / columns,
                                       box.y + (row - 1 + down) * box.height / rows];
    const drag = async (row, down) => {
      await page.mouse.move(...at(3, row, down));
      await page.mouse.down();
      await page.mouse.move(...at(8, row, down), { steps: 10 });
      await page.mouse.up();
    };
    const LOWER_HALF_BLOCK = 220, UPPER_HALF_BLOCK = 223, SPACE = 32;
    const shows = (row, code) => [3, 4, 5, 6, 7, 8].every(column => window.cell(column, row).code === code) &&
                                 window.cell(2, row).code === 32 && window.cell(9, row).code === 32;
    await drag(3, 0.75);
    await until(page, shows, 'the lower halves of row 3', 3, LOWER_HALF_BLOCK);
    await drag(5, 0.25);
    await until(page, shows, 'the upper halves of row 5', 5, UPPER_HALF_BLOCK);
    assert.equal(await page.evaluate(() => window.cell(3, 4).code), SPACE, 'nothing between');
    assert.deepEqual(page.errors, []);
  } finally {
    await rm(folder, { recursive: true });
    await browser.close();
  }
});
