// The journey of one person through the web pages, in headless Chromium
// against a real quillmoor-server: log in, browse, look at thumbnails,
// download, upload, make and remove folders, meet a refusal, log out. Each
// step checks what the browser shows and what happened on disk, and leaves a
// screenshot of every page it reaches.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { binaryContent, drawPicture, encodePathForLink, makeBmp } from './fixtures.mjs';
import {
  addUser,
  launchBrowser,
  makeRunFolder,
  screenshotFolder,
  startServer,
  writeSettings,
} from './harness.mjs';

// The configured look; every page must show it.
const kLook = {
  servername: 'Quillmoor Test Share',
  color_title: '#1d3b5a',
  color_header: '#d6e4f0',
  color_listing: '#fffdf5',
  color_body: '#ffffff',
  background: '#e9eef3',
  font_title: '<font face="DejaVu Sans" size=5 color=#ffd966>',
};
const kUser = 'alice';
const kPassword = 'Heron-Quay 7 stones';
const kOddName = 'Grüße #2 – café menu.zip';

const run = {};

function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
}

before(async () => {
  run.root = makeRunFolder();
  run.shots = screenshotFolder();
  for (const old of fs.readdirSync(run.shots)) {
    if (old.endsWith('.png') || old === 'server.log') fs.rmSync(path.join(run.shots, old));
  }
  run.data = path.join(run.root, 'data');
  run.home = path.join(run.root, 'home');
  run.share = path.join(run.root, 'shares', 'Share');
  run.photos = path.join(run.root, 'shares', 'Photos');
  run.outside = path.join(run.root, 'outside');
  for (const folder of [run.data, run.home, run.share, run.photos, run.outside]) {
    fs.mkdirSync(folder, { recursive: true });
  }

  run.context = await launchBrowser(path.join(run.root, 'profile'));
  run.page = run.context.pages()[0] ?? (await run.context.newPage());

  // Pictures drawn by the browser before it ever sees the server.
  run.logo = path.join(run.root, 'brand.png');
  fs.writeFileSync(run.logo, await drawPicture(run.page, { width: 160, height: 48, type: 'image/png', label: 'QM' }));
  fs.writeFileSync(
    path.join(run.photos, 'harbour.jpg'),
    await drawPicture(run.page, { width: 640, height: 480, type: 'image/jpeg', label: 'Harbour' }),
  );
  fs.writeFileSync(path.join(run.photos, 'tower.bmp'), makeBmp(300, 400));

  run.report = binaryContent(70_000, 'report');
  fs.writeFileSync(path.join(run.share, 'report.zip'), run.report);
  run.odd = binaryContent(5_000, 'odd name');
  fs.writeFileSync(path.join(run.share, kOddName), run.odd);
  run.notes = Buffer.from('Field notes\r\nline two\r\n\r\n--not a boundary--\r\n');
  fs.writeFileSync(path.join(run.outside, 'field notes.txt'), run.notes);
  run.summary = binaryContent(3_000, 'summary');
  fs.writeFileSync(path.join(run.outside, 'summary.bin'), run.summary);
  fs.writeFileSync(path.join(run.outside, 'tool.exe'), Buffer.from('MZ not really a program'));

  await addUser({
    dataDir: run.data,
    home: run.home,
    name: kUser,
    password: kPassword,
    dirs: { Share: run.share, Photos: run.photos },
    rights: ['upload', 'mkdir', 'delete', 'rmdir'],
  });
  writeSettings(run.data, { ...kLook, logofile: run.logo, previewpictures: 1, thumbwidth: 180, thumbheight: 180 });
  run.server = await startServer({ dataDir: run.data, home: run.home, logFile: path.join(run.shots, 'server.log') });
});

after(async () => {
  await run.context?.close();
  if (run.server) {
    const exit = await run.server.stop();
    // A clean stop is part of the journey: SIGTERM saves and exits 0, and a
    // sanitizer finding at exit shows up here.
    assert.deepEqual(
      { code: exit.code, signal: exit.signal },
      { code: 0, signal: null },
      `server exit after SIGTERM:\n${run.server.output.slice(-4000)}`,
    );
  }
  if (run.root) fs.rmSync(run.root, { recursive: true, force: true });
});

// Steps depend on each other; after a failure the rest are skipped rather
// than failing for the same reason.
let broken = null;
let shotNumber = 0;
function step(name, body) {
  test(name, { timeout: 90_000 }, async (t) => {
    if (broken !== null) {
      t.skip(`an earlier step failed: ${broken}`);
      return;
    }
    try {
      await body();
    } catch (error) {
      broken = name;
      await shot('failed-' + name.replace(/[^a-z0-9]+/gi, '-')).catch(() => {});
      if (run.server) error.message += `\n--- server output (end) ---\n${run.server.output.slice(-3000)}`;
      throw error;
    }
  });
}

async function shot(name) {
  await run.page.screenshot({
    path: path.join(run.shots, `${String(++shotNumber).padStart(2, '0')}-${name}.png`),
    fullPage: true,
  });
}

// Runs action (a click or a goto) and waits for the page it leads to.
async function navigate(action) {
  const page = run.page;
  const [response] = await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), action()]);
  assert.ok(response, 'no response for the navigation');
  return response;
}

async function imagesRendered() {
  await run.page.waitForFunction(() => [...document.images].every((image) => image.complete), null, {
    timeout: 20_000,
  });
  return run.page.evaluate(() =>
    [...document.images].map((image) => ({
      src: image.getAttribute('src'),
      width: image.naturalWidth,
      height: image.naturalHeight,
    })),
  );
}

// What every page shares: title, title bar, foot bar, colours and fonts as
// configured, and text served as UTF-8.
async function checkFrame(response, title) {
  const page = run.page;
  assert.equal(response.status(), 200, `status of ${response.url()}`);
  assert.match(response.headers()['content-type'] ?? '', /^text\/html; charset=utf-8$/i);
  assert.equal(await page.title(), title);
  const look = await page.evaluate(() => {
    const titleCell = document.querySelector('body > center > table > tbody > tr > td');
    const titleFont = titleCell?.querySelector('font');
    const cells = [...document.querySelectorAll('td')];
    const foot = cells[cells.length - 1];
    return {
      body: getComputedStyle(document.body).backgroundColor,
      titleText: titleCell?.innerText.trim(),
      titleCell: titleCell && getComputedStyle(titleCell).backgroundColor,
      titleColor: titleFont && getComputedStyle(titleFont).color,
      titleFace: titleFont?.getAttribute('face'),
      foot: foot && getComputedStyle(foot).backgroundColor,
      footText: foot?.innerText.trim(),
    };
  });
  assert.deepEqual(
    {
      body: look.body,
      titleText: look.titleText,
      titleCell: look.titleCell,
      titleColor: look.titleColor,
      titleFace: look.titleFace,
      foot: look.foot,
    },
    {
      body: rgb(kLook.background),
      titleText: kLook.servername,
      titleCell: rgb(kLook.color_title),
      titleColor: rgb('#ffd966'),
      titleFace: 'DejaVu Sans',
      foot: rgb(kLook.color_header),
    },
  );
  // The foot bar shows the date and time of the page.
  assert.match(look.footText, /\d/);
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// True when the page shows text as one whole line.
async function showsLine(text) {
  const shown = await run.page.locator('body').innerText();
  return new RegExp(`^${escapeRegExp(text)}$`, 'm').test(shown);
}

function linkNamed(name) {
  return run.page.getByRole('link', { name, exact: true });
}

function rowOf(name) {
  return run.page.locator('tr').filter({ has: linkNamed(name) }).last();
}

function button(value) {
  return run.page.locator(`input[type=submit][value="${value}"]`);
}

// The file names a listing shows, in page order.
async function listedNames() {
  return run.page.locator('a.normal').allInnerTexts();
}

async function checkListing(response, urlPath) {
  await checkFrame(response, urlPath);
  assert.ok(await showsLine(`Directory Listing of ${urlPath}`), `the bar names ${urlPath}`);
  const images = await imagesRendered();
  const broken = images.filter((image) => image.width === 0);
  assert.deepEqual(broken, [], 'every icon and thumbnail of the listing is shown');
  return images;
}

async function checkMessage(response, message, shown) {
  await checkFrame(response, 'Error');
  const red = run.page.locator('font[color="#ff0000"]');
  assert.equal((await red.innerText()).trim(), message);
  assert.equal(await red.evaluate((font) => getComputedStyle(font).color), 'rgb(255, 0, 0)');
  assert.ok(await showsLine(`Current directory ${shown}`), `the bar names ${shown}`);
  assert.equal(await button('Back').count(), 1);
}

async function downloadByLink(name) {
  const [download] = await Promise.all([run.page.waitForEvent('download'), linkNamed(name).click()]);
  const file = await download.path();
  assert.equal(await download.failure(), null);
  return { bytes: fs.readFileSync(file), url: download.url(), suggested: download.suggestedFilename() };
}

async function checkLoginPage(response) {
  await checkFrame(response, 'Login');
  assert.equal(await run.page.locator('input[name="username"]').count(), 1);
  assert.equal(await run.page.locator('input[name="password"][type="password"]').count(), 1);
  assert.equal(await button('Logout').count(), 0, 'no Logout button before logging in');
}

async function logIn(user, password) {
  await run.page.locator('input[name="username"]').fill(user);
  await run.page.locator('input[name="password"]').fill(password);
  return navigate(() => button('LOGIN').click());
}

step('the login page shows the logo and the configured look', async () => {
  const response = await navigate(() => run.page.goto(run.server.url + '/'));
  await checkLoginPage(response);
  const images = await imagesRendered();
  assert.deepEqual(images, [{ src: '/icon-cache/logo.png', width: 160, height: 48 }]);
  await shot('login');
});

step('a wrong password is refused with the login page', async () => {
  const response = await logIn(kUser, 'Heron-Quay 7 Stones');
  await checkLoginPage(response);
  // Nothing of the attempt stays in the session.
  await checkLoginPage(await navigate(() => run.page.goto(run.server.url + '/Share')));
  await shot('login-failed');
});

step('logging in shows the virtual folders', async () => {
  const response = await logIn(kUser, kPassword);
  await checkListing(response, '/');
  assert.deepEqual(await listedNames(), ['Photos', 'Share']);
  assert.equal(await linkNamed('Share').getAttribute('href'), '/Share');
  assert.equal(await linkNamed('Photos').getAttribute('href'), '/Photos');
  // Nothing can be put into the virtual root itself.
  for (const value of ['Upload', 'Make Dir', 'remove', 'delete']) assert.equal(await button(value).count(), 0, value);
  assert.equal(await button('Logout').count(), 1);
  assert.equal(await button('Refresh').count(), 1);
  await shot('root');
});

step('opening a folder shows thumbnails of its pictures at the scaled size', async () => {
  const response = await navigate(() => linkNamed('Photos').click());
  const images = await checkListing(response, '/Photos');
  assert.deepEqual(await listedNames(), [
    'Back to root directory',
    'Up to higher level directory',
    'harbour.jpg',
    'tower.bmp',
  ]);
  const previews = images.filter((image) => image.src.startsWith('/QUILLPREVIEW/'));
  assert.deepEqual(
    previews.map(({ width, height }) => ({ width, height })),
    [
      { width: 180, height: 135 },
      { width: 135, height: 180 },
    ],
  );
  // Each thumbnail sits under its own file's link.
  const harbourPreview = rowOf('harbour.jpg').locator('img[src^="/QUILLPREVIEW/"]');
  assert.ok((await harbourPreview.getAttribute('src')).endsWith('/harbour.jpg'));
  await shot('photos');
});

step('a file downloads by clicking its link', async () => {
  await navigate(() => linkNamed('Back to root directory').click());
  const response = await navigate(() => linkNamed('Share').click());
  await checkListing(response, '/Share');
  const { bytes, suggested } = await downloadByLink('report.zip');
  assert.equal(suggested, 'report.zip');
  assert.ok(bytes.equals(run.report), `downloaded ${bytes.length} bytes differ from the ${run.report.length} shared`);
  await shot('share');
});

step('a file chosen on the Upload page lands in the folder', async () => {
  let response = await navigate(() => button('Upload').click());
  await checkFrame(response, 'Upload');
  assert.ok(await showsLine('Current directory /Share'));
  await run.page.locator('input[type=file][name="filename"]').setInputFiles(path.join(run.outside, 'field notes.txt'));
  await shot('upload');
  response = await navigate(() => button('Upload').click());
  await checkListing(response, '/Share');
  assert.ok((await listedNames()).includes('field notes.txt'));
  assert.match(await rowOf('field notes.txt').innerText(), /\d+ Byte/);
  assert.ok(fs.readFileSync(path.join(run.share, 'field notes.txt')).equals(run.notes), 'uploaded bytes on disk');
  await shot('uploaded');
});

step('Make Dir makes a folder through its form', async () => {
  let response = await navigate(() => button('Make Dir').click());
  await checkFrame(response, 'Make Directory');
  assert.ok(await showsLine('Current directory /Share'));
  await run.page.locator('input[name="dir"]').fill('Reports 2024');
  await shot('make-dir');
  response = await navigate(() => button('Make Directory').click());
  await checkListing(response, '/Share');
  assert.equal(await linkNamed('Reports 2024').getAttribute('href'), '/Share/Reports%202024');
  assert.ok(fs.statSync(path.join(run.share, 'Reports 2024')).isDirectory());
  await shot('made-dir');
});

step('removing a folder that holds a file is refused, and Back returns to the listing', async () => {
  let response = await navigate(() => linkNamed('Reports 2024').click());
  await checkListing(response, '/Share/Reports 2024');
  response = await navigate(() => button('Upload').click());
  await checkFrame(response, 'Upload');
  await run.page.locator('input[type=file][name="filename"]').setInputFiles(path.join(run.outside, 'summary.bin'));
  response = await navigate(() => button('Upload').click());
  await checkListing(response, '/Share/Reports 2024');
  const inner = path.join(run.share, 'Reports 2024', 'summary.bin');
  assert.ok(fs.readFileSync(inner).equals(run.summary), 'upload went into the folder last listed');

  response = await navigate(() => linkNamed('Up to higher level directory').click());
  await checkListing(response, '/Share');
  response = await navigate(() => rowOf('Reports 2024').locator('input[value="remove"]').click());
  await checkMessage(response, `Failed to remove directory ${path.join(run.share, 'Reports 2024')}.`, '/Share');
  assert.ok(fs.existsSync(inner), 'nothing removed');
  await shot('refused-remove');

  response = await navigate(() => button('Back').click());
  await checkListing(response, '/Share');
  assert.ok((await listedNames()).includes('Reports 2024'));
  await shot('back');
});

step('an upload the file masks refuse leaves nothing on disk', async () => {
  let response = await navigate(() => button('Upload').click());
  await checkFrame(response, 'Upload');
  await run.page.locator('input[type=file][name="filename"]').setInputFiles(path.join(run.outside, 'tool.exe'));
  response = await navigate(() => button('Upload').click());
  await checkMessage(response, 'Failed to upload tool.exe.', '/Share');
  assert.equal(fs.existsSync(path.join(run.share, 'tool.exe')), false);
  await shot('refused-upload');
  response = await navigate(() => button('Back').click());
  await checkListing(response, '/Share');
});

step('delete and remove buttons empty and remove the folder', async () => {
  let response = await navigate(() => linkNamed('Reports 2024').click());
  await checkListing(response, '/Share/Reports 2024');
  response = await navigate(() => rowOf('summary.bin').locator('input[value="delete"]').click());
  await checkListing(response, '/Share/Reports 2024');
  assert.equal(await linkNamed('summary.bin').count(), 0);
  assert.equal(fs.existsSync(path.join(run.share, 'Reports 2024', 'summary.bin')), false);

  response = await navigate(() => linkNamed('Up to higher level directory').click());
  await checkListing(response, '/Share');
  response = await navigate(() => rowOf('Reports 2024').locator('input[value="remove"]').click());
  await checkListing(response, '/Share');
  assert.equal(await linkNamed('Reports 2024').count(), 0);
  assert.equal(fs.existsSync(path.join(run.share, 'Reports 2024')), false);

  response = await navigate(() => rowOf('field notes.txt').locator('input[value="delete"]').click());
  await checkListing(response, '/Share');
  assert.equal(await linkNamed('field notes.txt').count(), 0);
  assert.equal(fs.existsSync(path.join(run.share, 'field notes.txt')), false);
  await shot('deleted');
});

step('a name with spaces, "#" and non-ASCII letters is shown, downloaded and deleted', async () => {
  const link = linkNamed(kOddName);
  assert.equal(await link.innerText(), kOddName);
  assert.equal(await link.getAttribute('href'), encodePathForLink(`/Share/${kOddName}`));
  await shot('odd-name');

  const { bytes, url } = await downloadByLink(kOddName);
  assert.equal(decodeURIComponent(new URL(url).pathname), `/Share/${kOddName}`);
  assert.ok(bytes.equals(run.odd), `downloaded ${bytes.length} bytes differ from the ${run.odd.length} shared`);

  const response = await navigate(() => rowOf(kOddName).locator('input[value="delete"]').click());
  await checkListing(response, '/Share');
  assert.equal(await linkNamed(kOddName).count(), 0);
  assert.equal(fs.existsSync(path.join(run.share, kOddName)), false);
  assert.ok(fs.existsSync(path.join(run.share, 'report.zip')), 'the other file stays');
});

step('Logout leads back to the login page', async () => {
  let response = await navigate(() => button('Logout').click());
  await checkLoginPage(response);
  await shot('logged-out');
  // The session no longer opens the folders.
  response = await navigate(() => run.page.goto(run.server.url + '/Share'));
  await checkLoginPage(response);
});
