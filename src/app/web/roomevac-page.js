// The page: loads the module with the browser's persistent storage mounted, then either offers the
// headset's XR session ("Enter AR", or "Enter VR" where only immersive-vr exists) or, without an XR
// device, runs the desktop simulator's keyboard and mouse mode over the canvas.
import createRoomEvac from './roomevac.js';
import { WebXrSession } from './webxr-session.js';

const DATA = '/roomevac';
const canvas = document.getElementById('canvas');
const enter = document.getElementById('enter');
const note = document.getElementById('note');

// Save files and anchors live in IndexedDB: read back before the program starts, written back shortly
// after every change and when the page is hidden.
function mountStorage(module) {
  module.FS.mkdir(DATA);
  module.FS.mount(module.FS.filesystems.IDBFS, {}, DATA);
  module.addRunDependency('storage');
  module.FS.syncfs(true, (error) => {
    if (error) console.error('roomevac: stored files could not be read', error);
    module.removeRunDependency('storage');
  });
}

function keepStorage(module) {
  let busy = false;
  const flush = () => {
    if (busy) return;
    busy = true;
    module.FS.syncfs(false, (error) => {
      busy = false;
      if (error) console.error('roomevac: files could not be stored', error);
    });
  };
  setInterval(flush, 1000);
  document.addEventListener('visibilitychange', () => { if (document.hidden) flush(); });
  return flush;
}

async function start() {
  // A test harness may install an emulated XR device first.
  if (window.roomevacBeforeStart) await window.roomevacBeforeStart;
  const module = await createRoomEvac({ canvas, preRun: [mountStorage] });
  const persist = keepStorage(module);
  const xr = new WebXrSession(module, canvas);
  window.roomevac = { module, xr, persist, report: () => JSON.parse(module.ccall('roomevac_report', 'string', [], [])),
    operate: (control, value) => module.ccall('roomevac_operate', 'string', ['string', 'string'],
      [control, value === undefined ? '' : JSON.stringify(value)]) };
  const mode = await xr.supportedMode();
  if (!mode) {
    note.textContent = 'No XR device: the desktop simulator (click to look around with the mouse, Esc to let go; F1 lists the keys)';
    // The canvas draws at the size it is shown at.
    const fit = () => {
      canvas.width = Math.round(canvas.clientWidth * devicePixelRatio);
      canvas.height = Math.round(canvas.clientHeight * devicePixelRatio);
    };
    fit();
    addEventListener('resize', fit);
    module._roomevac_start_desktop();
    setTimeout(() => { note.hidden = true; }, 8000);
    canvas.addEventListener('click', () => { if (document.pointerLockElement !== canvas) canvas.requestPointerLock(); });
    canvas.focus();
    window.roomevac.mode = 'desktop';
    return;
  }
  enter.textContent = mode === 'immersive-ar' ? 'Enter AR' : 'Enter VR';
  enter.hidden = false;
  note.textContent = mode === 'immersive-ar' ? 'The room shows through' : 'No passthrough: the stand-in room is drawn';
  enter.addEventListener('click', async () => {
    enter.disabled = true;
    try {
      await xr.start(mode);
      window.roomevac.mode = mode;
      enter.hidden = true;
      note.textContent = 'In the headset';
    } catch (error) {
      note.textContent = `Could not start the XR session: ${error.message || error}`;
      enter.disabled = false;
    }
  });
  xr.onEnd = () => { persist(); setTimeout(() => location.reload(), 300); };
}

start().catch((error) => { note.textContent = `RoomEvac could not start: ${error.message || error}`; });
