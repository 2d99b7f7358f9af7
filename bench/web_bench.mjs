// Figures of the web build in headless chromium (a benchmark: it prints, it never fails a build):
//   first visit     what the server sends for a first visit (fresh profile, until the module runs
//                   and the service worker keeps the site), compressed as the server sends it
//   second visit    the same for a later visit of that browser (the service worker's copy)
//   first frame     navigation to the first frame the game draws: fresh profile (median of 5),
//                   and a reload offline from the service worker's copy (median of 5)
//   kitchen, menu,  the game's own cost of a frame (events, step and draw calls), median and 99th
//   calendar        percentile, over 5 s of a played career kitchen, of the main menu and of the
//                   calendar, with the CPU slowed down 4 times (a phone's), and the interval
//                   between animation frames
//   node bench/web_bench.mjs SITE      (GRILLVANE_PUPPETEER as for the browser tests)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve} from '../platform/web/serve.mjs';
import {Game, launchBrowser, menuToCareerKitchen, serveOneOrder, sleep} from '../tests/web/page_driver.mjs';

const site = process.argv[2];
if (!site) { console.error('usage: node bench/web_bench.mjs SITE'); process.exit(2); }
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
// What the server has sent, all connections together.
let sentBefore = 0;
const open = new Set();
server.on('connection', (socket) => {
  open.add(socket);
  socket.on('close', () => { sentBefore += socket.bytesWritten; open.delete(socket); });
});
const sent = () => sentBefore + [...open].reduce((n, s) => n + s.bytesWritten, 0);

const percentile = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };
const fmt = (x) => x.toFixed(2);
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const firstFrameAt = (game) => game.waitUntil(() => game.eval(() => Module.grillvaneFirstFrameAt), 30000, 'the first frame');
const kept = (game) => game.waitUntil(() => game.eval(() => !!navigator.serviceWorker.controller),
                                      30000, 'the service worker');

async function visits() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'grillvane-bench-'));
  const browser = await launchBrowser(profile);
  try {
    const s0 = sent();
    const first = await Game.open(origin, {browser});
    await first.waitForScreen('MainScene', 20000);
    await kept(first);
    await sleep(500);
    const firstVisit = sent() - s0;
    await first.close();
    const s1 = sent();
    const second = await Game.open(origin, {browser});
    await second.waitForScreen('MainScene', 20000);
    await sleep(500);
    const secondVisit = sent() - s1;
    const offline = [];
    await second.page.setOfflineMode(true);
    for (let i = 0; i < 5; i++) {
      await second.reload();
      offline.push(await firstFrameAt(second));
    }
    await second.close();
    return {firstVisit, secondVisit, offline};
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

async function firstFrame() {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const game = await Game.open(origin);
    times.push(await firstFrameAt(game));
    await game.close();
  }
  return times;
}

// Frame costs and animation-frame intervals over `ms`, while `play` runs, the CPU slowed 4 times.
async function frames(game, ms, play) {
  await game.cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  await game.inspect('frameParts');  // drop what came before
  const frames0 = (await game.inspect('time')).frames;
  const t0 = Date.now();
  while (Date.now() - t0 < ms) await play();
  const parts = await game.inspect('frameParts');
  const costs = parts.map((p) => p[0]);
  const n = (await game.inspect('time')).frames - frames0;
  await game.cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
  // The dearest 2 % of the frames, by part: events, step, draw.
  const dear = [...parts].sort((a, b) => b[0] - a[0]).slice(0, Math.max(1, Math.ceil(parts.length * 0.02)));
  const mean = (i) => dear.reduce((t, p) => t + p[i], 0) / dear.length;
  return {costs, interval: (Date.now() - t0) / Math.max(1, n), dear: [mean(1), mean(2), mean(3)]};
}
const report = (what, f) => console.log(
  `${what} frame at 4x CPU slowdown: median ${fmt(percentile(f.costs, 0.5))} ms, 99th ${fmt(percentile(f.costs, 0.99))} ms ` +
  `over ${f.costs.length} frames (the dearest 2 %: events ${fmt(f.dear[0])}, step ${fmt(f.dear[1])}, draw ${fmt(f.dear[2])} ms); ` +
  `an animation frame every ${fmt(f.interval)} ms`);

try {
  const v = await visits();
  console.log(`first visit: ${kb(v.firstVisit)} sent (goal < 4 MB); second visit: ${kb(v.secondVisit)} sent (goal < 100 KB)`);
  console.log(`first frame offline, from the kept copy: median ${fmt(percentile(v.offline, 0.5))} ms ` +
              `(${v.offline.map((t) => t.toFixed(0)).join(', ')})`);
  const first = await firstFrame();
  console.log(`navigation to first frame, fresh profile: median ${fmt(percentile(first, 0.5))} ms ` +
              `(${first.map((t) => t.toFixed(0)).join(', ')})`);

  const game = await Game.open(origin);
  await game.waitForScreen('MainScene', 20000);
  await sleep(1500);
  report('main menu', await frames(game, 5000, () => sleep(100)));
  await menuToCareerKitchen(game);
  report('kitchen', await frames(game, 5000, async () => { await serveOneOrder(game); await sleep(1300); }));
  await game.close();

  const cal = await Game.open(origin);
  await cal.waitForScreen('MainScene', 20000);
  await cal.tapWhenIdle('btn_play.png', 1);
  await cal.waitForScreen('LavelScreen');
  await cal.tapWhenIdle('btn_career_mode.png', 1);
  await cal.waitForScreen('CalendarScene');
  await sleep(1000);
  report('calendar', await frames(cal, 5000, () => sleep(100)));
  await cal.close();
} finally {
  server.close();
}
