// The page joined to a room of bazgrd, which serves it: the art editor opens
// on the room's piece at ?join=ROOM, a second client in the room sees what is
// typed on the page and the page shows what that client draws; the status row
// says how many are in and that the link is being made again once it drops.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { open_browser } from './browser.mjs';
import { SITE, new_page, press, until } from './page_helpers.mjs';

const BAZGRD = process.env.BAZGRD ??
  path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build/bin/bazgrd');
const FULL_BLOCK = 219, LIGHT_RED = 12;

// bazgrd on a port of its own choosing, serving the page; resolves once it
// says where it listens.
function start_bazgrd(folder) {
  const server = spawn(BAZGRD, ['--listen', '127.0.0.1:0', '--data', path.join(folder, 'rooms.db'),
                                '--page', path.resolve(SITE)], { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let said = '';
    const timer = setTimeout(() => reject(new Error(`bazgrd did not start: ${said}`)), 10000);
    server.on('error', reject);
    server.stderr.on('data', chunk => {
      said += chunk;
      const listening = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
      if (!listening) return;
      clearTimeout(timer);
      resolve({ server, origin: `http://127.0.0.1:${listening[1]}` });
    });
  });
}

function room_hooks() {
  window.status_row = () => window.screen_row_text(document.getElementById('screen').height / 16);
}

// A second client in the room, in a page of the server's own origin (which
// the server lets in): it joins, keeps every frame it gets, and sends frames.
function peer_hooks() {
  window.peer_join = (url, nick) => new Promise((resolve, reject) => {
    window.frames = [];
    window.peer = new WebSocket(url);
    window.peer.onopen = () => window.peer.send(JSON.stringify({ type: 0, data: { nick } }));
    window.peer.onmessage = event => {
      const frame = JSON.parse(event.data);
      window.frames.push(frame);
      if (frame.type === 0) resolve(frame);
    };
    window.peer.onerror = () => reject(new Error('the peer\'s link failed'));
  });
}

test('the page joins the room at ?join=ROOM and each side sees the other\'s drawing', async () => {
  const folder = await mkdtemp(path.join(tmpdir(), 'bazgr-room-'));
  const { server, origin } = await start_bazgrd(folder);
  const browser = await open_browser(SITE);
  let stopped = false;
  try {
    const page = await new_page(browser, room_hooks);
    await page.goto(`${origin}/?join=test&nick=ala`);
    await until(page, () => window.running() && window.bazgr.running === 2 && window.status_row().includes('w pokoju: 1 '),
                'the art editor joined alone');

    const other = await new_page(browser, peer_hooks);
    await other.goto(`${origin}/favicon.svg`);
    const welcome = await other.evaluate(url => window.peer_join(url, 'ola'), `${origin.replace('http', 'ws')}/test`);
    assert.ok(welcome.data, 'the welcome has its data');
    await until(page, () => window.status_row().includes('w pokoju: 2 '), 'the other one counted');

    // Typed on the page: the other client gets the cell.
    await page.focus('#screen');
    await press(page, 'X');
    await until(other, () => window.frames.some(frame => frame.type === 9 && frame.data.x === 0 && frame.data.y === 0 &&
                                                frame.data.block.code === 'X'.charCodeAt(0)), 'the typed X in the room');

    // Drawn by the other client: the page shows it, and its own X is kept.
    await other.evaluate((code, fg) => window.peer.send(JSON.stringify(
      { type: 9, data: { x: 5, y: 2, block: { code, fg, bg: 0 } } })), FULL_BLOCK, LIGHT_RED);
    await until(page, code => window.cell(6, 3).code === code && (window.cell(6, 3).attr & 15) === 12,
                'the other one\'s block on the page', FULL_BLOCK);
    assert.equal(await page.evaluate(() => window.cell(1, 1).code), 'X'.charCodeAt(0));
    assert.deepEqual(page.errors, []);

    // The server gone: the page says it is linking again.
    server.kill('SIGTERM');
    stopped = true;
    await until(page, () => window.status_row().includes('ponowne'), 'the reconnecting said');
  } finally {
    await browser.close();
    if (!stopped) server.kill('SIGTERM');
    await rm(folder, { recursive: true, force: true });
  }
});
