// The page's side of the WebXR back end: the session, its frame loop, and what each frame says (viewer
// pose and eyes, controllers through the xr-standard gamepad, hands through their joints, detected
// planes and meshes) written into the module's WebXrFrame block before the module steps and draws.
// Poses are in the local-floor space, in WebXR's own axes; the C++ side mirrors them into the scene's.

const FRAME_FLOATS = 474;  // platform::WEBXR_FRAME_FLOATS
const FEATURES = ['plane-detection', 'mesh-detection', 'hit-test', 'hand-tracking', 'anchors'];

export class WebXrSession {
  constructor(module, canvas) {
    this.module = module;
    this.canvas = canvas;
    this.session = null;
    this.layerFramebuffer = null;
    this.roomAsked = 0;
    this.frames = 0;
    this.anchors = new Map();  // the module's anchor id -> XRAnchor
    this.anchorJobs = [];      // what needs an XRFrame, done at the start of the next one
    this.onEnd = null;
    module.roomevacXr = this;
  }

  /// 'immersive-ar', else 'immersive-vr', else null (no XR device: desktop mode).
  async supportedMode() {
    if (!navigator.xr) return null;
    for (const mode of ['immersive-ar', 'immersive-vr']) {
      try {
        if (await navigator.xr.isSessionSupported(mode)) return mode;
      } catch (error) { /* not offered */ }
    }
    return null;
  }

  async start(mode) {
    const session = await navigator.xr.requestSession(mode, { requiredFeatures: ['local-floor'], optionalFeatures: FEATURES });
    const gl = this.canvas.getContext('webgl2');  // the module's own context
    await gl.makeXRCompatible();
    const layer = new XRWebGLLayer(session, gl, { alpha: true, antialias: false });
    session.updateRenderState({ baseLayer: layer });
    this.space = await session.requestReferenceSpace('local-floor');
    const features = Array.from(session.enabledFeatures || []);
    this.features = features;
    this.anchorsOffered = features.includes('anchors') && typeof XRFrame !== 'undefined' && 'createAnchor' in XRFrame.prototype;
    const realRoom = mode === 'immersive-ar' && session.environmentBlendMode !== 'opaque';
    const detection = features.includes('plane-detection') || features.includes('mesh-detection');
    const frame = this.module._roomevac_start_xr(realRoom ? 1 : 0, detection ? 1 : 0);
    if (!frame) throw new Error('the scene could not be built');
    this.frameOffset = frame >> 2;
    this.session = session;
    this.layer = layer;
    session.addEventListener('end', () => { this.session = null; if (this.onEnd) this.onEnd(); });
    const loop = (time, xrFrame) => {
      if (!this.session) return;
      session.requestAnimationFrame(loop);
      this.onFrame(time, xrFrame);
    };
    session.requestAnimationFrame(loop);
  }

  /// Called by the module when it wants the room model; answered in the next frame.
  askRoom() { this.roomAsked += 1; }

  onFrame(time, frame) {
    const pose = frame.getViewerPose(this.space);
    if (!pose) return;
    this.layerFramebuffer = this.layer.framebuffer;
    for (const job of this.anchorJobs.splice(0)) job(frame);
    this.writeFrame(frame, pose);
    this.writeAnchorPoses(frame);
    while (this.roomAsked > 0) {
      this.roomAsked -= 1;
      this.module.ccall('roomevac_room_answer', null, ['string'], [JSON.stringify(this.readRoom(frame))]);
    }
    this.module._roomevac_xr_frame(time);
    this.frames += 1;
  }

  // The anchors module, for the module's WebXrAnchorService; every answer goes back by the anchor's id.
  // A promise of the runtime that never settles (createAnchor without the feature) fails after a while.
  within(promise, ms) {
    return Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error('no answer')), ms))]);
  }

  createAnchor(id, px, py, pz, qx, qy, qz, qw) {
    const made = (handle) => this.module.ccall('roomevac_anchor_made', null, ['number', 'string'], [id, handle]);
    if (!this.anchorsOffered) { setTimeout(() => made(''), 0); return; }
    this.anchorJobs.push((frame) => {
      this.within(frame.createAnchor(new XRRigidTransform({ x: px, y: py, z: pz }, { x: qx, y: qy, z: qz, w: qw }), this.space), 5000)
        .then((anchor) => { this.anchors.set(id, anchor); return this.within(anchor.requestPersistentHandle(), 5000); })
        .then((handle) => made(String(handle)), () => made(''));
    });
  }

  restoreAnchor(id, handle) {
    const made = (h) => this.module.ccall('roomevac_anchor_made', null, ['number', 'string'], [id, h]);
    if (!this.anchorsOffered || !this.session.restorePersistentAnchor) { setTimeout(() => made(''), 0); return; }
    this.within(this.session.restorePersistentAnchor(handle), 5000)
      .then((anchor) => { this.anchors.set(id, anchor); made(handle); }, () => made(''));
  }

  eraseAnchor(handle) {
    const deleted = (ok) => this.module.ccall('roomevac_anchor_deleted', null, ['string', 'number'], [handle, ok ? 1 : 0]);
    if (!this.session || !this.session.deletePersistentAnchor) { setTimeout(() => deleted(false), 0); return; }
    this.within(this.session.deletePersistentAnchor(handle), 5000).then(() => deleted(true), () => deleted(false));
  }

  releaseAnchor(id) {
    const anchor = this.anchors.get(id);
    if (anchor) anchor.delete();
    this.anchors.delete(id);
  }

  persistentHandles() {
    return JSON.stringify(Array.from((this.session && this.session.persistentAnchors) || []));
  }

  writeAnchorPoses(frame) {
    for (const [id, anchor] of this.anchors) {
      if (!frame.trackedAnchors || !frame.trackedAnchors.has(anchor)) continue;
      const pose = frame.getPose(anchor.anchorSpace, this.space);
      if (!pose) continue;
      const p = pose.transform.position;
      const q = pose.transform.orientation;
      this.module._roomevac_anchor_pose(id, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
    }
  }

  writeFrame(frame, pose) {
    const heap = this.module.HEAPF32;
    let at = this.frameOffset;
    const put = (v) => { heap[at] = v; at += 1; };
    const putPose = (t) => {
      if (!t) { for (let i = 0; i < 6; i += 1) put(0); put(1); return; }
      put(t.position.x); put(t.position.y); put(t.position.z);
      put(t.orientation.x); put(t.orientation.y); put(t.orientation.z); put(t.orientation.w);
    };
    const views = pose.views.slice(0, 2);
    put(views.length);
    putPose(pose.transform);
    for (let i = 0; i < 2; i += 1) {
      const view = views[i];
      const vp = view ? this.layer.getViewport(view) : null;
      put(vp ? vp.x : 0); put(vp ? vp.y : 0); put(vp ? vp.width : 0); put(vp ? vp.height : 0);
      putPose(view ? view.transform : null);
      for (let k = 0; k < 16; k += 1) put(view ? view.projectionMatrix[k] : 0);
    }
    const sources = Array.from(this.session.inputSources);
    const bySide = (side, hand) => sources.find((s) => s.handedness === side && Boolean(s.hand) === hand);
    const poseOf = (space) => { const p = space ? frame.getPose(space, this.space) : null; return p ? p.transform : null; };
    for (const side of ['left', 'right']) {
      const source = bySide(side, false);
      const pad = source && source.gamepad;
      const button = (i) => (pad && pad.buttons[i] ? pad.buttons[i].value : 0);
      put(source ? 1 : 0);
      putPose(source ? poseOf(source.gripSpace) : null);
      putPose(source ? poseOf(source.targetRaySpace) : null);
      put(button(0)); put(button(1));
      put(pad && pad.axes.length > 3 ? pad.axes[2] : 0); put(pad && pad.axes.length > 3 ? pad.axes[3] : 0);
      put(button(3)); put(button(4)); put(button(5)); put(button(6));
    }
    for (const side of ['left', 'right']) {
      const source = bySide(side, true);
      const joints = source ? Array.from(source.hand.values()).map((j) => frame.getJointPose(j, this.space)) : [];
      const tracked = joints.length === 25 && joints.every(Boolean);
      put(tracked ? 1 : 0);
      putPose(tracked ? poseOf(source.targetRaySpace) : null);
      for (let j = 0; j < 25; j += 1) putPose(tracked ? joints[j].transform : null);
    }
    if (at - this.frameOffset !== FRAME_FLOATS) throw new Error(`frame block: ${at - this.frameOffset} floats written`);
  }

  readRoom(frame) {
    const planes = Array.from(frame.detectedPlanes || []);
    const meshes = Array.from(frame.detectedMeshes || []);
    const poseArray = (space) => {
      const p = frame.getPose(space, this.space);
      if (!p) return null;
      const t = p.transform;
      return [t.position.x, t.position.y, t.position.z, t.orientation.x, t.orientation.y, t.orientation.z, t.orientation.w];
    };
    const answer = { failed: planes.length === 0 && meshes.length === 0, planes: [], meshes: [] };
    for (const plane of planes) {
      const pose = poseArray(plane.planeSpace);
      if (!pose || plane.polygon.length === 0) continue;
      const xs = plane.polygon.map((p) => p.x);
      const zs = plane.polygon.map((p) => p.z);
      answer.planes.push({ label: plane.semanticLabel || '', pose,
        bounds: [Math.min(...xs), Math.min(...zs), Math.max(...xs), Math.max(...zs)] });
    }
    for (const mesh of meshes) {
      const pose = poseArray(mesh.meshSpace);
      if (!pose || mesh.vertices.length < 3) continue;
      const low = [Infinity, Infinity, Infinity];
      const high = [-Infinity, -Infinity, -Infinity];
      for (let i = 0; i < mesh.vertices.length; i += 3) {
        for (let k = 0; k < 3; k += 1) {
          low[k] = Math.min(low[k], mesh.vertices[i + k]);
          high[k] = Math.max(high[k], mesh.vertices[i + k]);
        }
      }
      answer.meshes.push({ label: mesh.semanticLabel || '', pose, bounds: [...low, ...high] });
    }
    return answer;
  }
}
