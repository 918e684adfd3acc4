// The page by keyboard alone: Tab is the editor's while it runs and
// Shift+Tab takes the focus to the panel, whose every control (the upload's
// file field among them) Tab reaches, each with a name that says what it
// does; in the viewer, or with no program, Tab moves the focus on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open_browser } from './browser.mjs';
import { MENU, SITE, START_PROMPT, new_page, pause, press, screen_shows, until } from './page_helpers.mjs';

const focused = page => page.evaluate(() => {
  const at = document.activeElement;
  return { id: at.id, tag: at.tagName, name: at.getAttribute('aria-label') ?? at.textContent.trim(),
           in_panel: at.closest('#panel') !== null };
});

test('the page is usable by keyboard alone, with Tab the editor\'s only while it runs', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser);
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);
    await page.focus('#screen');
    // Tab is any key at the editor's prompt; the focus stays on the screen.
    await press(page, 'Tab');
    await screen_shows(page, ...MENU);
    assert.equal((await focused(page)).id, 'screen');

    // Shift+Tab to the panel, then Tab through it: every control is reached,
    // the upload too, each named; the list's × says what it deletes.
    await page.keyboard.down('Shift');
    await press(page, 'Tab');
    await page.keyboard.up('Shift');
    assert.equal((await focused(page)).id, 'run-editor');
    const reached = [];
    for (let i = 0; i < 80 && (await focused(page)).in_panel; ++i) {
      reached.push(await focused(page));
      await press(page, 'Tab');
    }
    const ids = reached.map(control => control.id);
    for (const id of ['run-editor', 'run-viewer', 'upload', 'toggle-key-row']) assert.ok(ids.includes(id), `${id} reached: ${ids}`);
    assert.ok(reached.some(control => control.name === 'Usuń domek.rsn'), 'the list\'s delete buttons are reached');
    const unnamed = reached.filter(control => control.tag === 'BUTTON' && !/\p{L}{2}/u.test(control.name));
    assert.deepEqual(unnamed, [], 'every button says what it does');
    const deleting = await page.accessibility.snapshot({ root: await page.$('#pictures button[title="Usuń domek.rsn"]') });
    assert.deepEqual([deleting.role, deleting.name], ['button', 'Usuń domek.rsn']);

    // Enter on the viewer's button starts it; there Tab leaves the screen and shows no next picture.
    await page.focus('#run-viewer');
    await press(page, 'Enter');
    await until(page, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the viewer');
    assert.equal((await focused(page)).id, 'screen');
    const shown = await page.evaluate(() => window.cell(8, 4).code + 256 * window.cell(9, 4).code);
    await press(page, 'Tab');
    assert.equal((await focused(page)).id, 'run-editor');
    await pause(200);
    assert.equal(await page.evaluate(() => window.cell(8, 4).code + 256 * window.cell(9, 4).code), shown,
                 'Tab went to the page, not the viewer');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
