// The page in headless Chromium against an emulated headset (IWER) in a captured living room (SEM):
// a scripted session moves the head and the controllers and presses their buttons through the
// emulated runtime, playing the room-obstacles flow (floor, obstacles from the room, people, an exit,
// demo mode, a fire, the run), then a save with a room anchor, a reload of the page and a load. The
// checks read the browser's composited screenshots and what the page reports; one line per check,
// exit code 1 on any failure.
//   node page-test.mjs [--web build/wasm/web] [--out DIR] [--fault NAME] [--chromium PATH] [--people N]
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';
import { FAULTS } from './faults.mjs';
import { Session } from './session.mjs';
import { Shots } from './shots.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const arg = (name, fallback) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : fallback; };
const web = path.resolve(arg('--web', path.join(HERE, '../../build/wasm/web')));
const out = path.resolve(arg('--out', path.join(HERE, '../../build/wasm/page-test')));
const faultName = arg('--fault', null);
const fault = faultName ? FAULTS.find((f) => f.name === faultName) : null;
if (faultName && !fault) { console.error(`no fault named "${faultName}"; known: ${FAULTS.map((f) => f.name).join(', ')}`); process.exit(2); }
const chromium = arg('--chromium', process.env.CHROMIUM || '/usr/bin/chromium');
const LIMIT_SECONDS = Number(arg('--limit', 420));
fs.mkdirSync(out, { recursive: true });

const checks = [];
const check = (name, ok, detail) => {
  checks.push({ name, ok: Boolean(ok), detail });
  console.log(`${ok ? 'ok  ' : 'FAIL'}  ${name}${ok ? '' : '  ' + JSON.stringify(detail)}`);
};

// Software WebGL2 (SwiftShader through ANGLE) and no calls out of the machine; --no-sandbox only for root.
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
  '--window-size=960,540', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

const started = Date.now();
const timer = setTimeout(() => { console.log(`FAIL  the page test ends within ${LIMIT_SECONDS} s`); process.exit(1); }, LIMIT_SECONDS * 1000);
const server = await serve(web, { emulate: (url) => !url.searchParams.has('desktop'), fault });
const base = `http://127.0.0.1:${server.address().port}/roomevac.html`;
// A fresh browser profile per run: the page's IndexedDB and the emulator's stored anchors start empty.
const profile = fs.mkdtempSync(path.join(out, 'profile-'));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
  userDataDir: profile, defaultViewport: { width: 960, height: 540 } });
const shots = new Shots(browser, out);
const log = [];
try {
  const page = await browser.newPage();
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  const session = new Session(page, check);
  await (await import('./flow.mjs')).play({ page, base, session, shots, check, browser });
} catch (error) {
  check('the flow ran to the end', false, String(error && error.stack || error));
} finally {
  clearTimeout(timer);
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
fs.writeFileSync(path.join(out, 'console.log'), log.join('\n') + '\n');
const failed = checks.filter((c) => !c.ok).length;
console.log(`${checks.length - failed} passed, ${failed} failed in ${((Date.now() - started) / 1000).toFixed(0)} s${fault ? ` (planted fault: ${fault.name})` : ''}`);
process.exit(failed === 0 && checks.length > 0 ? 0 : 1);
