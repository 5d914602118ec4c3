// The browser build's program under Node (on the machine's files) against the native program: the
// same run gives the same --dump, byte for byte.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { buildDir, repoRoot, runNative } from './page_driver.mjs';

const cases = [
  { name: 'a recorded level 1 run', args: ['--script', 'web/tests/level1.script'] },
  { name: 'the first tutorial stage', args: ['--tutorial', '1', '--frames', '900', '--seed', '3'] },
  { name: 'the menu with its petals', args: ['--frames', '400', '--date', '2026-02-14'] },
];

for (const { name, args } of cases) {
  test(`${name} ends in the same state natively and in the browser build`, () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sp-node-dump-'));
    try {
      const native = path.join(dir, 'native.json');
      const web = path.join(dir, 'web.json');
      runNative(['--headless', ...args, '--dump', native]);
      // Node's fetch() cannot read local files; the program then reads its code from disk.
      execFileSync('node', ['--no-experimental-fetch', path.join(buildDir, 'silentpetal_node.js'), '--headless',
                            ...args, '--dump', web],
                   { cwd: repoRoot, stdio: ['ignore', 'ignore', 'pipe'] });
      const expected = fs.readFileSync(native);
      const actual = fs.readFileSync(web);
      assert.ok(expected.length > 1000, 'the native dump has the state');
      assert.ok(expected.equals(actual), `dumps differ (native ${expected.length} bytes, web ${actual.length})`);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}
