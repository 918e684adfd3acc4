// Draws docs/web.png, the page with the editor's menu over the demo at twice
// the VGA's pixels, and docs/web-phone.png, the page on a phone with the
// viewer showing a picture of the gallery above the key row.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open_browser } from './browser.mjs';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '../..');
const browser = await open_browser(path.join(root, 'build-web/site'));
const cell_code = (column, row) => `(Module._screen_cell(${column}, ${row}) & 255)`;
try {
  const page = await browser.browser.newPage();
  await page.setViewport({ width: 1600, height: 1000 });
  await page.goto(browser.url);
  await page.waitForFunction(`window.bazgr.running === 0 && ${cell_code(21, 23)} === 'N'.charCodeAt(0)`, { timeout: 10000 });
  await page.focus('#screen');
  await page.keyboard.press('Space');
  await page.waitForFunction(`${cell_code(67, 4)} === '('.charCodeAt(0)`, { timeout: 10000 });
  await page.screenshot({ path: path.join(root, 'docs/web.png') });
  await page.close();

  const phone = await browser.browser.newPage();
  await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await phone.goto(`${browser.url}?program=bazgrwju`);
  await phone.waitForFunction(`window.bazgr.running === 1 && ${cell_code(6, 2)} === 'N'.charCodeAt(0)`, { timeout: 10000 });
  // The next picture, by a tap on the screen; it is drawn at once.
  const name = () => phone.evaluate(() => Module._screen_cell(8, 4));
  const first = await name();
  await phone.tap('#screen');
  await phone.waitForFunction(before => Module._screen_cell(8, 4) !== before, { timeout: 10000 }, first);
  await phone.screenshot({ path: path.join(root, 'docs/web-phone.png') });
} finally {
  await browser.close();
}
