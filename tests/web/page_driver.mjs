// Drives the game's web page in Debian's chromium (headless) through puppeteer-core: the page's
// own input (touches on the canvas, sent as a phone's screen sends them), and the game read
// through the page's inspect() (the scripted runner's scene dump, the store, the event log).
// Shared by the browser tests and the web benchmark.
//
// Every read of the page goes through the DevTools protocol's Runtime.evaluate without a user
// gesture: puppeteer's page.evaluate runs with one granted, and a page read that way counts as
// touched (its sound may start, a full-screen request passes) where a player's would not.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {decodePng} from './png.mjs';

// puppeteer-core from the folder prepare.sh installed it into (GRILLVANE_PUPPETEER).
function loadPuppeteer() {
  const dir = process.env.GRILLVANE_PUPPETEER;
  if (!dir) throw new Error('GRILLVANE_PUPPETEER is not set (the folder tests/web/prepare.sh installs puppeteer-core into)');
  return createRequire(path.join(dir, 'node_modules') + '/')('puppeteer-core');
}

// Where shot() writes its screenshots.
let shotFolder = os.tmpdir();
export function setShotFolder(dir) { fs.mkdirSync(dir, {recursive: true}); shotFolder = dir; }

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export class Failure extends Error {}
export function check(ok, why) { if (!ok) throw new Failure(why); }

// --- the browser and the page ---

// Warnings the browser prints of its own: its software GPU's performance notes, and its notes on
// the sound (SDL's script processor, an audio context made before the player's first gesture).
const browsersOwn = /GL Driver Message|ScriptProcessorNode is deprecated|The AudioContext was not allowed to start/;

// A phone held sideways, touch only, at a phone's pixel ratio; and the same phone held upright.
export const phone = {width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true};
export const uprightPhone = {...phone, width: 412, height: 915};
// A computer's window with a mouse and a keyboard.
export const computer = {width: 1024, height: 768, hasTouch: false};

export async function launchBrowser(profile) {
  return loadPuppeteer().launch({
    executablePath: process.env.GRILLVANE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--no-first-run', '--no-default-browser-check'],
  });
}

export class Game {
  constructor(browser, page, origin, cdp) {
    this.browser = browser; this.page = page; this.origin = origin; this.cdp = cdp;
    this.consoleErrors = [];
    this.consoleWarnings = [];
    this.console = [];
    Game.last = this;
    page.on('console', (m) => {
      this.console.push(`${m.type()}: ${m.text()}`);
      if (m.type() === 'error') this.consoleErrors.push(m.text());
      if (m.type() === 'warn' && !browsersOwn.test(m.text())) this.consoleWarnings.push(m.text());
    });
    page.on('pageerror', (e) => this.consoleErrors.push('page error: ' + e.message));
  }
  // A new browser (or, with `browser`, a new tab of that one) on the game's page.
  static async open(origin, {profile, beforeLoad, beforeNavigation, browser, viewport = {width: 1024, height: 768, hasTouch: true},
                             wait = true} = {}) {
    const own = !browser;
    if (own) browser = await launchBrowser(profile);
    const page = await browser.newPage();
    await page.setViewport(viewport);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    const game = new Game(browser, page, origin, await page.createCDPSession());
    game.ownsBrowser = own;
    if (beforeNavigation) await beforeNavigation(game);
    await game.load({wait});
    return game;
  }
  async load({wait = true} = {}) {
    this.loadedAt = Date.now();
    await this.page.goto(this.origin + '/', {waitUntil: 'load'});
    if (wait) await this.waitForModule();
  }
  async waitForModule() {
    await this.waitUntil(() => this.eval(() => !!(window.Module && Module.grillvaneReady && Module._grillvane_inspect)),
                         30000, 'the module to start');
  }
  async reload() {
    await this.page.reload({waitUntil: 'load'});
    await this.waitUntil(() => this.eval(() => !!(window.Module && Module.grillvaneReady)), 30000, 'the module to start again');
  }
  // Runs `fn(...args)` in the page, as the page itself would (no user gesture), and gives its
  // value (awaited when it is a promise).
  async eval(fn, ...args) {
    const r = await this.cdp.send('Runtime.evaluate', {
      expression: `(${fn})(...${JSON.stringify(args)})`, returnByValue: true, awaitPromise: true, userGesture: false});
    if (r.exceptionDetails) throw new Error('in the page: ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }
  inspect(what) { return this.eval((w) => Module.inspect(w), what); }
  async waitUntil(probe, ms, what) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await probe();
      if (v) return v;
      if (Date.now() > end) throw new Failure(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }
  async screen() { return layerType(await this.inspect('scene')); }
  // Waits until `type` is the screen and no scene change is under way (touches wait for its end).
  async waitForScreen(type, ms = 15000) {
    await this.waitUntil(async () => (await this.screen()) === type && !(await this.inspect('time')).inTransition, ms,
                         `the screen ${type} (it shows ${await this.screen()})`);
  }
  // Design coordinates (1024 x 768, origin bottom-left) to the page's pixels over the canvas.
  async pagePoint([x, y]) {
    const r = await this.eval(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
    return [r[0] + (x / 1024) * r[2], r[1] + (1 - y / 768) * r[3]];
  }
  // A finger on the screen and off it again, as a phone's screen reports it.
  async tap(designPoint) {
    const [x, y] = await this.pagePoint(designPoint);
    await this.touchAt(x, y);
  }
  async touchAt(x, y) {
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }
  async click(designPoint) {
    const [x, y] = await this.pagePoint(designPoint);
    await this.page.mouse.click(x, y);
  }
  // Taps (or with the mouse, clicks) a control once it is on screen and its pulse (`idle`
  // actions) is all that runs on it.
  async tapWhenIdle(texture, idle, {mouse = false} = {}) {
    const node = await this.waitUntil(async () => {
      if ((await this.inspect('time')).inTransition) return null;
      const n = findTexture(await this.inspect('scene'), texture);
      return n && n.actions === idle && n.visible ? n : null;
    }, 15000, `the control ${texture}`);
    await (mouse ? this.click(centre(node)) : this.tap(centre(node)));
  }
  async shot(name) {
    const file = path.join(shotFolder, name + '.png');
    await this.page.screenshot({path: file});
    return decodePng(fs.readFileSync(file));
  }
  async close() { if (this.ownsBrowser) await this.browser.close(); else await this.page.close(); }
  // No error in the console, and no warning but the browser's own notes (its GPU emulation's, and
  // those on how SDL's sound starts).
  // `expected`: warnings the case brings about on purpose (what the game prints of trouble).
  noConsoleErrors({expected} = {}) {
    check(this.consoleErrors.length === 0, 'the console has errors:\n  ' + this.consoleErrors.join('\n  '));
    const warnings = this.consoleWarnings.filter((w) => !(expected && expected.test(w)));
    check(warnings.length === 0, 'the console has warnings:\n  ' + warnings.join('\n  '));
  }
}

// --- reading the scene dump ---

export function layerType(scene) { return scene && scene.children && scene.children.length ? scene.children[0].type : ''; }
export function* walk(node) { if (!node) return; yield node; for (const c of node.children || []) yield* walk(c); }
export function findTexture(scene, texture) { for (const n of walk(scene)) if (n.texture === texture) return n; return null; }
export function findType(scene, type) { for (const n of walk(scene)) if (n.type === type) return n; return null; }
export function centre(node) { const b = node.box; return [(b[0] + b[2]) / 2, (b[1] + b[3]) / 2]; }
export function kitchen(scene) {
  return (scene.children || []).find((c) => c.type === 'CareerModeScene' || c.type === 'TimerModeScene') || null;
}
const isSide = (i) => i >= 13 && i <= 18;
// What the order card asks for, in tap order (the burger from the bottom bun up, then the side).
export function orderCard(layer) {
  const burger = [];
  let side = 0;
  for (const n of layer.children || []) {
    if (!n.visible) continue;
    const m = /^Task_(\d+)\.png$/.exec(n.texture || '');
    if (!m) continue;
    const i = Number(m[1]);
    if (isSide(i)) side = i; else burger.push({i, y: n.y});
  }
  burger.sort((a, b) => a.y - b.y);
  const taps = burger.map((b) => b.i);
  if (side) taps.push(side);
  const arrow = (layer.children || []).some((n) => n.texture === 'game_arrow.png');
  return {taps, ready: taps.length > 0 && (burger.length === 0 || arrow)};
}
export function ingredientButton(layer, index) {
  return (layer.children || []).find((n) => n.tag === index && (n.texture || '').startsWith('game_thumb_btn_')) || null;
}
export function scoreShown(layer) {
  const l = (layer.children || []).find((n) => n.type === 'Label' && n.x === 650 && n.y === 139);
  return l ? Number(l.text) : null;
}

// --- flows a player takes ---

export async function menuToCareerKitchen(game) {
  await game.waitForScreen('MainScene', 20000);
  await game.tapWhenIdle('btn_play.png', 1);
  await game.waitForScreen('LavelScreen');
  await game.tapWhenIdle('btn_career_mode.png', 1);
  await game.waitForScreen('CalendarScene');
  await game.tapWhenIdle('career_btn_mobile_next.png', 1);
  await game.waitForScreen('CareerModeScene');
  await putAwayDayCards(game);
}

// A new player's first day opens with how to play, an unlock day with what is new: a tap puts
// each away (once the kitchen's fade is over), and the day starts.
export async function putAwayDayCards(game) {
  const end = Date.now() + 5000;
  while (Date.now() < end) {
    const s = await game.inspect('scene');
    if (findType(s, 'DayStartCard')) {
      await game.tap([512, 384]);
    } else {
      const k = kitchen(s);
      if (k && orderCard(k).ready) return;
    }
    await sleep(200);
  }
}

// Serves the order on the card; true once it is built (every item tapped).
export async function serveOneOrder(game) {
  const scene = await game.waitUntil(async () => {
    const s = await game.inspect('scene');
    const k = kitchen(s);
    return k && orderCard(k).ready ? s : null;
  }, 20000, 'an order that takes taps');
  const layer = kitchen(scene);
  for (const i of orderCard(layer).taps) {
    const b = ingredientButton(layer, i);
    check(b, `no button for ingredient ${i}`);
    await game.tap(centre(b));
    await sleep(60);
  }
}

// Plays the kitchen until it gives way; returns the last score seen.
export async function playDay(game, limitMs = 150000) {
  const end = Date.now() + limitMs;
  let score = null;
  while (Date.now() < end) {
    const s = await game.inspect('scene');
    const k = kitchen(s);
    if (!k) return {score, next: layerType(s)};
    score = scoreShown(k) ?? score;
    if (findType(s, 'DayStartCard')) {
      await game.tap([512, 384]);
      await sleep(300);
      continue;
    }
    const card = orderCard(k);
    if (card.ready && !findType(s, 'PauseScene')) {
      await serveOneOrder(game);
      await sleep(1300);  // the serve, then the next customer
    } else {
      await sleep(100);
    }
  }
  throw new Failure('the day did not end in time');
}

export const soundState = (game) => game.eval(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
export const messagesOf = async (game) => (await game.inspect('events')).filter((e) => e.kind === 'message');

