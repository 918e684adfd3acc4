// A picture shared as a link, opened in another browser with a profile of its
// own: the viewer shows the same cells and the picture can be kept; a
// broken link, one whose check fails, and a name too long are said so. And
// the page without a network once it was opened, a new version of it found
// at the next start and run when asked for.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { open_browser } from './browser.mjs';
import { SITE, START_PROMPT, new_page, picture_cells, screen_shows, until } from './page_helpers.mjs';

test('a picture shared as a link shows in a fresh browser with the same cells, and can be kept there', async () => {
  const sharing = await open_browser(SITE);
  const opening = await open_browser(SITE);
  try {
    const page = await new_page(sharing);
    await page.goto(sharing.url);
    await screen_shows(page, ...START_PROMPT);
    // A picture of the gallery, under a name the other folder lacks.
    await page.evaluate(() => FS.writeFile('/bazgr/górski.rsn', FS.readFile('/bazgr/gory.rsn')));
    await page.click('#run-editor');
    await until(page, () => window.listed('górski.rsn'), 'the picture in the list');
    await page.click('#pictures button[title="Link do górski.rsn"]');
    await until(page, () => window.visible('share'), 'the link shown');
    const link = await page.$eval('#share-link', field => field.value);
    assert.ok(link.startsWith(`${sharing.url}#nazwa=g%C3%B3rski&rysunek=`), link);
    assert.match(link, /&suma=[0-9a-f]{8}$/);
    assert.ok(link.length < 1500, `the link is short: ${link.length} characters`);
    const bytes = await page.evaluate(() => Array.from(FS.readFile('/bazgr/górski.rsn')));

    const other = await new_page(opening);
    await other.goto(link.replace(sharing.url, opening.url));
    await until(other, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the viewer');
    assert.deepEqual(await other.evaluate(() => Array.from({ length: 10 }, (_, i) => window.cell(8 + i, 4).code)),
                     [...'g\xA2rski.rsn'].map(c => c.charCodeAt(0)), 'the picture\'s name');
    const cells = picture_cells(bytes);
    const shown = await other.evaluate(cells => cells.map(({ column, row }) => window.cell(column, row)), cells);
    assert.deepEqual(shown, cells.map(({ code, attr }) => ({ code, attr })), 'the same cells');
    assert.ok(!(await other.evaluate(() => window.listed('górski.rsn'))), 'not in the folder before it is kept');

    // The picture shows before the folder is loaded; keeping it waits for the folder.
    await until(other, () => !document.getElementById('keep-linked').disabled, 'the folder ready to keep it');
    await other.click('#keep-linked');
    await until(other, () => window.listed('górski.rsn') && !window.visible('linked'), 'the picture kept');
    assert.deepEqual(await other.evaluate(() => Array.from(FS.readFile('/bazgr/górski.rsn'))), bytes);
    assert.equal(await other.evaluate(() => location.hash), '', 'the link is left');

    // A link whose picture was cut short, put in the address of the open
    // page, and opened afresh: said so, and the editor starts.
    const broken = link.slice(0, -20).replace(sharing.url, opening.url);
    const said = () => other.evaluate(() => document.getElementById('status').textContent);
    await other.goto(broken);
    await until(other, () => document.getElementById('status').textContent !== '', 'the word on the link');
    assert.match(await said(), /^Link nie otworzył rysunku: link jest uszkodzony/);
    await other.goto('about:blank');
    await other.goto(broken);
    await until(other, () => window.bazgr.running === 0, 'the editor in place of a picture');
    assert.equal(await said(), 'Link nie otworzył rysunku: link jest uszkodzony');

    // Another picture under the first one's name and check: said so, and not shown.
    const domek = await page.evaluate(() => window.bazgr.link_of('domek.rsn'));
    const grafted = link.replace(/rysunek=[^&]*/, domek.match(/rysunek=[^&]*/)[0]).replace(sharing.url, opening.url);
    await other.goto('about:blank');
    await other.goto(grafted);
    await until(other, () => window.bazgr.running === 0, 'the editor in place of the other picture');
    assert.equal(await said(), 'Link nie otworzył rysunku: link jest uszkodzony albo zmieniony: ' +
                               'jego suma kontrolna nie zgadza się z rysunkiem');
    // A link made before links had their check opens, and says it could not be checked.
    await other.goto('about:blank');
    await other.goto(link.replace(/&suma=.*$/, '').replace(sharing.url, opening.url));
    await until(other, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the unchecked picture');
    assert.match(await said(), /^Link nie ma sumy kontrolnej/);
    // A name longer than a file system takes is refused, in a link and in an upload.
    const long_stem = 'ą'.repeat(128);
    const long_link = await page.evaluate(async stem => {
      FS.writeFile(`/bazgr/${stem}.rsn`, FS.readFile('/bazgr/gory.rsn'));
      return window.bazgr.link_of(`${stem}.rsn`);
    }, long_stem);
    await other.goto('about:blank');
    await other.goto(long_link.replace(sharing.url, opening.url));
    await until(other, () => window.bazgr.running === 0, 'the editor in place of the long name');
    assert.match(await said(), /^Link nie otworzył rysunku: nie wgrano: nazwa byłaby dłuższa niż 255 bajtów/);
    await other.evaluate(stem => window.bazgr.upload([new File([FS.readFile('/bazgr/gory.rsn')], `${stem}.rsn`)]), long_stem);
    assert.match(await said(), new RegExp(`^${long_stem}\\.rsn: nie wgrano: nazwa byłaby dłuższa niż 255 bajtów`));
    assert.ok(!(await other.evaluate(stem => window.listed(`${stem}.rsn`), long_stem)));
    assert.deepEqual([...page.errors, ...other.errors], []);
  } finally {
    await sharing.close();
    await opening.close();
  }
});

test('once opened the page starts without a network, and a new version is found at the next start and offered', async () => {
  const site = await mkdtemp(path.join(tmpdir(), 'bazgr-site-'));
  await cp(SITE, site, { recursive: true });
  const browser = await open_browser(site);
  try {
    const page = await new_page(browser);
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);
    await until(page, () => navigator.serviceWorker.controller !== null, 'the service worker');
    const caches_now = () => page.evaluate(() => caches.keys());
    const [first_cache] = await caches_now();

    await page.setOfflineMode(true);
    await page.reload();
    await screen_shows(page, ...START_PROMPT);
    await page.setOfflineMode(false);

    // A new version on the server: the next start finds it, runs the old one
    // still, on a reload too, and offers the new one, which runs when asked
    // for; the old copy is gone.
    const worker = await readFile(path.join(site, 'sw.js'), 'utf8');
    await writeFile(path.join(site, 'sw.js'), worker.replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
    const html = await readFile(path.join(site, 'index.html'), 'utf8');
    await writeFile(path.join(site, 'index.html'), html.replace('<title>bazgr</title>', '<title>bazgr, next</title>'));
    await page.reload();
    await screen_shows(page, ...START_PROMPT);
    assert.equal(await page.title(), 'bazgr');
    await until(page, () => window.visible('new-version'), 'the new version offered');
    await page.reload();
    await screen_shows(page, ...START_PROMPT);
    assert.equal(await page.title(), 'bazgr', 'a reload still runs the version it started with');
    await until(page, () => window.visible('new-version'), 'the new version offered again');
    await Promise.all([page.waitForNavigation(), page.click('#run-new-version')]);
    await screen_shows(page, ...START_PROMPT);
    assert.equal(await page.title(), 'bazgr, next');
    assert.notEqual(first_cache, 'bazgr-next');
    await until(page, async () => (await caches.keys()).join() === 'bazgr-next', 'the old copy gone');
    assert.equal(await page.evaluate(() => window.visible('new-version')), false);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await rm(site, { recursive: true, force: true });
  }
});
