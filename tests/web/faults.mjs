// Faults planted in a served file of the page, one per run (page-test.mjs --fault NAME), each to show
// that the check named beside it catches it; check-faults.mjs runs them all.
export const FAULTS = [
  { name: 'opaque-session', catches: ['enters immersive-ar with the real room showing', 'the room shows through'],
    file: 'webxr-session.js', from: "const realRoom = mode === 'immersive-ar' && session.environmentBlendMode !== 'opaque';",
    to: 'const realRoom = false;' },
  { name: 'eyes-at-one-viewport', catches: ['both eyes drawn, each at its own viewport'],
    file: 'webxr-session.js', from: 'put(vp ? vp.x : 0);', to: 'put(0);' },
  { name: 'only-the-first-eye', catches: ['both eyes drawn', 'the elapsed time shows, in both eyes'],
    file: 'webxr-session.js', from: 'const views = pose.views.slice(0, 2);', to: 'const views = pose.views.slice(0, 1);' },
  { name: 'planes-not-read', catches: ['obstacles made from the captured room\'s walls'],
    file: 'webxr-session.js', from: 'for (const plane of planes) {', to: 'for (const plane of []) {' },
  { name: 'room-drifts-between-requests', catches: ['obstacles from the room a second time add none'],
    file: 'webxr-session.js', from: '    const poseArray = (space) => {',
    to: '    this.drift = (this.drift ?? -0.5) + 0.5; const drift = this.drift;\n    const poseArray = (space) => { const q = frame.getPose(space, this.space); if (!q) return null; const u = q.transform;\n      return [u.position.x + drift, u.position.y, u.position.z, u.orientation.x, u.orientation.y, u.orientation.z, u.orientation.w];' },
  { name: 'stick-clicks-not-read', catches: ['people flee'],
    file: 'webxr-session.js', from: 'put(button(3)); put(button(4));', to: 'put(0); put(button(4));' },
  { name: 'files-not-stored', catches: ['after a reload of the page the saved room loads again'],
    file: 'roomevac-page.js', from: '  setInterval(flush, 1000);', to: '  return () => {};' },
  { name: 'no-desktop-mode', catches: ['without an XR device the page runs the desktop mode'],
    file: 'roomevac-page.js', from: '    module._roomevac_start_desktop();', to: "    window.roomevac.mode = 'desktop';" },
];
