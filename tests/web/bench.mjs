// The page's figures: its size as a server sends it gzipped, the time from
// navigation to the first painted screen, key to painted cell, and what the
// browser spends on an idle page (the menu, its cursor blinking and then at
// rest).
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { open_browser } from './browser.mjs';

const site = process.argv[2] ??
  path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
const LOADS = 7, KEYS = 300, IDLE_MS = 10000;
const CLOCK_TICKS_PER_S = 100;

// CPU time in clock ticks of a process and each of its descendants, from /proc.
async function cpu_ticks(root) {
  const parents = new Map(), times = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const fields = (await readFile(`/proc/${name}/stat`, 'utf8')).split(') ')[1].split(' ');
      parents.set(Number(name), Number(fields[1]));
      times.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // Gone while looked at.
    }
  }
  const within = pid => pid === root || (parents.has(pid) && pid > 1 && within(parents.get(pid)));
  return new Map([...times].filter(([pid]) => within(pid)));
}

// Seconds of CPU the processes spent from one reading to the next: a process
// that ended meanwhile is not counted, one that began is counted whole.
function cpu_seconds_between(before, after) {
  let ticks = 0;
  for (const [pid, time] of after) ticks += time - (before.get(pid) ?? 0);
  return ticks / CLOCK_TICKS_PER_S;
}

// For ms: the share of a core the whole browser took, and the page's own
// main thread (its tasks, as chromium counts them).
async function share_of_a_core(browser, page, ms) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const tasks = async () => (await cdp.send('Performance.getMetrics')).metrics.find(metric => metric.name === 'TaskDuration').value;
  const [from, tasks_from, start] = [await cpu_ticks(browser.process().pid), await tasks(), performance.now()];
  await new Promise(resolve => setTimeout(resolve, ms));
  const seconds = (performance.now() - start) / 1000;
  const used = cpu_seconds_between(from, await cpu_ticks(browser.process().pid));
  const shares = [used, await tasks() - tasks_from].map(time => 100 * time / seconds);
  await cdp.detach();
  return shares;
}
const shares = ([browser, page]) => `${browser.toFixed(2)} % of a core (the page's thread ${page.toFixed(3)} %)`;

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
const PAGE_FILES = ['index.html', 'page.js', 'page.css', 'favicon.svg', 'sw.js'];
let page_files = 0;
for (const name of PAGE_FILES) page_files += await gzipped(name);
const pictures = await gzipped('bazgr.data');

// A page of the editor at its menu.
async function menu_page(browser) {
  const page = await browser.browser.newPage();
  await page.goto(browser.url);
  await page.waitForFunction(() => (Module._screen_cell(21, 23) & 255) === 'N'.charCodeAt(0), { timeout: 10000 });
  await page.focus('#screen');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => (Module._screen_cell(67, 4) & 255) === '('.charCodeAt(0), { timeout: 10000 });
  return page;
}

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
  const page = await menu_page(browser);
  await page.keyboard.press('1');
  await page.waitForFunction(() => (Module._screen_cell(23, 6) & 255) === 31, { timeout: 10000 });
  await page.evaluate(() => { window.bazgr.key_to_paint.length = 0; });
  for (let key = 0; key < KEYS; ++key) {
    await page.keyboard.press(key % 2 ? 'ArrowLeft' : 'ArrowRight');
    await page.waitForFunction(count => window.bazgr.key_to_paint.length > count, { timeout: 10000 }, key);
  }
  const latencies = await page.evaluate(() => window.bazgr.key_to_paint);
  await page.close();

  // An empty page, for what the browser spends on its own; then the menu,
  // its cursor blinking, then at rest.
  const blank = await browser.browser.newPage();
  const empty = await share_of_a_core(browser.browser, blank, IDLE_MS);
  await blank.close();
  const idle = await menu_page(browser);
  const blinking = await share_of_a_core(browser.browser, idle, IDLE_MS - 1000);
  await idle.waitForFunction(() => window.bazgr.cursor_resting(), { timeout: 10000 });
  const frames = await idle.evaluate(() => window.bazgr.frames_drawn);
  const resting = await share_of_a_core(browser.browser, idle, IDLE_MS);
  const resting_frames = await idle.evaluate(before => window.bazgr.frames_drawn - before, frames);

  console.log('| figure | measured |');
  console.log('|---|---|');
  console.log(`| page: bazgr.wasm + bazgr.js, gzip | ${kib(program)} |`);
  console.log(`| page: ${PAGE_FILES.join(', ')}, gzip | ${kib(page_files)} |`);
  console.log(`| page: the demo and gallery (bazgr.data), gzip | ${kib(pictures)} |`);
  console.log(`| navigation to the first painted screen (median of ${LOADS}, first load) | ` +
              `${ms(quantile(first_paints, 0.5))}, ${ms(first_paints[0])} |`);
  console.log(`| key to painted cell in the page (median, p99 of ${KEYS}) | ` +
              `${ms(quantile(latencies, 0.5))}, ${ms(quantile(latencies, 0.99))} |`);
  console.log(`| the browser with an empty page (${IDLE_MS / 1000} s) | ${shares(empty)} |`);
  console.log(`| the browser at the menu, cursor blinking (${(IDLE_MS - 1000) / 1000} s) | ${shares(blinking)} |`);
  console.log(`| the browser at the menu, cursor at rest (${IDLE_MS / 1000} s) | ${shares(resting)}, ` +
              `${resting_frames} frames drawn |`);
} finally {
  await browser.close();
}
