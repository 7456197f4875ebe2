// Static files on the loopback address for the page tests: the built page at /, the npm packages at
// /node_modules/, and this folder's emulator at /emulator.mjs. With `emulate`, roomevac.html gets the
// emulated headset installed ahead of its own script; `fault` plants a named fault in a served file.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.json': 'application/json',
  '.wasm': 'application/wasm', '.png': 'image/png' };
const HERE = path.dirname(new URL(import.meta.url).pathname);
const EMULATOR = `<script type="importmap">
{ "imports": { "iwer": "/node_modules/iwer/build/iwer.module.js", "@iwer/sem": "/node_modules/@iwer/sem/build/es/index.js" } }
</script>
<script type="module" src="/emulator.mjs"></script>
`;

function resolve(root, pathname) {
  const [base, rest] = pathname.startsWith('/node_modules/') ? [path.join(HERE, 'node_modules'), pathname.slice(13)]
    : pathname === '/emulator.mjs' ? [HERE, pathname] : [root, pathname];
  const file = path.resolve(base, '.' + decodeURIComponent(rest));
  return file.startsWith(path.resolve(base) + path.sep) ? file : null;
}

/// Serves `root` (the built page); `emulate()` says per request whether to install the emulator and
/// `fault` is { file, from, to } or null.
export function serve(root, { emulate = () => true, fault = null } = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const pathname = url.pathname === '/' ? '/roomevac.html' : url.pathname;
    const file = resolve(root, pathname);
    if (!file) { res.writeHead(403).end(); return; }
    fs.readFile(file, (error, data) => {
      if (error) { res.writeHead(404).end(); return; }
      let body = data;
      if (pathname === '/roomevac.html' && emulate(url)) {
        body = Buffer.from(data.toString().replace('<script type="module"', EMULATOR + '<script type="module"'));
      }
      if (fault && pathname === `/${fault.file}`) {
        const text = body.toString();
        if (!text.includes(fault.from)) throw new Error(`fault "${fault.name}": not found in ${fault.file}`);
        body = Buffer.from(text.replace(fault.from, fault.to));
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(body);
    });
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}
