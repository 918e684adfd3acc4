// The page's figures: its size as a server sends it gzipped, the time from
// navigation to the first painted screen, and key to painted cell.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { open_browser } from './browser.mjs';

const site = process.argv[2] ??
  path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
const LOADS = 7, KEYS = 300;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const kib = bytes => `${(bytes / 1024).toFixed(1)} KiB`;
const ms = value => `${value.toFixed(2)} ms`;

async function gzipped(name) {
  return gzipSync(await readFile(path.join(site, name)), { level: 9 }).length;
}

const program = (await gzipped('bazgr.wasm')) + (await gzipped('bazgr.js'));
const page_files = (await gzipped('index.html')) + (await gzipped('page.js')) + (await gzipped('page.css'));
const pictures = await gzipped('bazgr.data');

const browser = await open_browser(site);
try {
  // Every load after the first finds the folder in the browser's storage.
  const first_paints = [];
  for (let load = 0; load < LOADS; ++load) {
    const page = await browser.browser.newPage();
    await page.goto(browser.url);
    await page.waitForFunction(() => window.bazgr.first_paint_at !== null, { timeout: 10000 });
    first_paints.push(await page.evaluate(() => window.bazgr.first_paint_at));
    await page.close();
  }

  // Painted steps in a new drawing, one key at a time.
  const page = await browser.browser.newPage();
  await page.goto(browser.url);
  await page.waitForFunction(() => (Module._screen_cell(21, 23) & 255) === 'N'.charCodeAt(0), { timeout: 10000 });
  await page.focus('#screen');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => (Module._screen_cell(67, 4) & 255) === '('.charCodeAt(0), { timeout: 10000 });
  await page.keyboard.press('1');
  await page.waitForFunction(() => (Module._screen_cell(23, 6) & 255) === 31, { timeout: 10000 });
  await page.evaluate(() => { window.bazgr.key_to_paint.length = 0; });
  for (let key = 0; key < KEYS; ++key) {
    await page.keyboard.press(key % 2 ? 'ArrowLeft' : 'ArrowRight');
    await page.waitForFunction(count => window.bazgr.key_to_paint.length > count, { timeout: 10000 }, key);
  }
  const latencies = await page.evaluate(() => window.bazgr.key_to_paint);

  console.log('| figure | measured |');
  console.log('|---|---|');
  console.log(`| page: bazgr.wasm + bazgr.js, gzip | ${kib(program)} |`);
  console.log(`| page: index.html, page.js, page.css, gzip | ${kib(page_files)} |`);
  console.log(`| page: the demo and gallery (bazgr.data), gzip | ${kib(pictures)} |`);
  console.log(`| navigation to the first painted screen (median of ${LOADS}, first load) | ` +
              `${ms(quantile(first_paints, 0.5))}, ${ms(first_paints[0])} |`);
  console.log(`| key to painted cell in the page (median, p99 of ${KEYS}) | ` +
              `${ms(quantile(latencies, 0.5))}, ${ms(quantile(latencies, 0.99))} |`);
} finally {
  await browser.close();
}
