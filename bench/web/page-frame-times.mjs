// Frame times of the page in headless Chromium (SwiftShader: software WebGL2) with the emulated
// headset in the captured living room: per frame, the scene step and the drawing of both eyes, for
// 10 and 100 people fleeing to an exit 8 m ahead. A headset's GPU draws far faster than SwiftShader;
// the step is the same code on its CPU.
//   node bench/web/page-frame-times.mjs [--people 10,100] [--frames 60] [--web build/wasm/web]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../../tests/web/serve.mjs';
import { Session } from '../../tests/web/session.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
// The page tests' npm packages (scripts/setup-web installs them in tests/web).
const fromTests = createRequire(path.join(HERE, '../../tests/web/package.json'));
const { default: puppeteer } = await import(fromTests.resolve('puppeteer-core'));
const arg = (name, fallback) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : fallback; };
const web = path.resolve(arg('--web', path.join(HERE, '../../build/wasm/web')));
const crowds = arg('--people', '10,100').split(',').map(Number);
const FRAMES = Number(arg('--frames', 60));
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
  '--window-size=960,540', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[s.length >> 1]; };
const p95 = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length * 0.95)]; };

const server = await serve(web);
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'roomevac-bench-')), defaultViewport: { width: 960, height: 540 } });
const rows = [];
try {
  for (const people of crowds) {
    const page = await browser.newPage();
    const session = new Session(page, () => {});
    await page.goto(`http://127.0.0.1:${server.address().port}/roomevac.html`, { waitUntil: 'load' });
    await page.waitForSelector('#enter:not([hidden])', { timeout: 60000 });
    await page.click('#enter');
    await page.waitForFunction(() => window.roomevac && window.roomevac.mode, { timeout: 60000 });
    await session.head([0, 1.6, 0], [0, -0.3, 1]);
    await session.tip([0, 0, 0.8]);
    await session.press([['right', 'a-button']]);
    await session.until('the floor', (r) => r.status.startsWith('Obstacle placement'), 20);
    const made = await page.evaluate((n) => window.roomevac.module._roomevac_measure_run(n, 8.0), people);
    await session.waitFrames(5);
    const samples = await page.evaluate((frames) => new Promise((done) => {
      const m = window.roomevac.module;
      const original = m._roomevac_xr_frame;
      const list = [];
      m._roomevac_xr_frame = (t) => {
        original(t);
        list.push([m._roomevac_last_step_ms(), m._roomevac_last_draw_ms(), t]);
        if (list.length === frames) { m._roomevac_xr_frame = original; done(list); }
      };
    }), FRAMES);
    const step = samples.map((s) => s[0]);
    const draw = samples.map((s) => s[1]);
    const interval = samples.slice(1).map((s, i) => s[2] - samples[i][2]);
    rows.push({ people: made, frames: samples.length, stepMedianMs: +median(step).toFixed(2), stepP95Ms: +p95(step).toFixed(2),
      drawMedianMs: +median(draw).toFixed(1), drawP95Ms: +p95(draw).toFixed(1), frameIntervalMedianMs: +median(interval).toFixed(1) });
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log('people | frames | step median (p95) ms | drawing both eyes median (p95) ms | frame interval median ms');
for (const r of rows) {
  console.log(`${r.people} | ${r.frames} | ${r.stepMedianMs} (${r.stepP95Ms}) | ${r.drawMedianMs} (${r.drawP95Ms}) | ${r.frameIntervalMedianMs}`);
}
console.log(`chromium ${fs.existsSync('/usr/bin/chromium') ? 'Debian' : ''}, ${os.cpus()[0].model}, ${os.cpus().length} cores`);
