// Files the journey puts into the shared folders. Pictures are drawn here:
// JPEG and PNG through the browser's own canvas encoder, BMP by hand.

import crypto from 'node:crypto';

// Draws a width x height picture on a canvas in the page and returns the
// encoded file (type 'image/jpeg' or 'image/png').
export async function drawPicture(page, { width, height, type, label }) {
  const dataUrl = await page.evaluate(
    ({ width, height, type, label }) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const g = canvas.getContext('2d');
      const sky = g.createLinearGradient(0, 0, 0, height);
      sky.addColorStop(0, '#2f6f9f');
      sky.addColorStop(1, '#e8d9a8');
      g.fillStyle = sky;
      g.fillRect(0, 0, width, height);
      g.fillStyle = '#1d3b5a';
      g.fillRect(0, Math.round(height * 0.7), width, height);
      g.fillStyle = '#ffffff';
      g.font = `bold ${Math.round(height / 4)}px sans-serif`;
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      g.fillText(label, width / 2, height / 2);
      return canvas.toDataURL(type, 0.9);
    },
    { width, height, type, label },
  );
  const comma = dataUrl.indexOf(',');
  if (!dataUrl.startsWith(`data:${type};base64,`)) throw new Error(`canvas gave no ${type}: ${dataUrl.slice(0, 40)}`);
  return Buffer.from(dataUrl.slice(comma + 1), 'base64');
}

// An uncompressed 24-bit BMP (bottom-up rows, each padded to 4 bytes) with a
// diagonal colour ramp.
export function makeBmp(width, height) {
  const rowBytes = Math.ceil((width * 3) / 4) * 4;
  const pixelBytes = rowBytes * height;
  const file = Buffer.alloc(54 + pixelBytes);
  file.write('BM', 0, 'latin1');
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(54, 10);
  file.writeUInt32LE(40, 14);
  file.writeInt32LE(width, 18);
  file.writeInt32LE(height, 22);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(24, 28);
  file.writeUInt32LE(0, 30);
  file.writeUInt32LE(pixelBytes, 34);
  file.writeInt32LE(2835, 38);
  file.writeInt32LE(2835, 42);
  for (let y = 0; y < height; ++y) {
    const row = 54 + (height - 1 - y) * rowBytes;
    for (let x = 0; x < width; ++x) {
      const at = row + x * 3;
      file[at] = Math.round((255 * y) / height); // blue
      file[at + 1] = Math.round((180 * x) / width); // green
      file[at + 2] = 200 - Math.round((150 * (x + y)) / (width + height)); // red
    }
  }
  return file;
}

// Bytes that no text transformation leaves alone: every byte value, CR LF
// pairs, and bytes that look like a multipart boundary.
export function binaryContent(size, seed) {
  const out = Buffer.alloc(size);
  let block = crypto.createHash('sha256').update(seed).digest();
  for (let at = 0; at < size; at += block.length) {
    block.copy(out, at);
    block = crypto.createHash('sha256').update(block).digest();
  }
  Buffer.from('\r\n------WebKitFormBoundary\r\n\r\n').copy(out, Math.floor(size / 2));
  return out;
}

// The address a listing links a name with: each byte outside the unreserved
// characters and "/" as %XX of its UTF-8 form.
export function encodePathForLink(text) {
  let out = '';
  for (const byte of Buffer.from(text, 'utf8')) {
    const c = String.fromCharCode(byte);
    out += /[A-Za-z0-9\-._~/]/.test(c) ? c : '%' + byte.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}
