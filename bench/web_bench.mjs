// Figures of the web build in headless chromium (a benchmark: it prints, it never fails a build):
//   first frame     navigation to the first frame the game draws, fresh profile each time (median of 5)
//   kitchen         the cost of a frame (events, step and draw calls) over 5 s of a played
//                   career kitchen, and the interval between animation frames
//   calendar        the same over 5 s of the calendar
//   node bench/web_bench.mjs SITE      (GRILLVANE_PUPPETEER as for the browser tests)
import {serve} from '../platform/web/serve.mjs';
import {Game, menuToCareerKitchen, serveOneOrder, sleep} from '../tests/web/page_driver.mjs';

const site = process.argv[2];
if (!site) { console.error('usage: node bench/web_bench.mjs SITE'); process.exit(2); }
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;

const percentile = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };
const fmt = (x) => x.toFixed(2);

async function firstFrame() {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const game = await Game.open(origin);
    times.push(await game.waitUntil(() => game.eval(() => Module.grillvaneFirstFrameAt), 30000, 'the first frame'));
    await game.close();
  }
  return times;
}

// Frame costs and animation-frame intervals over `ms`, while `play` runs.
async function frames(game, ms, play) {
  await game.inspect('frameCosts');  // drop what came before
  const frames0 = (await game.inspect('time')).frames;
  const t0 = Date.now();
  while (Date.now() - t0 < ms) await play();
  const costs = await game.inspect('frameCosts');
  const n = (await game.inspect('time')).frames - frames0;
  return {costs, interval: (Date.now() - t0) / Math.max(1, n)};
}

try {
  const first = await firstFrame();
  console.log(`navigation to first frame: median ${first.length ? fmt(percentile(first, 0.5)) : '-'} ms ` +
              `(${first.map((t) => t.toFixed(0)).join(', ')})`);

  const game = await Game.open(origin);
  await menuToCareerKitchen(game);
  const kitchen = await frames(game, 5000, async () => { await serveOneOrder(game); await sleep(1300); });
  console.log(`kitchen frame: median ${fmt(percentile(kitchen.costs, 0.5))} ms, 99th ${fmt(percentile(kitchen.costs, 0.99))} ms ` +
              `over ${kitchen.costs.length} frames; an animation frame every ${fmt(kitchen.interval)} ms`);
  await game.close();

  const cal = await Game.open(origin);
  await cal.waitForScreen('MainScene', 20000);
  await cal.tapWhenIdle('btn_play.png', 1);
  await cal.waitForScreen('LavelScreen');
  await cal.tapWhenIdle('btn_career_mode.png', 1);
  await cal.waitForScreen('CalendarScene');
  await sleep(1000);
  const calendar = await frames(cal, 5000, () => sleep(100));
  console.log(`calendar frame: median ${fmt(percentile(calendar.costs, 0.5))} ms, 99th ${fmt(percentile(calendar.costs, 0.99))} ms ` +
              `over ${calendar.costs.length} frames; an animation frame every ${fmt(calendar.interval)} ms`);
  await cal.close();
} finally {
  server.close();
}
