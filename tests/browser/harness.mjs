// Shared pieces of the browser tests: a quillmoor-server on a loopback port
// with a data folder of its own, accounts made through its command line, and
// a headless Chromium with an empty profile.
//
// Settings come from the environment, set by run.mjs:
//   QUILLMOOR_SERVER       the quillmoor-server executable
//   QUILLMOOR_SCREENSHOTS  folder for screenshots and the server's output

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const kChromium = '/usr/bin/chromium';

const kChromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Every wait is bounded; these are generous for a sanitizer build on a busy
// machine, and only ever cut a hang short.
const kStartTimeoutMs = 30_000;
const kStopTimeoutMs = 20_000;
const kCommandTimeoutMs = 60_000;

export function serverPath() {
  const file = process.env.QUILLMOOR_SERVER;
  if (!file) throw new Error('QUILLMOOR_SERVER is not set');
  return file;
}

export function screenshotFolder() {
  const folder = process.env.QUILLMOOR_SCREENSHOTS || path.join(os.tmpdir(), 'quillmoor-browser-screenshots');
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

// A fresh folder for one run: data folder, shared folders, home and profile.
export function makeRunFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'quillmoor-browser-'));
}

// HOME and the XDG folders point into the run folder, so that nothing the
// server does (the trash of deleted files among it) reaches the real home.
function serverEnvironment(home) {
  const env = { ...process.env };
  env.HOME = home;
  env.XDG_DATA_HOME = path.join(home, '.local', 'share');
  env.XDG_CONFIG_HOME = path.join(home, '.config');
  delete env.QUILLMOOR_DATA_DIR;
  fs.mkdirSync(env.XDG_DATA_HOME, { recursive: true });
  fs.mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  return env;
}

// Runs the server's command line to its end; resolves {code, stdout, stderr}.
export function runServerCommand(args, { home, input = '' } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverPath(), args, {
      env: serverEnvironment(home),
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`quillmoor-server ${args.join(' ')} did not finish within ${kCommandTimeoutMs} ms`));
    }, kCommandTimeoutMs);
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr });
    });
    child.stdin.end(input);
  });
}

// Makes an account through `user add`, the password given on standard input.
// dirs: {alias: folder}; rights: a subset of upload, mkdir, delete, rmdir.
export async function addUser({ dataDir, home, name, password, dirs, rights }) {
  const args = ['--data-dir', dataDir, 'user', 'add', name, '--password-stdin'];
  for (const [alias, folder] of Object.entries(dirs)) args.push('--dir', `${alias}=${folder}`);
  if (rights.length > 0) args.push('--allow', rights.join(','));
  const result = await runServerCommand(args, { home, input: `${password}\n` });
  if (result.code !== 0) {
    throw new Error(`user add ${name} exited with ${result.code ?? result.signal}: ${result.stderr}${result.stdout}`);
  }
  return result;
}

// Writes the data folder's settings file; keys as the settings file names
// them, values as text.
export function writeSettings(dataDir, values) {
  const lines = ['[settings]'];
  for (const [key, value] of Object.entries(values)) lines.push(`${key}=${value}`);
  fs.mkdirSync(dataDir, { recursive: true });
  fs.writeFileSync(path.join(dataDir, 'Settings.List'), lines.join('\n') + '\n');
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// One GET of "/" on the port; resolves the status, or null when nothing
// answers.
function probe(port) {
  return new Promise((resolve) => {
    const request = http.get({ host: '127.0.0.1', port, path: '/', timeout: 2000 }, (response) => {
      response.resume();
      response.on('end', () => resolve(response.statusCode));
    });
    request.on('timeout', () => request.destroy());
    request.on('error', () => resolve(null));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A running server. Its output is kept (and copied to logFile) so that a
// failing test can show what the server logged.
export class TServer {
  constructor(child, port, logFile) {
    this.child = child;
    this.port = port;
    this.url = `http://127.0.0.1:${port}`;
    this.output = '';
    this.exit = null;
    this.exited = new Promise((resolve) => {
      child.on('exit', (code, signal) => {
        this.exit = { code, signal };
        resolve(this.exit);
      });
    });
    const log = fs.createWriteStream(logFile, { flags: 'a' });
    this.log = log;
    for (const stream of [child.stdout, child.stderr]) {
      stream.on('data', (chunk) => {
        this.output += chunk;
        log.write(chunk);
      });
    }
  }

  // Stops the server as a service manager would and returns its exit.
  async stop() {
    if (this.exit === null) {
      this.child.kill('SIGTERM');
      const stopped = await Promise.race([this.exited, sleep(kStopTimeoutMs).then(() => null)]);
      if (stopped === null) {
        this.child.kill('SIGKILL');
        await this.exited;
        this.exit.killed = true;
      }
    }
    await new Promise((resolve) => this.log.end(resolve));
    return this.exit;
  }
}

// Starts `quillmoor-server --data-dir dataDir --port N` on a free loopback
// port and waits until it answers. A port taken between the probe and the
// server's bind makes it exit; then another port is tried.
export async function startServer({ dataDir, home, logFile }) {
  let lastError = null;
  for (let attempt = 0; attempt < 3; ++attempt) {
    const port = await freePort();
    const child = spawn(serverPath(), ['--data-dir', dataDir, '--port', String(port)], {
      env: serverEnvironment(home),
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const server = new TServer(child, port, logFile);
    const deadline = Date.now() + kStartTimeoutMs;
    while (Date.now() < deadline && server.exit === null) {
      if ((await probe(port)) !== null) return server;
      await sleep(100);
    }
    const exit = await server.stop();
    lastError = new Error(
      `quillmoor-server did not answer on port ${port} (exit ${JSON.stringify(exit)}):\n${server.output}`,
    );
  }
  throw lastError;
}

// Chromium with an empty profile in profileDir, downloads accepted.
export async function launchBrowser(profileDir) {
  const { chromium } = await import('playwright-core');
  fs.mkdirSync(profileDir, { recursive: true });
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: kChromium,
    headless: true,
    args: kChromiumArgs,
    acceptDownloads: true,
    viewport: { width: 1000, height: 700 },
    timeout: 60_000,
  });
  context.setDefaultTimeout(15_000);
  context.setDefaultNavigationTimeout(30_000);
  return context;
}
