// The page's folder: an upload whose name would hide it, a delete after its
// question, the focus back on the screen after a download, a full storage,
// no storage at all, storage that never answers, two tabs of a page without
// the browser's locks, and a drawing not saved when the page goes out of
// sight and when it is left, and its copy offered at the next start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { open_browser } from './browser.mjs';
import { FULL_BLOCK, LIGHT_RED, MENU, SITE, START_PROMPT, new_drawing, new_page, pause, picture_cells, press,
         screen_shows, until } from './page_helpers.mjs';

const PICTURE_BYTES = 4664;

// A picture file of light red full blocks.
function red_picture() {
  const bytes = Buffer.alloc(PICTURE_BYTES);
  for (let k = 0; k < PICTURE_BYTES / 4; ++k) bytes.writeUInt16LE(LIGHT_RED, 4 * k), bytes.writeUInt16LE(FULL_BLOCK, 4 * k + 2);
  return bytes;
}

// Uploads a file and waits for the picture it becomes in the list.
async function upload(page, name, bytes, listed_as = name) {
  const folder = await mkdtemp(path.join(tmpdir(), 'bazgr-upload-'));
  try {
    await writeFile(path.join(folder, name), bytes);
    await (await page.$('#upload')).uploadFile(path.join(folder, name));
    await until(page, listed => window.listed(listed), `the upload of ${name} as ${listed_as}`, listed_as);
  } finally {
    await rm(folder, { recursive: true });
  }
}

// What the browser's storage holds of the folder, read afresh.
const stored_names = page => page.evaluate(() => new Promise((resolve, reject) => {
  const opened = indexedDB.open('/bazgr');
  opened.onerror = () => reject(opened.error);
  opened.onsuccess = () => {
    const keys = opened.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
    keys.onsuccess = () => resolve(keys.result.map(key => key.replace('/bazgr/', '')));
  };
}));

// Page-side: whether the browser's storage holds a file of the folder, read afresh.
const in_storage = name => new Promise(resolve => {
  const opened = indexedDB.open('/bazgr');
  opened.onsuccess = () => {
    const key = opened.result.transaction('FILE_DATA').objectStore('FILE_DATA').getKey(`/bazgr/${name}`);
    key.onsuccess = () => resolve(key.result !== undefined);
  };
});

test('an upload named to hide shows under a visible name; a picture goes only after its question', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser);
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);
    // ANSI art, which is kept as it is beside its picture.
    await upload(page, '.ukryty.ans', Buffer.from('\x1b[1;31mAB'), 'ukryty.rsn');
    assert.match(await page.evaluate(() => document.getElementById('status').textContent),
                 /^\.ukryty\.ans: wgrano jako ukryty\.rsn \(bez kropek/);
    const folder = () => page.evaluate(() => FS.readdir('/bazgr').filter(name => name !== '.' && name !== '..'));
    assert.ok((await folder()).includes('ukryty.ans'), 'the art under the picture\'s name');
    assert.ok(!(await folder()).some(name => name.startsWith('.')), 'nothing hidden in the folder');

    // The question first: no keeps it, yes removes it, from the storage too.
    const questions = [];
    let answer = false;
    page.on('dialog', async dialog => {
      questions.push(dialog.message());
      await (answer ? dialog.accept() : dialog.dismiss());
    });
    await page.click('#pictures button[title="Usuń ukryty.rsn"]');
    assert.deepEqual(questions, ['Usunąć ukryty.rsn i ukryty.ans z folderu? Tego nie da się cofnąć.']);
    assert.ok(await page.evaluate(() => window.listed('ukryty.rsn') && FS.analyzePath('/bazgr/ukryty.rsn').exists));
    answer = true;
    await page.click('#pictures button[title="Usuń ukryty.rsn"]');
    await until(page, () => !window.listed('ukryty.rsn') && !FS.analyzePath('/bazgr/ukryty.rsn').exists, 'the picture gone');
    assert.equal(questions.length, 2);
    assert.ok(!(await folder()).includes('ukryty.ans'), 'its art gone with it');
    await until(page, () => document.getElementById('status').textContent === 'Usunięto ukryty.rsn i ukryty.ans.',
                'the delete said');
    const stored = await stored_names(page);
    assert.ok(!stored.includes('ukryty.rsn') && !stored.includes('ukryty.ans'), `the storage lets them go too: ${stored}`);

    // A download gives the keys back to the screen: Space goes on from the prompt.
    await browser.browser.defaultBrowserContext().setDownloadBehavior({ policy: 'deny' });
    await page.click('#pictures button[title="Pobierz domek.rsn"]');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('Space');
    await screen_shows(page, ...MENU);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

// A drawing of one light red cell, saved under name from the editor's menu;
// back at the end question.
async function save_drawing(page, name) {
  await new_drawing(page);
  await press(page, 'q', '4', 'ArrowRight');
  await until(page, red => window.cell(29, 4).attr === red, 'the painted cell', LIGHT_RED);
  await press(page, 'Escape');
  await screen_shows(page, 14, 5, 'Zapisa');
  await press(page, 't');
  await screen_shows(page, 10, 38, 'Podaj');
  await page.keyboard.type(name);
  await press(page, 'Enter');
  await screen_shows(page, 18, 6, '(t)ak');
}

// Downloads by a click on the button of selector, into a folder of the test's;
// the files' bytes by name.
async function downloads_of(browser, page, selectors) {
  const folder = await mkdtemp(path.join(tmpdir(), 'bazgr-downloads-'));
  try {
    await browser.browser.defaultBrowserContext().setDownloadBehavior({ policy: 'allow', downloadPath: folder });
    const files = {};
    for (const [name, selector] of selectors) {
      await page.click(selector);
      for (const start = Date.now(); !(await readdir(folder)).includes(name); await pause(50))
        assert.ok(Date.now() - start < 10000, `the download of ${name}`);
      files[name] = [...await readFile(path.join(folder, name))];
    }
    return files;
  } finally {
    await rm(folder, { recursive: true });
  }
}

test('a save the full storage refuses is said, stays in the tab for download, and a reload warns', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser);
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);
    await until(page, in_storage, 'the gallery in the storage', 'domek.rsn');
    // The storage full from now on: each write refused as a full quota refuses it.
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    });
    await save_drawing(page, 'pelny');

    await until(page, () => window.visible('unkept'), 'the refusal said');
    const said = await page.$eval('#unkept', notice => notice.textContent);
    assert.match(said, /^Przeglądarka nie zapisała folderu \(zabrakło w niej miejsca\): te rysunki są tylko w pamięci/);
    assert.ok(await page.evaluate(() => window.listed('pelny.rsn')), 'the picture listed');
    assert.equal(await page.evaluate(in_storage, 'pelny.rsn'), false);
    const kept = await page.evaluate(() => Array.from(FS.readFile('/bazgr/pelny.rsn')));
    const files = await downloads_of(browser, page, [['pelny.rsn', '#unkept button[title="Pobierz pelny.rsn"]']]);
    assert.deepEqual(files['pelny.rsn'], kept);

    // Leaving asks first; the next start says what was not kept.
    const questions = [];
    page.on('dialog', async dialog => {
      questions.push(dialog.type());
      await dialog.accept();
    });
    await page.reload();
    assert.deepEqual(questions, ['beforeunload']);
    await screen_shows(page, ...START_PROMPT);
    assert.match(await page.$eval('#status', status => status.textContent),
                 /^Przy poprzednim otwarciu strony przeglądarka nie zapisała: pelny\.rsn\./);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('without storage the folder is in memory, and the page says so even after a restart', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser, () => {
      Object.defineProperty(window, 'indexedDB', { value: undefined });
    });
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);
    const notice = () => page.evaluate(() => window.visible('lasting-notices') &&
                                       document.getElementById('lasting-notices').textContent);
    assert.match(await notice(), /^Ta przeglądarka nie daje stronie miejsca na pliki: folder jest tylko w pamięci/);
    assert.ok(await page.evaluate(() => window.listed('domek.rsn')), 'the gallery is there');
    // A picture saved lives in memory; a program started again keeps the notice.
    await upload(page, 'kot.rsn', red_picture());
    await page.click('#run-viewer');
    await until(page, () => window.bazgr.running === 1 && window.row_has(2, 6, 'Nazwa pliku:'), 'the viewer');
    await page.click('#run-editor');
    await until(page, () => window.bazgr.running === 0 && window.row_has(23, 21, 'Naci'), 'the editor again');
    assert.match(await notice(), /^Ta przeglądarka nie daje stronie miejsca na pliki/);

    // A drawing saved in the editor is listed, and downloads from the list
    // and from the notice of what only the tab holds.
    await save_drawing(page, 'pamiec');
    await until(page, () => window.listed('pamiec.rsn'), 'the saved drawing listed');
    assert.match(await page.$eval('#unkept', notice => notice.textContent), /^Te rysunki są tylko w pamięci tej karty/);
    const kept = await page.evaluate(() => Array.from(FS.readFile('/bazgr/pamiec.rsn')));
    assert.ok(kept.length === PICTURE_BYTES);
    const files = await downloads_of(browser, page, [
      ['pamiec.rsn', '#pictures button[title="Pobierz pamiec.rsn"]'],
      ['kot.rsn', '#unkept button[title="Pobierz kot.rsn"]'],
    ]);
    assert.deepEqual(files['pamiec.rsn'], kept);
    assert.deepEqual(files['kot.rsn'], [...red_picture()]);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('storage that never answers: after a few seconds the page starts without it and says so', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser, () => {
      IDBFactory.prototype.open = () => ({});
    });
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);
    const waited = await page.evaluate(() => performance.now());
    assert.ok(waited > 3000 && waited < 8000, `started after ${waited} ms`);
    assert.match(await page.$eval('#lasting-notices', notice => notice.textContent),
                 /^Przeglądarka nie odpowiada na zapis i odczyt plików tej strony: folder jest tylko w pamięci/);
    assert.ok(await page.evaluate(() => window.listed('domek.rsn')), 'the gallery is there');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('without the browser\'s locks one tab at a time holds the folder, and the other says so at once', async () => {
  const browser = await open_browser(SITE);
  const without_locks = () => Object.defineProperty(Navigator.prototype, 'locks', { value: undefined });
  try {
    const first = await new_page(browser, without_locks);
    await first.goto(browser.url);
    await screen_shows(first, ...START_PROMPT);
    const lasting = page => page.evaluate(() => document.getElementById('lasting-notices').textContent);
    assert.match(await lasting(first), /^Przeglądarka nie daje tej stronie blokad/);

    // The second tab comes before the first one saves: it waits, and writes nothing.
    const second = await new_page(browser, without_locks);
    await second.goto(browser.url);
    await until(second, () => window.visible('folder-notice'), 'the notice of the second tab');
    assert.match(await lasting(second), /^Przeglądarka nie daje tej stronie blokad/);
    assert.equal(await second.evaluate(() => window.bazgr.running), null);
    await first.bringToFront();
    await upload(first, 'kot.rsn', red_picture());
    // What the first tab keeps stays, while the second waits.
    await until(first, in_storage, 'the upload in the storage', 'kot.rsn');
    // An upload in the waiting tab, which would write its own folder over it,
    // waits for the tab to hold the folder.
    const folder = await mkdtemp(path.join(tmpdir(), 'bazgr-upload-'));
    await writeFile(path.join(folder, 'pies.rsn'), red_picture());
    await (await second.$('#upload')).uploadFile(path.join(folder, 'pies.rsn'));
    await pause(500);
    await rm(folder, { recursive: true });
    const stored = await stored_names(first);
    assert.ok(stored.includes('kot.rsn') && !stored.includes('pies.rsn'), `the second tab wrote nothing: ${stored}`);

    // The first tab closes: the second holds the folder, with the upload.
    await first.close({ runBeforeUnload: true });
    await until(second, () => window.bazgr.running === 0 && window.listed('kot.rsn') && !window.visible('folder-notice'),
                'the second tab holding the folder');
    await until(second, () => window.listed('pies.rsn'), 'the waiting upload in the folder');
    assert.deepEqual([...first.errors, ...second.errors], []);
  } finally {
    await browser.close();
  }
});

// The cells of a picture file in the browser's storage, read afresh; null for none.
const stored_cells = (page, name) => page.evaluate(name => new Promise(resolve => {
  const opened = indexedDB.open('/bazgr');
  opened.onsuccess = () => {
    const entry = opened.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(`/bazgr/${name}`);
    // The module's own writes keep signed bytes.
    entry.onsuccess = () => {
      const contents = entry.result?.contents;
      resolve(contents ? Array.from(new Uint8Array(contents.buffer, contents.byteOffset, contents.length)) : null);
    };
  };
}), name);

const painted_cells = bytes => picture_cells(bytes).filter(cell => cell.attr !== 0)
  .map(cell => [cell.column, cell.row, cell.code, cell.attr]);

test('a drawing not saved is kept when the page goes out of sight, and leaving it asks first', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser);
    await page.goto(browser.url);
    const questions = [];
    page.on('dialog', async dialog => {
      questions.push(dialog.type());
      await dialog.accept();
    });
    // Nothing to lose at the prompt: no question.
    await screen_shows(page, ...START_PROMPT);
    await page.reload();
    await new_drawing(page);
    assert.deepEqual(questions, []);
    await press(page, 'q', '4', 'ArrowRight');
    await until(page, red => window.cell(29, 4).attr === red, 'the first painted cell', LIGHT_RED);

    // Another tab in front: the editor writes its copy, and it reaches the storage.
    const other = await browser.browser.newPage();
    await other.bringToFront();
    await until(page, in_storage, 'the copy in the storage', 'odzysk.rsn');
    assert.deepEqual(painted_cells(await stored_cells(page, 'odzysk.rsn')), [[29, 4, FULL_BLOCK, LIGHT_RED]]);
    await other.close();
    await page.bringToFront();

    // One more cell, then a reload: the question, and the same copy holds both.
    await press(page, 'ArrowRight');
    await until(page, red => window.cell(30, 4).attr === red, 'the second painted cell', LIGHT_RED);
    await page.reload();
    assert.deepEqual(questions, ['beforeunload']);
    await screen_shows(page, ...START_PROMPT);
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent),
                 'Niezapisany rysunek z poprzedniego otwarcia strony jest w pliku odzysk.rsn.');
    assert.deepEqual(await page.evaluate(() => FS.readdir('/bazgr').filter(name => name.startsWith('odzysk'))),
                     ['odzysk.rsn'], 'one copy');
    assert.ok(await page.evaluate(() => window.listed('odzysk.rsn')));
    const copy = await page.evaluate(() => Array.from(FS.readFile('/bazgr/odzysk.rsn')));
    assert.deepEqual(painted_cells(copy), [[29, 4, FULL_BLOCK, LIGHT_RED], [30, 4, FULL_BLOCK, LIGHT_RED]]);

    // The copy is offered: opened, the editor draws on it after its prompt;
    // deleted, after the question, it is gone from the folder and the offer.
    assert.match(await page.$eval('#recovered', offer => offer.textContent), /^Kopia niezapisanego rysunku: odzysk\.rsn/);
    await page.click('#recovered button[title="Otwórz odzysk.rsn w edytorze"]');
    await screen_shows(page, ...START_PROMPT);
    await press(page, 'Space');
    await until(page, red => window.cell(23, 6).code === 31 && window.cell(29, 4).attr === red && window.cell(30, 4).attr === red,
                'the copy in the editor', LIGHT_RED);
    await page.click('#recovered button[title="Usuń odzysk.rsn"]');
    await until(page, () => !window.visible('recovered') && !FS.analyzePath('/bazgr/odzysk.rsn').exists, 'the copy deleted');
    assert.deepEqual(questions, ['beforeunload', 'confirm']);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
