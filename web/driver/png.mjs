// Just enough PNG for comparing screenshots: 8-bit RGB or RGBA, not interlaced (what the game
// writes). Returns {width, height, rgba}.
import { inflateSync } from "node:zlib";

export function decodePng(bytes) {
  let at = 8;
  let width = 0, height = 0, type = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString("latin1", at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      type = data[9];
      if (data[8] !== 8 || (type !== 2 && type !== 6) || data[12] !== 0)
        throw new Error("png: only 8-bit RGB or RGBA, not interlaced");
    } else if (kind === "IDAT") {
      idat.push(data);
    }
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let i = 0; i < width * height; ++i)
    for (let k = 0; k < channels; ++k) rgba[i * 4 + k] = pixels[i * channels + k];
  return { width, height, rgba };
}

// The share of pixels whose colour differs by more than `threshold` (0-255) in any channel.
export function differingShare(a, b, threshold = 24) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    for (let k = 0; k < 3; ++k) {
      if (Math.abs(a.rgba[i * 4 + k] - b.rgba[i * 4 + k]) > threshold) {
        ++differing;
        break;
      }
    }
  }
  return differing / (a.width * a.height);
}

// The share of the pixels inside `box` ({x, y, w, h}) that are black: where a page shows none
// of the game's picture (its letterbox bars are black, its art is not).
export function blackShare(image, box) {
  let black = 0, all = 0;
  for (let y = Math.round(box.y); y < Math.round(box.y + box.h); ++y) {
    for (let x = Math.round(box.x); x < Math.round(box.x + box.w); ++x) {
      const i = (y * image.width + x) * 4;
      if (image.rgba[i] < 8 && image.rgba[i + 1] < 8 && image.rgba[i + 2] < 8) ++black;
      ++all;
    }
  }
  return all ? black / all : 1;
}
