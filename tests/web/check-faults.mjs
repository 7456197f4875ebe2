// Runs the page test once per planted fault (faults.mjs) and says, for each, which checks failed; a
// fault that none of the checks it names catches fails this run.
//   node check-faults.mjs [--only NAME] [page-test options]
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { FAULTS } from './faults.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : null;
let missed = 0;
for (const fault of FAULTS.filter((f) => !only || f.name === only)) {
  let out = '';
  try {
    out = execFileSync('node', [path.join(HERE, 'page-test.mjs'), '--fault', fault.name,
      '--out', path.join(HERE, '../../build/wasm/page-test-faults', fault.name)], { encoding: 'utf8', timeout: 600000 });
  } catch (error) {
    out = error.stdout || '';
  }
  const failed = out.split('\n').filter((l) => l.startsWith('FAIL')).map((l) => l.slice(6).split('  ')[0]);
  const caught = fault.catches.every((name) => failed.some((f) => f.includes(name)));
  if (!caught) missed += 1;
  console.log(`${caught ? 'caught ' : 'MISSED '} ${fault.name}: failed ${failed.length ? failed.map((f) => `"${f}"`).join(', ') : 'nothing'}`);
}
process.exit(missed === 0 ? 0 : 1);
