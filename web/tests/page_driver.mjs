// Shared by the browser tests: the page served on 127.0.0.1, Debian's chromium driven headless
// through playwright-core (no browser download), and reads of the game's state through the page.
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = process.env.SP_WEB_BUILD_DIR || path.join(repoRoot, 'build-web');
export const siteDir = path.join(buildDir, 'site');
export const nativeHost = process.env.SP_NATIVE_HOST || path.join(repoRoot, 'build', 'silentpetal');

export const kDesign = { width: 800, height: 480 };

// The static server of scripts/web, on a free port; resolves to { url, stop }. With LOG, the server
// appends "PATH BYTES" for every file body it sends.
export async function startServer(log, directory = siteDir) {
  const args = [path.join(repoRoot, 'web', 'serve.py'), directory, '--port', '0', ...(log ? ['--log', log] : [])];
  const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: server.stdout });
  const [url] = await once(lines, 'line');
  return {
    url,
    stop: async () => {
      server.kill('SIGTERM');
      await once(server, 'exit');
    },
  };
}

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

export async function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--enable-unsafe-swiftshader', ...extraArgs],
  });
}

// Resolves once the game has drawn FRAMES frames (the page's program counts them).
export async function waitForFrames(page, frames, timeout = 30000) {
  await page.waitForFunction((n) => window.Module && Module.calledRun && Module._sp_web_frames() >= n,
                             frames, { timeout, polling: 50 });
}

// The --dump JSON of the page's game, parsed.
export async function dump(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._sp_web_dump())));
}

// Class names of the nodes of a dump's scene tree.
export function nodeClasses(state) {
  const names = new Set();
  const walk = (node) => {
    names.add(node.class);
    for (const child of node.children || []) walk(child);
  };
  walk(state.nodes);
  return names;
}

// Page coordinates of a design point (origin bottom-left) on the letter-boxed canvas.
export async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return {
    x: box.x + (x / kDesign.width) * box.width,
    y: box.y + (1 - y / kDesign.height) * box.height,
  };
}

export function runNative(args) {
  return execFileSync(nativeHost, args, { cwd: repoRoot, stdio: ['ignore', 'ignore', 'pipe'] });
}
