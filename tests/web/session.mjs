// Drives the emulated headset from the test: head and controller poses given in the scene's axes
// (left-handed, +z forward, metres), buttons pressed for a number of the page's XR frames, and the
// page's report polled until a condition holds.
const TIP = [0, -0.01, 0.06];
// Wall-clock time between two actions: more than the application's interaction cooldown in game time.
const COOLDOWN_MS = 1300;  // the controller tip in the controller's own axes (scene)

/// The quaternion (x, y, z, w) that turns WebXR's forward (-z) onto `d` (WebXR axes, unit length).
function towards(d) {
  const dot = -d[2];
  if (dot < -0.999999) return [0, 1, 0, 0];
  const axis = [d[1], -d[0], 0];  // (0, 0, -1) x d
  const q = [axis[0], axis[1], axis[2], 1 + dot];
  const n = Math.hypot(...q);
  return q.map((v) => v / n);
}
const webxr = (p) => [p[0], p[1], -p[2]];
const unit = (v) => { const n = Math.hypot(...v); return v.map((x) => x / n); };

export class Session {
  constructor(page, check) {
    this.page = page;
    this.check = check;
    this.lastAction = 0;
    this.controllers = { left: [-0.2, 1.3, 0.35], right: [0.2, 1.3, 0.35] };
  }

  async frames() { return this.page.evaluate(() => (window.roomevac && window.roomevac.xr ? window.roomevac.xr.frames || 0 : 0)); }

  /// Waits until the page has drawn `count` more XR frames.
  async waitFrames(count = 2) {
    const start = await this.frames();
    await this.page.waitForFunction((n) => (window.roomevac.xr.frames || 0) >= n, { timeout: 60000, polling: 50 }, start + count);
  }

  async report() { return this.page.evaluate(() => window.roomevac.report()); }

  /// Polls the report until `predicate(report)` holds; returns the report, or throws naming `what`.
  async until(what, predicate, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    let last = null;
    while (Date.now() < end) {
      last = await this.report();
      if (predicate(last)) return last;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`${what}: not within ${seconds} s; last report ${JSON.stringify({ ...last, people: undefined })}`);
  }

  async operate(control, value) {
    const answer = await this.page.evaluate((c, v) => window.roomevac.operate(c, v), control, value);
    if (answer) throw new Error(`${control}: ${answer}`);
    this.lastAction = Date.now();
    await this.waitFrames(2);
  }

  async setPose(target, position, rotation) {
    await this.page.evaluate((t, p, q) => {
      const device = window.emulated.device;
      const node = t === 'head' ? device : device.controllers[t];
      node.position.set(p[0], p[1], p[2]);
      node.quaternion.set(q[0], q[1], q[2], q[3]);
    }, target, position, rotation);
  }

  /// The head at `position`, looking along `forward` (scene axes).
  async head(position, forward = [0, 0, 1]) {
    await this.setPose('head', webxr(position), towards(unit(webxr(forward))));
    await this.waitFrames(2);
  }

  /// Turns the controller so that its ray passes through `target` (scene axes).
  async aim(target, side = 'right') {
    const from = this.controllers[side];
    const d = unit(webxr(target.map((v, i) => v - from[i])));
    await this.setPose(side, webxr(from), towards(d));
    await this.waitFrames(2);
  }

  /// Moves the controller, held level and forward, so that its tip is at `point` (scene axes).
  async tip(point, side = 'right') {
    const at = point.map((v, i) => v - TIP[i]);
    await this.setPose(side, webxr(at), [0, 0, 0, 1]);
    await this.waitFrames(2);
  }

  /// Holds buttons ("a-button", "trigger", "thumbstick", ...) of one or both controllers for some frames,
  /// once the application's interaction cooldown since the last action has passed.
  async press(buttons, frames = 2) {
    const wait = this.lastAction + COOLDOWN_MS - Date.now();
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    const set = (value) => this.page.evaluate((list, v) => {
      for (const [side, id] of list) window.emulated.device.controllers[side].updateButtonValue(id, v);
    }, buttons, value);
    await set(1);
    await this.waitFrames(frames);
    await set(0);
    this.lastAction = Date.now();
    await this.waitFrames(2);
  }
}
