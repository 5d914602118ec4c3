// The page in Debian's chromium, headless: it loads and draws the menu as the native build does, a
// touch starts the game on a phone-sized screen, a purchase survives a reload, a second visit
// starts offline, and the download and the frame rate are reported. Screenshots go to
// $SP_WEB_SHOTS (default build-web/test-shots/).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  buildDir, dump, launchBrowser, nodeClasses, pagePoint, repoRoot, runNative, siteDir, startServer, waitForFrames,
} from './page_driver.mjs';

const shots = process.env.SP_WEB_SHOTS || path.join(buildDir, 'test-shots');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'sp-web-test-'));
const downloads = path.join(scratch, 'downloads.log');
const kDownloadBudget = 12 * 1000 * 1000;  // bytes a first visit may fetch, offline copy included
// Chinese browsers: the game's first language follows the browser's, and the native pictures are Chinese.
const desktop = { viewport: { width: 800, height: 480 }, deviceScaleFactor: 1, locale: 'zh-CN' };
// A phone on its side: a 19.5:9 screen at three device pixels per CSS pixel.
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                locale: 'zh-CN' };
// Design points of the buttons used here (origin bottom-left).
const kStartGame = { x: 400, y: 95 };  // "开始游戏" on the menu
const kBuyDarts = { x: 317, y: 280 };  // the shop's buy button
const kShopStart = { x: 690, y: 80 };  // the shop's start button, which closes it
const kLevel1Hero = { x: 258, y: 145 };  // the ninja at the start of level 1: a tap on her starts the clock
const kSettingsButton = { x: 56, y: 37 };  // the menu's settings button, once its bar has rolled out
const kChinesePlaque = { x: 330, y: 378 };  // the settings pop-up's languages
const kEnglishPlaque = { x: 470, y: 378 };
// The menu's exit question, in each language.
const kExitQuestion = { zh: '是否确定退出?', en: 'Quit the game?' };

let server;
let browser;

before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  server = await startServer(downloads);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function openPage(contextOptions, query = '') {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  page.on('pageerror', (error) => console.log('page error:', error.message));
  await page.goto(server.url + query);
  return { context, page };
}

async function storeKeys(page) {
  return (await dump(page)).store.keys;
}

async function waitForClass(page, name, timeout = 15000) {
  await waitForFrames(page, 1, timeout);
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (nodeClasses(await dump(page)).has(name)) return;
    await page.waitForTimeout(100);
  }
  assert.fail(`no ${name} on the screen within ${timeout} ms`);
}

async function tapDesign(page, point) {
  const at = await pagePoint(page, point.x, point.y);
  await page.mouse.click(at.x, at.y);
}

// Taps POINT until a node of class NAME is on the screen (the menu's bar rolls out in real time).
async function tapUntilShown(page, point, name) {
  for (let attempt = 0; attempt < 20; ++attempt) {
    await tapDesign(page, point);
    await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 20);
    if (nodeClasses(await dump(page)).has(name)) return;
  }
  assert.fail(`no ${name} after tapping ${point.x}, ${point.y}`);
}

// The texts of the menu's exit question, asked with the back key (they show once its scroll is open).
async function exitQuestion(page, timeout = 15000) {
  await page.goBack();
  const deadline = Date.now() + timeout;
  for (;;) {
    const texts = [];
    const walk = (node, inQuestion) => {
      const here = inQuestion || node.class === 'TuichuK';
      if (here && typeof node.text === 'string') texts.push(node.text);
      for (const child of node.children || []) walk(child, here);
    };
    walk((await dump(page)).nodes, false);
    if (texts.length > 0 || Date.now() > deadline) return texts;
    await page.waitForTimeout(100);
  }
}

function compareShots(a, b) {
  const [share, spread] = execFileSync('/usr/bin/python3', [path.join(repoRoot, 'web/tests/compare_shots.py'), a, b],
                                       { encoding: 'utf8' }).trim().split(' ').map(Number);
  return { share, spread };
}

describe('the page in a browser', () => {
  // A first visit in either language: the common files and that language's pack only, within budget,
  // and the game in that language (its menu as the native program draws it in that language).
  const firstVisits = [
    { language: 'Chinese', context: desktop, pack: 'zh', other: 'en', native: [], shot: 'menu-desktop.png' },
    { language: 'English', context: { ...desktop, locale: 'en-US' }, pack: 'en', other: 'zh', native: ['--lang', 'en'],
      shot: 'menu-desktop-en.png' },
  ];
  for (const visit of firstVisits) {
    test(`the first visit in ${visit.language} downloads the page within budget and draws the menu as the ` +
         'native build does', async () => {
      fs.rmSync(downloads, { force: true });
      const { context, page } = await openPage(visit.context);
      await waitForClass(page, 'Menu');
      assert.equal(await page.locator('#fullscreen').isVisible(), false, 'no fullscreen button with a mouse');
      const menuAt = await page.evaluate(() => performance.now());
      console.log(`${visit.language}: first frame ${Math.round(await page.evaluate(() => window.spFirstFrameTime))} ms, ` +
                  `menu on screen by ${Math.round(menuAt)} ms after opening`);
      // The offline copy is part of the first visit's download.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await waitForFrames(page, 240);
      const web = path.join(shots, visit.shot);
      await page.locator('#canvas').screenshot({ path: web });
      const native = path.join(scratch, 'native-' + visit.shot);
      runNative(['--headless', ...visit.native, '--frames', '240', '--screenshot', native]);
      const { share, spread } = compareShots(web, native);
      console.log(`${visit.language} menu: ${(share * 100).toFixed(2)}% of pixels differ clearly from the native frame`);
      assert.ok(spread > 20, `the menu is not blank (brightness spread ${spread})`);
      // Only the drifting petals (random) and the frame's real timing may differ.
      assert.ok(share < 0.03, `menu differs from the native frame in ${share * 100}% of its pixels`);
      assert.deepEqual(await exitQuestion(page), [kExitQuestion[visit.pack]]);

      const lines = fs.readFileSync(downloads, 'utf8').trim().split('\n');
      const total = lines.reduce((sum, line) => sum + Number(line.split(' ').pop()), 0);
      console.log(`${visit.language} first visit: ${total} bytes in ${lines.length} file bodies`);
      assert.ok(total <= kDownloadBudget, `the first visit fetched ${total} bytes`);
      const fetched = lines.map((line) => line.split(' ')[0]);
      for (const file of [`silentpetal-${visit.pack}.data`, `resources-${visit.pack}.js`, 'silentpetal.data']) {
        assert.ok(fetched.includes('/' + file), `${file} fetched`);
      }
      for (const file of [`silentpetal-${visit.other}.data`, `resources-${visit.other}.js`]) {
        assert.ok(!fetched.includes('/' + file), `${file} not fetched`);
      }
      await context.close();
    });
  }

  test('choosing the other language in the settings reloads the page into that language\'s pictures', async () => {
    const { context, page } = await openPage(desktop);
    await waitForClass(page, 'Menu');
    await waitForFrames(page, 2);
    await page.evaluate(() => navigator.serviceWorker.ready);
    for (const step of [{ plaque: kEnglishPlaque, pack: 'en', other: 'zh' },
                        { plaque: kChinesePlaque, pack: 'zh', other: 'en' }]) {
      await tapUntilShown(page, kSettingsButton, 'XSetLayer');
      await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 60);  // the scroll unrolls
      const reloaded = page.waitForEvent('load');
      await tapDesign(page, step.plaque);
      await reloaded;
      await waitForClass(page, 'Menu');
      assert.equal(await page.evaluate(() => Module.spPack), step.pack, 'the page fetched the chosen pack');
      assert.equal((await storeKeys(page)).LANGUAGE, step.pack, 'the choice was saved before the reload');
      const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
      assert.ok(fetched.some((name) => name.endsWith(`/silentpetal-${step.pack}.data`)));
      assert.ok(!fetched.some((name) => name.endsWith(`/silentpetal-${step.other}.data`)));
      await waitForFrames(page, 240);
      assert.deepEqual(await exitQuestion(page), [kExitQuestion[step.pack]]);
      await page.keyboard.press('Escape');  // nothing answers but the question's buttons; a fresh page follows
      await page.reload();
      await waitForClass(page, 'Menu');
      assert.equal(await page.evaluate(() => Module.spPack), step.pack, 'the page keeps the language');
    }
    await context.close();
  });

  test('a stored choice the page did not expect reloads it once into that language, and never more', async () => {
    // The save says Chinese, the browser English: one reload fetches the Chinese pack. Where the
    // page cannot keep the choice, the second load gives up instead of reloading again.
    const cases = [
      { name: 'the page keeps the choice', broken: false, loads: 2, pack: 'zh' },
      { name: 'the page cannot keep it', broken: true, loads: 2, pack: 'en' },
    ];
    for (const c of cases) {
      const context = await browser.newContext({ ...desktop, locale: 'en-US' });
      if (c.broken) {
        await context.addInitScript(() => Object.defineProperty(window, 'localStorage', {
          get() { throw new Error('refused'); },
        }));
      }
      const page = await context.newPage();
      let loads = 0;
      page.on('load', () => ++loads);
      await page.goto(server.url + '?set=LANGUAGE%3Dzh');
      const deadline = Date.now() + 30000;
      while (loads < c.loads && Date.now() < deadline) await page.waitForTimeout(50);
      await waitForFrames(page, 120);
      assert.equal(loads, c.loads, c.name);
      assert.equal(await page.evaluate(() => Module.spPack), c.pack, c.name);
      assert.equal((await storeKeys(page)).LANGUAGE, 'zh', c.name);
      await waitForClass(page, 'Menu');
      await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 120);
      assert.deepEqual(await exitQuestion(page), [kExitQuestion.zh], c.name);
      await context.close();
    }
  });

  test('a touch on the start button of a phone-sized screen reaches the comic', async () => {
    const { context, page } = await openPage(phone);
    await waitForClass(page, 'Menu');
    await waitForFrames(page, 300);
    const canvas = await page.locator('#canvas').boundingBox();
    // Letter-boxed at 800 x 480 within 844 x 390, drawn at the screen's density.
    assert.equal(Math.round(canvas.height), 390);
    assert.equal(Math.round(canvas.width), 650);
    assert.deepEqual((await dump(page)).frameSize, [1950, 1170]);
    assert.equal(await page.locator('#fullscreen').isVisible(), true, 'a fullscreen button on a touch screen');
    await page.screenshot({ path: path.join(shots, 'menu-phone.png') });

    // Two fingers landing together are touches 1 and 2 in one event (away from any button).
    const cdp = await context.newCDPSession(page);
    const a = await pagePoint(page, 150, 300);
    const b = await pagePoint(page, 650, 300);
    const fingers = [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 2);
    const pair = (await dump(page)).input.find((input) => input.source === 'finger' && input.event === 'began');
    // Within a CSS pixel (1.2 design points here) of where the fingers went down.
    assert.deepEqual(pair.touches.map((t) => t.id), [1, 2]);
    pair.touches.forEach((t, i) => {
      assert.ok(Math.abs(t.x - [150, 650][i]) < 2 && Math.abs(t.y - 300) < 2, `finger ${t.id} at ${t.x}, ${t.y}`);
    });

    // Both fingers may lift in one frame or in two: wait until the game has seen both go, and
    // look at the tap's own input only.
    const lifted = (inputs) => new Set(inputs.filter((input) => input.source === 'finger' && input.event === 'ended')
                                             .flatMap((input) => input.touches.map((t) => t.id)));
    for (let tries = 0; lifted((await dump(page)).input).size < 2; ++tries) {
      assert.ok(tries < 100, 'both fingers lift');
      await page.waitForTimeout(50);
    }
    const before = (await dump(page)).input.length;
    const at = await pagePoint(page, kStartGame.x, kStartGame.y);
    await page.touchscreen.tap(at.x, at.y);
    await waitForClass(page, 'CGLayer');
    // Sound is allowed once the player has touched the page.
    assert.equal(await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state),
                 'running');
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(shots, 'comic-phone.png') });
    const taps = (await dump(page)).input.slice(before)
      .filter((input) => input.source === 'finger' && input.touches.length === 1);
    assert.deepEqual(taps.map((input) => input.event), ['began', 'ended'], 'the tap came as one finger');
    await context.close();
  });

  test('a purchase in the shop is still there after a reload', async () => {
    const setup = '?level=1&set=NEILI%3D5000&set=ISFIRST%3Dfalse&set=ISFIRSTBEGIN%3Dfalse';
    const { context, page } = await openPage(desktop, setup);
    await waitForClass(page, 'ShopLayer');
    await waitForFrames(page, 300);
    for (const button of [kBuyDarts, kShopStart]) {
      const at = await pagePoint(page, button.x, button.y);
      await page.mouse.click(at.x, at.y);
      await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 10);
    }
    await page.waitForFunction(() => Module.spStoreIdle());
    assert.equal((await storeKeys(page)).NEILI, '2500');
    await page.goto(server.url + '?level=1');
    await waitForFrames(page, 5);
    const keys = await storeKeys(page);
    assert.equal(keys.NEILI, '2500', 'the price stays paid');
    assert.equal(keys.FEIBNUM, '7', 'the darts stay bought');
    await context.close();
  });

  test('the page\'s own events reach the game: the back button is the back key, a hidden page the background',
       async () => {
    const { context, page } = await openPage(desktop);
    await waitForFrames(page, 10);
    await page.goBack();
    await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 2);
    assert.equal(new URL(page.url()).origin, new URL(server.url).origin, 'going back stays on the page');
    const hide = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    await hide(false);
    await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 2);
    const events = (await dump(page)).input.filter((input) => input.source === 'page').map((input) => input.event);
    assert.deepEqual(events, ['back', 'background', 'foreground']);
    await context.close();
  });

  test('a page served from another host ignores the address options, so a link cannot rewrite a save',
       async () => {
    const other = await launchBrowser(['--host-resolver-rules=MAP game.test 127.0.0.1']);
    try {
      const page = await (await other.newContext({ locale: 'zh-CN' })).newPage();
      const url = new URL(server.url);
      await page.goto(`http://game.test:${url.port}/?set=NEILI%3D99999&level=3`);
      await waitForFrames(page, 10);
      const state = await dump(page);
      assert.notEqual(state.store.keys.NEILI, '99999', 'the save is not rewritten from the address');
      assert.ok(state.log.some((line) => line.includes('address options are honoured only')),
                'the page says why it ignored them');
    } finally {
      await other.close();
    }
  });

  test('without IndexedDB the game runs without saving and the page says so', async () => {
    const context = await browser.newContext(desktop);
    await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const page = await context.newPage();
    await page.goto(server.url);
    await waitForFrames(page, 30);
    assert.equal((await dump(page)).store.persistent, false);
    assert.equal(await page.locator('#note').isVisible(), true);
    assert.match(await page.locator('#note').textContent(), /不会保留/);
    await context.close();
  });

  test('the page can be installed: a manifest for a fullscreen landscape app with its icons', async () => {
    const { context, page } = await openPage(desktop);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'landscape');
    assert.ok(manifest.name.length > 0);
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        return image.naturalWidth + 'x' + image.naturalHeight;
      }, icon.src);
      assert.equal(size, icon.sizes);
    }
    await context.close();
  });

  test('after one visit the page starts with the network off', async () => {
    const { context, page } = await openPage(desktop);
    await waitForFrames(page, 2);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null || caches.keys().then((k) => k.length));
    await context.setOffline(true);
    await page.reload();
    await waitForFrames(page, 30);
    const cacheNames = await page.evaluate(() => caches.keys());
    assert.equal(cacheNames.filter((name) => name.startsWith('silentpetal-')).length, 1);
    await context.close();
  });

  test('offline, a language whose pack was never fetched shows with the kept pictures until the page is online',
       async () => {
    const { context, page } = await openPage(desktop);
    await waitForClass(page, 'Menu');
    await page.evaluate(() => navigator.serviceWorker.ready);
    let loads = 0;
    page.on('load', () => ++loads);
    await context.setOffline(true);
    await tapUntilShown(page, kSettingsButton, 'XSetLayer');
    await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 60);
    const reloaded = page.waitForEvent('load');
    await tapDesign(page, kEnglishPlaque);
    await reloaded;
    await waitForClass(page, 'Menu');
    await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 240);
    assert.equal(loads, 1, 'one reload, no more');
    assert.equal(await page.evaluate(() => Module.spPack), 'zh', 'the Chinese pictures stand in');
    assert.equal((await storeKeys(page)).LANGUAGE, 'en');
    assert.deepEqual(await exitQuestion(page), [kExitQuestion.en]);
    await context.setOffline(false);
    await page.reload();
    await waitForClass(page, 'Menu');
    assert.equal(await page.evaluate(() => Module.spPack), 'en', 'online again, the English pictures come');
    await context.close();
  });

  test('a new build replaces the offline copy', async () => {
    // A copy of the site whose build name changes in between, as a rebuild with other files does.
    const copy = path.join(scratch, 'site');
    fs.cpSync(siteDir, copy, { recursive: true });
    const own = await startServer(undefined, copy);
    try {
      const context = await browser.newContext(desktop);
      const page = await context.newPage();
      await page.goto(own.url);
      await waitForFrames(page, 2);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const [before] = await page.evaluate(() => caches.keys());
      for (const file of ['sw.js', 'app.js']) {
        const text = fs.readFileSync(path.join(copy, file), 'utf8');
        fs.writeFileSync(path.join(copy, file), text.replaceAll(before, before + 'n'));
      }
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await page.waitForFunction((name) => caches.keys().then((keys) => keys.length === 1 && keys[0] === name),
                                 before + 'n', { timeout: 15000, polling: 100 });
      await page.reload();
      await waitForFrames(page, 2);
      await context.close();
    } finally {
      await own.stop();
    }
  });

  test('a level runs at the display rate (reported)', async () => {
    const { context, page } = await openPage(desktop, '?level=1&seed=7&date=2026-05-01');  // as web/tests/level1.script
    await waitForClass(page, 'ShopLayer');
    await waitForFrames(page, 300);
    const start = await pagePoint(page, kShopStart.x, kShopStart.y);
    await page.mouse.click(start.x, start.y);
    // As in the recorded run: the shop closes and the camera settles on the ninja first.
    await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 100);
    // The level's introduction pans to the boss and back; a tap ends each pan and the one after
    // them starts play. Real frame times decide when each is due, so tap until play begins.
    const hero = await pagePoint(page, kLevel1Hero.x, kLevel1Hero.y);
    let started = false;
    for (let attempt = 0; attempt < 20 && !started; ++attempt) {
      await page.mouse.click(hero.x, hero.y);
      await waitForFrames(page, (await page.evaluate(() => Module._sp_web_frames())) + 15);
      started = (await dump(page)).level.beginMove;
    }
    assert.ok(started, 'a tap on the ninja started the level');
    await page.keyboard.down('ArrowRight');
    const measured = await page.evaluate(() => new Promise((resolve) => {
      const first = Module._sp_web_frames();
      const began = performance.now();
      setTimeout(() => resolve({ frames: Module._sp_web_frames() - first, ms: performance.now() - began }), 3000);
    }));
    await page.keyboard.up('ArrowRight');
    await page.screenshot({ path: path.join(shots, 'level-desktop.png') });
    const fps = measured.frames / (measured.ms / 1000);
    console.log(`level 1: ${fps.toFixed(1)} frames per second over ${Math.round(measured.ms)} ms`);
    assert.ok(measured.frames > 0, 'the level keeps drawing');
    await context.close();
  });
});
