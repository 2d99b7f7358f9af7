// The web build in a real browser: Debian's chromium, headless, driven over the DevTools
// protocol by puppeteer-core. Each case serves the built site on 127.0.0.1 and plays it through
// the page's own input (touches, a hidden tab, a reload), reading the game through the page's
// inspect() (the scripted runner's scene dump, the store, the event log).
//
//   node browser_test.mjs SITE CASE [OUT]     CASE: load | serve | reload | hidden | links | photo | private
// Exits 0 when the case holds; otherwise prints why and exits 1. OUT (optional) gets screenshots.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve} from '../../platform/web/serve.mjs';
import {decodePng, colourCount} from './png.mjs';
import {Failure, Game, centre, check, findType, ingredientButton, kitchen, layerType, menuToCareerKitchen, playDay,
        scoreShown, serveOneOrder, setShotFolder, sleep, soundState} from './page_driver.mjs';

const [site, which, outArg] = process.argv.slice(2);
if (!site || !which || !process.env.GRILLVANE_PUPPETEER) {
  console.error('usage: GRILLVANE_PUPPETEER=DIR node browser_test.mjs SITE CASE [OUT]');
  process.exit(2);
}
const out = outArg || fs.mkdtempSync(path.join(os.tmpdir(), 'grillvane-web-'));
setShotFolder(out);

// --- the cases ---

const cases = {
  // The page loads without a console error and draws the splash, then the main menu.
  async load(origin) {
    const game = await Game.open(origin);
    try {
      const splash = await game.waitUntil(async () => (await game.screen()) === 'SplashScreen' || (await game.screen()) === 'MainScene'
        ? game.screen() : null, 15000, 'the first scene');
      check(splash === 'SplashScreen', `the first scene is ${splash}, not the splash`);
      await sleep(300);
      const splashShot = await game.shot('splash');
      check(colourCount(splashShot) > 8, 'the splash is not drawn (the page is nearly one colour)');
      await game.waitForScreen('MainScene', 20000);
      await game.tapWhenIdle('btn_play.png', 1);  // the menu's buttons are in and ready
      await game.waitForScreen('LavelScreen');
      const menuShot = await game.shot('menu');
      check(colourCount(menuShot) > 8, 'the menu is not drawn');
      check(!splashShot.pixels.equals(menuShot.pixels), 'the menu looks like the splash');
      const events = await game.inspect('events');
      const messages = events.filter((e) => e.kind === 'message');
      check(messages.length === 0, 'a first start with storage shows a message: ' + JSON.stringify(messages));
      game.noConsoleErrors();
    } finally { await game.close(); }
  },

  // Touches take the player from the menu to a served order in a career kitchen; the sound,
  // which the browser holds until the player's first touch, plays from then on.
  async serve(origin) {
    const game = await Game.open(origin);
    try {
      await menuToCareerKitchen(game);
      const sound = await game.eval(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
      check(sound === 'running', `after the player's taps the sound is ${sound}`);
      const before = scoreShown(kitchen(await game.inspect('scene')));
      await serveOneOrder(game);
      await game.waitUntil(async () => {
        const k = kitchen(await game.inspect('scene'));
        return k && scoreShown(k) > before;
      }, 5000, 'the score to rise after the serve');
      await game.shot('served');
      game.noConsoleErrors();
    } finally { await game.close(); }
  },

  // A won day stays won across a reload: the stored career is read back from the browser's storage.
  async reload(origin) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'grillvane-profile-'));
    const game = await Game.open(origin, {profile});
    try {
      await menuToCareerKitchen(game);
      const startDay = (await game.inspect('store')).WhichDay;
      const day = await playDay(game);
      check(day.next === 'GameOverScene', `the day ended on ${day.next}`);
      await sleep(1500);  // the results, stored as they show
      const won = await game.inspect('store');
      check(won.WhichDay > startDay, `the day was not won (WhichDay ${startDay} -> ${won.WhichDay}, score ${day.score})`);
      // Wait for the write to the browser's storage that follows the store's commit.
      await game.waitUntil(() => game.eval(() => Module.grillvaneSync && !Module.grillvaneSync.running &&
                                                        Module.grillvaneSync.count > 0), 10000, 'the storage sync');
      await game.reload();
      await game.waitForScreen('MainScene', 20000);
      const after = await game.inspect('store');
      for (const key of ['WhichDay', 'WhichMonth', 'WhichDate', 'TimerModeCount', 'IasAppLoadeFirstTime'])
        check(JSON.stringify(after[key]) === JSON.stringify(won[key]), `${key} is ${after[key]} after the reload, ${won[key]} before`);
      const reached = Object.keys(won).filter((k) => k.startsWith('DateFill_') && won[k] === true);
      for (const k of reached) check(after[k] === true, `${k} is lost in the reload`);
      const events = await game.inspect('events');
      check(!events.some((e) => e.kind === 'message'), 'the reload shows a message');
      game.noConsoleErrors();
    } finally {
      await game.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  },

  // A hidden page is the app in the background: the kitchen's time stands still, and shown
  // again the kitchen is on its pause overlay.
  async hidden(origin) {
    const game = await Game.open(origin);
    try {
      await menuToCareerKitchen(game);
      await sleep(1000);
      check(await soundState(game) === 'running', 'the kitchen is silent before the page is hidden');
      const other = await game.browser.newPage();
      await other.bringToFront();
      await game.waitUntil(() => game.eval(() => document.hidden), 5000, 'the page to be hidden');
      const hiddenAt = await game.inspect('time');
      await sleep(1500);
      const stillHidden = await game.inspect('time');
      check(stillHidden.time === hiddenAt.time, `the game ran on while hidden (${hiddenAt.time} -> ${stillHidden.time})`);
      check(await soundState(game) !== 'running', 'the sound plays on while the page is hidden');
      await game.page.bringToFront();
      await game.waitUntil(() => game.eval(() => !document.hidden), 5000, 'the page to be shown');
      await sleep(500);
      const scene = await game.inspect('scene');
      check(kitchen(scene), `shown again, the screen is ${layerType(scene)}`);
      check(findType(scene, 'PauseScene'), 'shown again, the kitchen is not on its pause overlay');
      check(await soundState(game) === 'running', `shown again, the sound is ${await soundState(game)}`);
      const t1 = await game.inspect('time');
      await sleep(500);
      check((await game.inspect('time')).frames > t1.frames, 'the page draws no frames once shown');
      game.noConsoleErrors();
    } finally { await game.close(); }
  },

  // A store link of the main menu, clicked with the mouse, opens the store's web page in a new tab.
  async links(origin) {
    const game = await Game.open(origin);
    try {
      await game.waitForScreen('MainScene', 20000);
      const before = game.browser.targets().length;
      await game.tapWhenIdle('btn_rate.png', 1, {mouse: true});
      const store = (t) => t.url().startsWith('https://play.google.com/store/apps/details?id=');
      await game.waitUntil(async () => game.browser.targets().some(store), 10000,
                           'a tab with the store page (tabs: ' + game.browser.targets().map((t) => t.url()).join(', ') + ')');
      check(game.browser.targets().length > before, 'no new tab');
      check(await game.screen() === 'MainScene', 'the game left its menu');
      game.noConsoleErrors();
    } finally { await game.close(); }
  },

  // The creator's saved photo arrives as a download of a valid PNG, and the notice names it;
  // with no share sheet, a shared photo comes as a download as well.
  async photo(origin) {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'grillvane-downloads-'));
    const game = await Game.open(origin);
    try {
      const cdp = await game.browser.target().createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
      const began = [];  // the names of the downloads the page started
      cdp.on('Browser.downloadWillBegin', (e) => began.push(e.suggestedFilename));
      await game.waitForScreen('MainScene', 20000);
      await game.tapWhenIdle('btn_play.png', 1);
      await game.waitForScreen('LavelScreen');
      await game.tapWhenIdle('btn_burger_maker.png', 1);
      await game.waitForScreen('BurgerCreatorModeScene');
      let layer = (await game.inspect('scene')).children[0];
      for (const i of [1, 5, 6, 12, 17]) {
        const b = ingredientButton(layer, i);
        check(b, `no creator button ${i}`);
        await game.tap(centre(b));
        await sleep(450);
      }
      await game.tapWhenIdle('game_btn_save.png', 0);
      const file = await game.waitUntil(() => {
        const names = fs.readdirSync(downloads).filter((n) => /^Grillvane-\d{8}-\d{6}\.png$/.test(n));
        return names.length ? path.join(downloads, names[0]) : null;
      }, 15000, 'the download');
      await sleep(300);
      const png = decodePng(fs.readFileSync(file));
      check(png.width > 0 && png.height > 0, 'the picture is empty');
      check(colourCount(png) > 8, 'the picture shows nothing');
      const name = path.basename(file);
      const message = await game.waitUntil(async () => (await game.inspect('events')).find((e) => e.kind === 'message'),
                                           5000, 'the notice');
      check(JSON.stringify(message).includes(name), 'the notice does not name the download: ' + JSON.stringify(message));
      // Sharing: the browser's share sheet where it has one; this one has none for files, so
      // the picture comes as a download too.
      const canShare = await game.eval(() => !!(navigator.canShare && navigator.share));
      if (!canShare) {
        await game.tapWhenIdle('game_btn_photo.png', 0);
        await game.waitUntil(() => began.length >= 2, 15000, 'the shared picture as a download');
        check(/^Grillvane-\d{8}-\d{6}\.png$/.test(began[1]), 'the shared picture comes as ' + began[1]);
      }
      game.noConsoleErrors();
    } finally {
      await game.close();
      fs.rmSync(downloads, {recursive: true, force: true});
    }
  },

  // A browser that refuses storage: the game runs in memory and says so once.
  async private(origin) {
    const game = await Game.open(origin, {beforeLoad: () => {
      Object.defineProperty(window, 'indexedDB', {get() { throw new DOMException('no storage in this window', 'SecurityError'); }});
    }});
    try {
      await game.waitForScreen('MainScene', 20000);
      await game.tapWhenIdle('btn_play.png', 1);
      await game.waitForScreen('LavelScreen');
      const messages = (await game.inspect('events')).filter((e) => e.kind === 'message');
      check(messages.length === 1, 'expected one message, got ' + JSON.stringify(messages));
      check(/kept only until the page is closed/.test(messages[0].text), 'the message does not say progress is not kept: ' + messages[0].text);
      check((await game.inspect('store')).IasAppLoadeFirstTime === true, 'the first run was not stored in memory');
      game.noConsoleErrors();
    } finally { await game.close(); }
  },
};

const run = cases[which];
if (!run) { console.error(`no case ${which}; cases: ${Object.keys(cases).join(', ')}`); process.exit(2); }
check(fs.existsSync(path.join(site, 'index.html')), `no site at ${site}`);
const server = await serve(site, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
let code = 0;
try {
  await run(origin);
  console.log(`${which}: ok (screenshots in ${out})`);
} catch (e) {
  console.error(`${which}: FAILED: ${e instanceof Failure ? e.message : e.stack || e}`);
  if (Game.last) console.error('the page\'s console:\n  ' + Game.last.console.slice(-40).join('\n  '));
  code = 1;
} finally {
  server.close();
}
process.exit(code);
