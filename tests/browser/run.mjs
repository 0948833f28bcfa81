// Runs the browser tests with node's test runner:
//   node run.mjs <quillmoor-server> <screenshot folder>
// Exits with the runner's code, or with kSkip (and a message) when Chromium
// or the npm packages are not installed, so that ctest reports a skip.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kSkip = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
const [serverFile, screenshots] = process.argv.slice(2);

if (!serverFile || !screenshots) {
  console.error('usage: node run.mjs <quillmoor-server> <screenshot folder>');
  process.exit(2);
}
if (!fs.existsSync(serverFile)) {
  console.error(`browser tests: no server at ${serverFile}`);
  process.exit(1);
}
const kChromium = '/usr/bin/chromium';
try {
  fs.accessSync(kChromium, fs.constants.X_OK);
} catch {
  console.log(`SKIP browser tests: ${kChromium} is not installed (scripts/setup installs it)`);
  process.exit(kSkip);
}
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core', 'package.json'))) {
  console.log('SKIP browser tests: tests/browser/node_modules is missing (run "npm ci" there, or scripts/setup)');
  process.exit(kSkip);
}

fs.mkdirSync(screenshots, { recursive: true });
const tests = fs
  .readdirSync(here)
  .filter((name) => name.endsWith('.test.mjs'))
  .map((name) => path.join(here, name));
const result = spawnSync(process.execPath, ['--test', '--test-reporter=spec', '--test-concurrency=1', ...tests], {
  cwd: here,
  stdio: 'inherit',
  env: { ...process.env, QUILLMOOR_SERVER: path.resolve(serverFile), QUILLMOOR_SCREENSHOTS: path.resolve(screenshots) },
  timeout: 280_000,
  killSignal: 'SIGKILL',
});
if (result.error) {
  console.error(`browser tests: ${result.error.message}`);
  process.exit(1);
}
console.log(`screenshots: ${path.resolve(screenshots)}`);
process.exit(result.status ?? 1);
