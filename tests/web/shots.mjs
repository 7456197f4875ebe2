// Screenshots as the browser composited them, saved as PNG and decoded for the checks.
import fs from 'node:fs';
import path from 'node:path';

export class Shots {
  constructor(browser, out) {
    this.browser = browser;
    this.out = out;
  }

  /// Takes the page's screenshot as `name`.png; returns { width, height, data } (RGBA rows, top first).
  async take(page, name) {
    const png = await page.screenshot({ path: path.join(this.out, `${name}.png`) });
    const probe = await this.browser.newPage();
    try {
      const decoded = await probe.evaluate(async (b64) => {
        const img = new Image();
        img.src = `data:image/png;base64,${b64}`;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const d = g.getImageData(0, 0, img.width, img.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
        return { width: img.width, height: img.height, data: btoa(s) };
      }, Buffer.from(png).toString('base64'));
      return { width: decoded.width, height: decoded.height, data: Buffer.from(decoded.data, 'base64'), file: path.join(this.out, `${name}.png`) };
    } finally {
      await probe.close();
    }
  }
}

/// The pixel at fractions (fx, fy) of the picture.
export function pixel(shot, fx, fy) {
  const x = Math.min(shot.width - 1, Math.round(fx * shot.width));
  const y = Math.min(shot.height - 1, Math.round(fy * shot.height));
  const i = (y * shot.width + x) * 4;
  return [shot.data[i], shot.data[i + 1], shot.data[i + 2]];
}

/// The share of a region's pixels (fractions x0, y0, x1, y1) for which `test(rgb)` holds.
export function share(shot, region, test) {
  const [x0, y0, x1, y1] = region.map((f, i) => Math.round(f * (i % 2 ? shot.height : shot.width)));
  let hits = 0;
  let all = 0;
  for (let y = y0; y < y1; y += 1) {
    for (let x = x0; x < x1; x += 1) {
      const i = (y * shot.width + x) * 4;
      all += 1;
      if (test([shot.data[i], shot.data[i + 1], shot.data[i + 2]])) hits += 1;
    }
  }
  return all ? hits / all : 0;
}

/// The share of a region's pixels that differ (by more than `tolerance` in a channel) between two shots.
export function changed(a, b, region, tolerance = 24) {
  const [x0, y0, x1, y1] = region.map((f, i) => Math.round(f * (i % 2 ? a.height : a.width)));
  let hits = 0;
  let all = 0;
  for (let y = y0; y < y1; y += 1) {
    for (let x = x0; x < x1; x += 1) {
      const i = (y * a.width + x) * 4;
      all += 1;
      if ([0, 1, 2].some((k) => Math.abs(a.data[i + k] - b.data[i + k]) > tolerance)) hits += 1;
    }
  }
  return all ? hits / all : 0;
}

/// Of the pixels of `a` for which `test` holds, the share for which it holds in `b` at the same place.
export function overlap(a, b, test) {
  let inA = 0;
  let inBoth = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (!test([a.data[i], a.data[i + 1], a.data[i + 2]])) continue;
    inA += 1;
    if (test([b.data[i], b.data[i + 1], b.data[i + 2]])) inBoth += 1;
  }
  return inA ? inBoth / inA : 0;
}
