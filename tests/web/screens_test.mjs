// The page on every window: at four sizes, each at device pixel ratios 1 and
// 2 (the second a change of the ratio alone, with no resize), the screen whole
// inside the window, in whole device pixels per VGA pixel and no larger
// whole number of them fitting, nothing of the page over anything else, and
// a screenshot showing the canvas's pixels exactly there; the key row asked
// for on a desktop, and beside the screen on a phone held sideways; an idle
// page draws no frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open_browser } from './browser.mjs';
import { SITE, START_PROMPT, new_drawing, new_page, pause, press, screen_shows, until } from './page_helpers.mjs';

const WINDOWS = [
  { width: 1920, height: 1080, layout: 'beside' },
  { width: 1280, height: 720, layout: 'beside' },
  { width: 800, height: 600, layout: 'under' },
  { width: 390, height: 844, layout: 'under' },
];
const PAGE_PADDING = 12;

function count_resizes() {
  window.resizes = 0;
  window.addEventListener('resize', () => ++window.resizes);
}

// Where the page's parts are, in CSS pixels, and what the screen is drawn at.
function geometry(page) {
  return page.evaluate(() => {
    const box = id => {
      const shown = document.getElementById(id);
      if (shown.getClientRects().length === 0) return null;
      const { x, y, width, height } = shown.getBoundingClientRect();
      return { id, x, y, width, height, right: x + width, bottom: y + height };
    };
    return {
      ratio: window.devicePixelRatio, inner: [window.innerWidth, window.innerHeight],
      layout: document.body.dataset.layout, scale: window.bazgr.scale, resizes: window.resizes,
      cursor: window.cursor(), parts: ['screen', 'status', 'key-row', 'panel', 'help'].map(box).filter(Boolean),
    };
  });
}

const overlap = (a, b) => Math.max(0, Math.min(a.right, b.right) - Math.max(a.x, b.x)) *
                          Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.y, b.y));

// The screenshot against the canvas: every device pixel of the screen's box
// is its VGA pixel, each VGA pixel scale by scale device pixels; the cursor's
// cell, which may blink between the two, is left out. Returns the pixels
// that differ.
async function screenshot_differences(page, screen, scale) {
  const shot = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (shot, screen, scale) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${shot}`)).blob());
    const drawing = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    drawing.drawImage(bitmap, 0, 0);
    const ratio = window.devicePixelRatio;
    const left = Math.round(screen.x * ratio), top = Math.round(screen.y * ratio);
    const taken = drawing.getImageData(left, top, 640 * scale, 400 * scale).data;
    const canvas = document.getElementById('screen');
    const drawn = canvas.getContext('2d').getImageData(0, 0, 640, 400).data;
    const [column, row] = window.cursor();
    let differing = 0;
    for (let y = 0; y < 400 * scale; ++y) {
      for (let x = 0; x < 640 * scale; ++x) {
        const vga_x = Math.floor(x / scale), vga_y = Math.floor(y / scale);
        if (Math.floor(vga_x / 8) === column - 1 && Math.floor(vga_y / 16) === row - 1) continue;
        const at = 4 * (y * 640 * scale + x), from = 4 * (vga_y * 640 + vga_x);
        if (taken[at] !== drawn[from] || taken[at + 1] !== drawn[from + 1] || taken[at + 2] !== drawn[from + 2]) ++differing;
      }
    }
    return differing;
  }, shot, screen, scale);
}

test('the screen is whole and as large as whole device pixels allow in every window', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser, count_resizes);
    await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
    await page.goto(browser.url);
    await screen_shows(page, ...START_PROMPT);
    for (const window_size of WINDOWS) {
      for (const ratio of [1, 2]) {
        const { width, height } = window_size;
        const resizes_before = (await geometry(page)).resizes;
        await page.setViewport({ width, height, deviceScaleFactor: ratio });
        // Headless chromium takes a new ratio on the next frame it draws, as
        // a window moved to another monitor is drawn again.
        await page.screenshot();
        await until(page, (w, h, r) => window.innerWidth === w && window.innerHeight === h &&
                    window.devicePixelRatio === r && (window.bazgr.scale === 0 ||
                    document.getElementById('screen').getBoundingClientRect().width * r === 640 * window.bazgr.scale),
                    `the page fitted to ${width} x ${height} at ${ratio}`, width, height, ratio);
        const where = `${width} x ${height} at ratio ${ratio}`;
        const seen = await geometry(page);
        const [screen, status] = seen.parts;
        if (ratio === 2) assert.equal(seen.resizes, resizes_before, `${where}: the ratio alone changed`);
        assert.equal(seen.layout, window_size.layout, `${where}: the panel's place`);

        // Whole, inside the window.
        assert.ok(screen.x >= 0 && screen.y >= 0 && screen.right <= width && screen.bottom <= height,
                  `${where}: the screen inside the window: ${JSON.stringify(screen)}`);
        // Nothing over anything else.
        for (const [i, a] of seen.parts.entries())
          for (const b of seen.parts.slice(i + 1))
            assert.equal(overlap(a, b), 0, `${where}: ${a.id} and ${b.id} overlap: ${JSON.stringify([a, b])}`);
        const panel = seen.parts.find(part => part.id === 'panel');
        if (seen.layout === 'beside') assert.ok(panel.x >= screen.right, `${where}: the panel beside`);
        else assert.ok(panel.y >= screen.bottom, `${where}: the panel under`);

        // The room it may take: the window's width, and its height above the status line.
        const room_width = width - 2 * PAGE_PADDING;
        const room_height = height - screen.y - (status.bottom - screen.bottom) - PAGE_PADDING;
        if (seen.scale === 0) {
          assert.ok(640 > room_width * ratio || 400 > room_height * ratio, `${where}: a VGA pixel a device pixel would fit`);
          assert.ok(screen.width <= room_width, `${where}: the smaller screen is whole`);
          continue;
        }
        assert.equal(screen.width * ratio, 640 * seen.scale, `${where}: whole device pixels across`);
        assert.equal(screen.height * ratio, 400 * seen.scale, `${where}: whole device pixels down`);
        assert.ok(Number.isInteger(Math.round(screen.x * ratio * 1000) / 1000), `${where}: on a device pixel's edge`);
        assert.ok(640 * (seen.scale + 1) > room_width * ratio || 400 * (seen.scale + 1) > room_height * ratio,
                  `${where}: ${seen.scale + 1} device pixels a VGA pixel would fit too`);
        assert.equal(await screenshot_differences(page, screen, seen.scale), 0,
                     `${where}: the screenshot shows the canvas's pixels in the screen's place`);
      }
    }

    // The key row on request, where no touch screen shows it: under the
    // screen, the screen still whole and over nothing; remembered.
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    assert.equal(await page.evaluate(() => window.visible('key-row')), false);
    await page.click('#toggle-key-row');
    for (const when of ['asked for', 'after a reload']) {
      const seen = await geometry(page);
      const [screen, status, key_row] = seen.parts;
      assert.equal(key_row.id, 'key-row', `${when}: the key row shown`);
      assert.ok(screen.bottom <= status.y && status.bottom <= key_row.y && key_row.bottom <= 720 && seen.scale === 1,
                `${when}: the screen, the status line and the key row in view: ${JSON.stringify(seen.parts)}`);
      for (const [i, a] of seen.parts.entries())
        for (const b of seen.parts.slice(i + 1)) assert.equal(overlap(a, b), 0, `${when}: ${a.id} and ${b.id} overlap`);
      await page.reload();
      await screen_shows(page, ...START_PROMPT);
    }

    // A phone held upright, where turning it doubles the screen: the page says so.
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3 });
    await page.screenshot();
    await until(page, () => window.bazgr.scale === 1 && window.visible('turn-hint'), 'the word on turning the phone');
    // Held sideways: the keys beside the screen, which takes the window's
    // height, twice what it had with the keys under it.
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3 });
    await page.screenshot();
    await until(page, () => document.body.dataset.layout === 'keys-beside', 'the keys beside the screen');
    assert.equal(await page.evaluate(() => window.visible('turn-hint')), false);
    const sideways = await geometry(page);
    const [screen, status, key_row] = sideways.parts;
    assert.equal(sideways.scale, 2, `two device pixels a VGA pixel: ${JSON.stringify(sideways.parts)}`);
    assert.ok(screen.y >= 0 && screen.bottom <= status.y && status.bottom <= 390 && key_row.x >= screen.right &&
              key_row.right <= 844 && key_row.bottom <= 390, `the screen and the keys in view: ${JSON.stringify(sideways.parts)}`);
    for (const [i, a] of sideways.parts.entries())
      for (const b of sideways.parts.slice(i + 1)) assert.equal(overlap(a, b), 0, `sideways: ${a.id} and ${b.id} overlap`);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('an idle page draws nothing: the cursor and the audio rest after a while, and a key wakes them', async () => {
  const browser = await open_browser(SITE);
  try {
    const page = await new_page(browser);
    await page.goto(browser.url);
    // The cursor on a painted cell, where its underline shows.
    await new_drawing(page);
    await press(page, 'ArrowRight');
    await until(page, () => window.cell(29, 4).attr === 15, 'the painted cell');
    const drawing = () => page.evaluate(() => [window.bazgr.frames_drawn, window.animation_frames]);

    // Just after a key the cursor blinks, and each of its turns is drawn.
    const [blinking_from] = await drawing();
    await pause(1000);
    const [blinking_to] = await drawing();
    assert.ok(blinking_to - blinking_from >= 7, `the cursor blinked: ${blinking_to - blinking_from} frames in a second`);

    await until(page, () => window.bazgr.cursor_resting(), 'the cursor at rest');
    assert.ok(await page.evaluate(() => window.bazgr.audio_resting()), 'the silent audio at rest too');
    const before = await drawing();
    await pause(2000);
    assert.deepEqual(await drawing(), before, 'no frame drawn and none asked for in 2 s');
    // The cursor stays lit while it rests: its underline one colour, not black.
    const underline = await page.evaluate(() => {
      const [column, row] = window.cursor();
      const lines = document.getElementById('screen').getContext('2d')
        .getImageData((column - 1) * 8, (row - 1) * 16 + 13, 8, 2).data;
      return [...new Set(Array.from({ length: 16 }, (_, i) => lines.slice(4 * i, 4 * i + 3).join()))];
    });
    assert.equal(underline.length, 1, `the underline is one colour: ${underline}`);
    assert.notEqual(underline[0], '0,0,0', 'the resting cursor is shown');
    // A key wakes it.
    await press(page, 'w');
    await pause(500);
    const [woken] = await drawing();
    assert.ok(woken > before[0], 'the cursor blinks again after a key');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
