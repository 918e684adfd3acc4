// Draws docs/web.png: the page with the editor's menu over the demo, at twice
// the VGA's pixels.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open_browser } from './browser.mjs';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '../..');
const browser = await open_browser(path.join(root, 'build-web/site'));
try {
  const page = await browser.browser.newPage();
  await page.setViewport({ width: 1600, height: 1000 });
  await page.goto(browser.url);
  const prompt_shown = () => window.bazgr.running === 0 && (Module._screen_cell(21, 23) & 255) === 'N'.charCodeAt(0);
  await page.waitForFunction(prompt_shown, { timeout: 10000 });
  await page.focus('#screen');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => (Module._screen_cell(67, 4) & 255) === '('.charCodeAt(0), { timeout: 10000 });
  await page.screenshot({ path: path.join(root, 'docs/web.png') });
} finally {
  await browser.close();
}
