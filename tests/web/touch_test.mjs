// The page on a phone: from the start-up prompt to a saved picture with taps
// and the on-screen key row only, the name typed on the device's own
// keyboard (letters as a touch keyboard commits them, one by composition);
// then the viewer by taps, its question answered by a tap on the answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open_browser } from './browser.mjs';
import { FULL_BLOCK, LIGHT_RED, MENU, SITE, START_PROMPT, new_page, picture_cells, screen_shows,
         until } from './page_helpers.mjs';

// ć m a ż in code page 852.
const NAME = 'ćmaż';
const NAME_CODES = [0x86, 0x6D, 0x61, 0xBE];

test('a phone goes from the start-up prompt to a saved picture by taps and the key row', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);

    // The key row is there, under the screen, in view and over nothing.
    const boxes = await page.evaluate(() => ['screen', 'status', 'key-row'].map(id => document.getElementById(id).getBoundingClientRect().toJSON()));
    const [screen, status, key_row] = boxes;
    assert.ok(key_row.height > 0, 'the key row is shown on a touch screen');
    assert.ok(screen.bottom <= status.top && status.bottom <= key_row.top && key_row.bottom <= 844,
              `the screen, the status line and the key row one under another: ${JSON.stringify(boxes)}`);
    // Its keys as the editor's key table says: what each does, a colour key in its colour.
    const shown_key = name => page.$eval(`#key-row button[data-key="${name}"]`,
                                         button => [button.title, button.style.backgroundColor, button.style.color]);
    assert.deepEqual(await shown_key('3'), ['kolor jasnobłękitny', 'rgb(85, 255, 255)', 'rgb(0, 0, 0)']);
    assert.deepEqual(await shown_key('1'), ['kolor niebieski', 'rgb(0, 0, 170)', 'rgb(255, 255, 255)']);
    assert.deepEqual(await shown_key('J'), ['blok: lustro góra-dół', '', '']);
    assert.deepEqual(await shown_key('t'), ['tak', '', '']);
    // Every key reads (a contrast of 4.5 or more), and every button is a
    // target a finger can hit, 44 x 44 CSS pixels or more.
    const looks = await page.evaluate(() => [...document.querySelectorAll('button, .upload')]
      .filter(control => control.getClientRects().length > 0).map(control => {
        const { width, height } = control.getBoundingClientRect();
        const style = getComputedStyle(control);
        return { key: control.dataset.key ?? control.id ?? control.title, width, height,
                 in_row: control.closest('#key-row') !== null, colours: [style.color, style.backgroundColor] };
      }));
    const luminance = css => {
      const [r, g, b] = css.match(/\d+/g).slice(0, 3).map(v => v / 255).map(c => c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = ([a, b]) => (Math.max(luminance(a), luminance(b)) + 0.05) / (Math.min(luminance(a), luminance(b)) + 0.05);
    assert.deepEqual(looks.filter(look => look.in_row && contrast(look.colours) < 4.5), [], 'keys that do not read');
    assert.deepEqual(looks.filter(look => look.width < 44 || look.height < 44), [], 'targets under 44 x 44');
    const key = async name => page.tap(`#key-row button[data-key="${name}"]`);
    const over = (column, row) => [screen.x + (column - 0.5) * screen.width / 80, screen.y + (row - 0.5) * screen.height / 25];

    // Two fingers may zoom the page, the screen with it (headless chromium
    // synthesizes no pinch, so the page's leave is what is checked).
    assert.equal(await page.$eval('#screen', shown => getComputedStyle(shown).touchAction), 'pinch-zoom');
    assert.doesNotMatch(await page.$eval('meta[name="viewport"]', meta => meta.content), /user-scalable|maximum-scale/);

    // A tap on the screen is the key the prompt waits for.
    await page.touchscreen.tap(...over(40, 12));
    await screen_shows(page, ...MENU);
    await key('1');
    await until(page, () => window.cell(23, 6).code === 31, 'the editor\'s frame');

    // The full block in light red, three steps right; then a tap on a cell paints it.
    for (const name of ['q', '4', 'ArrowRight', 'ArrowRight', 'ArrowRight']) await key(name);
    await until(page, () => window.cell(31, 4).attr === 12, 'the third light red cell');
    await page.touchscreen.tap(...over(40, 10));
    await until(page, () => window.cell(40, 10).attr === 12, 'the tapped cell painted');

    // Esc, yes to saving, and the name on the device's keyboard.
    await key('Escape');
    await screen_shows(page, 14, 5, 'Zapisa');
    await key('t');
    await screen_shows(page, 10, 38, 'Podaj');
    await page.tap('#device-keyboard');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'the typing field takes the focus');
    // The device's keyboard takes half the window: the screen keeps its size.
    const screen_width = () => page.$eval('#screen', shown => shown.getBoundingClientRect().width);
    const upright_width = await screen_width();
    await page.setViewport({ width: 390, height: 420, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await until(page, () => window.innerHeight === 420, 'the window under the keyboard');
    assert.equal(await screen_width(), upright_width);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await until(page, () => window.innerHeight === 844, 'the keyboard gone');
    const cdp = await page.createCDPSession();
    await cdp.send('Input.insertText', { text: NAME.slice(0, 3) });
    await cdp.send('Input.imeSetComposition', { text: 'z', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', { text: 'ż', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: 'ż' });
    await until(page, codes => codes.every((code, i) => window.cell(45 + i, 12).code === code) &&
                window.cell(45 + codes.length, 12).code === 32, 'the typed name, each letter once', NAME_CODES);
    await key('Enter');
    await screen_shows(page, 18, 6, '(t)ak');
    await until(page, name => window.listed(name), 'the saved picture in the list', `${NAME}.rsn`);

    const saved = picture_cells(await page.evaluate(name => Array.from(FS.readFile(`/bazgr/${name}`)), `${NAME}.rsn`));
    const at = (column, row) => saved.find(cell => cell.column === column && cell.row === row);
    for (const [column, row] of [[29, 4], [30, 4], [31, 4], [40, 10]])
      assert.deepEqual([at(column, row).code, at(column, row).attr], [FULL_BLOCK, LIGHT_RED], `cell (${column}, ${row})`);

    // The viewer by taps: each one the next picture; at "Powtarzać?" a tap
    // on "(t)ak" shows them again, one on "(n)ie" ends it.
    await page.tap('#run-viewer');
    await until(page, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the viewer');
    const to_question = async () => {
      for (let taps = 0; !(await page.evaluate(() => window.row_has(14, 8, 'Powtarza'))); ++taps) {
        assert.ok(taps < 20, 'the viewer comes to its question');
        const shown = await page.evaluate(() => window.cell(8, 4).code + 256 * window.cell(9, 4).code);
        await page.touchscreen.tap(...over(40, 20));
        await until(page, before => window.cell(8, 4).code + 256 * window.cell(9, 4).code !== before ||
                    window.row_has(14, 8, 'Powtarza'), 'the next picture', shown);
      }
    };
    await to_question();
    await screen_shows(page, 16, 6, '(t)ak / (n)ie');
    await page.touchscreen.tap(...over(7, 16));
    await until(page, () => window.row_has(2, 6, 'Nazwa pliku:') && !window.row_has(14, 8, 'Powtarza'), 'the show again');
    await to_question();
    await page.touchscreen.tap(...over(16, 16));
    await until(page, () => window.bazgr.running === null && window.visible('ended'), 'the end of the viewer');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
