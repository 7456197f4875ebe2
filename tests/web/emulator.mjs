// Installs an emulated headset (IWER's Meta Quest 3, controllers and hands) with a captured room
// (SEM's living room: planes and meshes) before the page starts, and hands the test its handles.
import { XRDevice, metaQuest3 } from 'iwer';
import { SyntheticEnvironmentModule } from '@iwer/sem';

window.roomevacBeforeStart = (async () => {
  const device = new XRDevice(metaQuest3, { stereoEnabled: true });
  // Chromium has a navigator.xr of its own with no device behind it: replace it.
  device.installRuntime({ forceInstall: true });
  device.installSEM(SyntheticEnvironmentModule);
  const room = await (await fetch('/node_modules/@iwer/sem/captures/living_room.json')).json();
  device.sem.loadEnvironment(room);
  device.position.set(0, 1.6, 0);
  window.emulated = { device };
})();
