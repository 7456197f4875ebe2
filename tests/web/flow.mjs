// The flow of tests/e2e/sessions/room_obstacles.json played in the page through the emulated headset,
// in SEM's captured living room instead of the stand-in room (so its places are the living room's),
// then a save with a room anchor, a reload and a load, and the desktop mode of a browser without XR.
// Menu controls are operated by name, as a session's "ui" steps do; everything else goes through the
// emulated controllers and head. Each part ends in one check; a step of it that does not happen
// fails that check.
import { changed, overlap, share } from './shots.mjs';

// The room's grey (SEM draws the captured room in shades of grey); what the scene draws is not grey.
const grey = ([r, g, b]) => Math.max(r, g, b) - Math.min(r, g, b) < 12 && r > 60;
const notGrey = (p) => !grey(p);
const LEFT = [0, 0, 0.5, 1];
const RIGHT = [0.5, 0, 1, 1];
const near = (a, b, d) => Math.hypot(a[0] - b[0], a[2] - b[2]) <= d;

// The captured room (SEM living_room) in the scene's axes (WebXR's z mirrored): floor centres of its
// furniture volumes (tables, couch, lamps) and of its six walls.
const FURNITURE = [[1.26, 0.4], [-1.54, -0.2], [2.52, -1.02], [-1.53, 1.19], [2.26, 0.17], [-1.34, -0.67], [-1.35, 0.67]];
const WALLS = [[1.2, 2.12], [-2.94, 0.23], [-0.03, -2.08], [2.15, 1.74], [-0.84, 2.46], [3.0, -0.22]];
const PEOPLE = [[-0.4, 0.0, 1.2], [0.3, 0.0, 1.0], [-0.2, 0.0, 1.8], [0.5, 0.0, 1.6]];
const EXIT = [0.0, 0.0, -1.6];
const TABLE_TOP = [1.26, 0.9, 0.4];
const LOOK_UP = [0.0, 0.5, 1.0];
// The band of each eye, fractions of the picture, where the head's panels hang while looking up.
const TIMER_LEFT = [0.0, 0.3, 0.5, 0.62];
const TIMER_RIGHT = [0.5, 0.3, 1.0, 0.62];
const OVERVIEW = { position: [0.0, 1.6, -1.9], forward: [0.0, -0.45, 1.0] };

/// Runs a part of the flow whose check is `name`: `body` returns [ok, detail].
async function part(check, name, body) {
  try {
    const [ok, detail] = await body();
    check(name, ok, detail);
    return ok;
  } catch (error) {
    check(name, false, String(error && error.message || error));
    return false;
  }
}

/// Opens the page, enters the session with "Enter AR" and sets the floor; returns what it saw.
async function enter(page, base, session) {
  await page.goto(base, { waitUntil: 'load' });
  await page.waitForSelector('#enter:not([hidden])', { timeout: 60000 });
  const label = await page.$eval('#enter', (b) => b.textContent);
  await page.click('#enter');
  await page.waitForFunction(() => window.roomevac && window.roomevac.mode, { timeout: 60000 });
  // A new start restarts the application's interaction cooldown: the first press waits it out.
  session.lastAction = Date.now();
  await session.waitFrames(3);
  const report = await session.report();
  // Floor: the tip touches the floor, A sets its height; pressed again, as a user would, when a slow
  // start of the page let the cooldown swallow the press.
  await session.head([0, 1.6, 0]);
  await session.tip([0.0, 0.0, 0.8]);
  const floorSet = (r) => r.status.startsWith('Obstacle placement');
  for (let attempt = 1; ; ++attempt) {
    await session.press([['right', 'a-button']]);
    try {
      await session.until('the floor is set', floorSet, attempt < 3 ? 8 : 20);
      break;
    } catch (error) {
      if (attempt >= 3) throw error;
    }
  }
  return { label, report };
}

async function placePeople(session) {
  await session.operate('CharacterManager.EnterCharacterCreationMode');
  for (const at of PEOPLE) {
    const count = (await session.report()).people.length;
    await session.aim(at);
    await session.press([['right', 'a-button']]);
    await session.aim([at[0], 1.75, at[2]]);
    await session.press([['right', 'a-button']]);
    await session.until('a person placed and sized', (r) => r.people.length === count + 1, 20);
  }
}

export async function play({ page, base, session, shots, check }) {
  const seen = {};
  await part(check, 'the page offers "Enter AR" and enters immersive-ar with the real room showing', async () => {
    const { label, report } = await enter(page, base, session);
    return [label === 'Enter AR' && report.realRoomShows && report.status === 'Align floor',
      { label, realRoomShows: report.realRoomShows, status: report.status }];
  });
  await session.head(OVERVIEW.position, OVERVIEW.forward);
  const bare = await shots.take(page, '01-floor-set');
  // The emulated room alone: the emulator composites the page's canvas over its own drawing of the
  // captured room, so hiding the page's canvas for a moment leaves only the room.
  await page.evaluate(() => { document.getElementById('canvas').style.visibility = 'hidden'; });
  await session.waitFrames(2);
  const roomOnly = await shots.take(page, '01b-room-alone');
  await page.evaluate(() => { document.getElementById('canvas').style.visibility = ''; });
  await session.waitFrames(2);
  await part(check, 'both eyes drawn, each at its own viewport, from its own position (the halves differ)', async () => {
    const eyes = [share(bare, LEFT, notGrey), share(bare, RIGHT, notGrey)];
    const halves = changed(halve(bare, 0), halve(bare, 1), [0, 0, 1, 1]);
    return [eyes.every((s) => s > 0.01) && halves > 0.005, { notGreyShare: eyes, halvesDiffer: halves }];
  });
  await part(check, 'the room shows through where nothing is drawn (the top of each eye is the captured room, unchanged)', async () => {
    const top = [changed(roomOnly, bare, [0, 0, 0.5, 0.12]), changed(roomOnly, bare, [0.5, 0, 1, 0.12])];
    const drawn = [changed(roomOnly, bare, LEFT), changed(roomOnly, bare, RIGHT)];
    return [top.every((c) => c < 0.03) && drawn.every((c) => c > 0.01), { topChanged: top, eyeChanged: drawn }];
  });

  await part(check, 'obstacles made from the captured room\'s walls (planes) and furniture (meshes), drawn over the room', async () => {
    await session.operate('RoomObstacleMaker.CreateObstaclesFromRoom');
    const made = await session.until('obstacles from the room', (r) => /^Obstacles from the room/.test(r.success), 20);
    seen.firstMessage = made.success;
    const count = Number((made.success.match(/: (\d+) new obstacles/) || [])[1]);
    const placed = made.obstacles.map((o) => o.centre || o.position);
    const covered = (list) => list.filter((f) => placed.some((p) => near(p, [f[0], 0, f[1]], 0.35))).length;
    const withObstacles = await shots.take(page, '02-obstacles-from-room');
    const drawn = changed(bare, withObstacles, [0, 0, 1, 1]);
    return [count > 0 && made.obstacles.length === count && covered(FURNITURE) === FURNITURE.length &&
      covered(WALLS) === WALLS.length && drawn > 0.05,
    { message: made.success, obstacles: made.obstacles.length, furniture: covered(FURNITURE), walls: covered(WALLS), changedShare: drawn }];
  });

  await part(check, 'obstacles from the room a second time add none', async () => {
    await session.head([0, 1.6, 0]);
    await placePeople(session);
    await session.operate('RoomObstacleMaker.CreateObstaclesFromRoom');
    const again = await session.until('obstacles from the room again',
      (r) => /^Obstacles from the room/.test(r.success) && r.success !== seen.firstMessage, 20);
    return [/: 0 new obstacles/.test(again.success), again.success];
  });

  let beforeRun = null;
  let ran = null;
  await part(check, 'people flee: they move towards the exit and the picture of them changes', async () => {
    // An exit (the living room has no door), demo mode, a fire on the table, the run.
    await session.operate('GameManager.SetCreationMode', false);
    await session.aim(EXIT);
    await session.press([['right', 'a-button']]);
    await session.until('an exit', (r) => r.destinations.length === 1, 20);
    await session.press([['left', 'thumbstick'], ['right', 'thumbstick']]);
    await session.aim(TABLE_TOP);
    await session.press([['right', 'trigger']]);
    await session.until('a fire on the table (demo mode)', (r) => r.fires === 1, 20);
    await session.head(OVERVIEW.position, OVERVIEW.forward);
    beforeRun = await shots.take(page, '03-before-run');
    await session.press([['right', 'a-button']]);
    await session.waitFrames(10);
    const running = await session.report();
    const during = await shots.take(page, '04-running');
    ran = await session.until('everyone out and the elapsed time shown', (r) => r.timer !== '', 120);
    const moved = ran.people.map((p) => p.moved);
    const picture = changed(beforeRun, during, [0, 0.3, 1, 1]);
    return [running.people.some((p) => p.moved > 0.1) && moved.every((m) => m > 1.0) && picture > 0.01,
      { movedWhileRunning: running.people.map((p) => +p.moved.toFixed(2)), movedAtEnd: moved.map((m) => +m.toFixed(2)), changed: picture }];
  });

  await part(check, 'the elapsed time shows, in both eyes, on its panel in front of the head', async () => {
    if (!ran) throw new Error('no run');
    // The panels hang in front of the head: looking up, away from the people, the elapsed time is all
    // that differs from the same view once B has hidden it again.
    await session.head([0, 1.6, 0], LOOK_UP);
    const shown = await shots.take(page, '05-elapsed-time');
    await session.press([['right', 'b-button']]);  // back to the starting poses, the elapsed time hidden
    await session.until('the elapsed time hidden', (r) => r.timer === '', 20);
    await session.head([0, 1.6, 0], LOOK_UP);
    const hidden = await shots.take(page, '05b-elapsed-time-hidden');
    const panel = [changed(hidden, shown, TIMER_LEFT), changed(hidden, shown, TIMER_RIGHT)];
    const elsewhere = changed(hidden, shown, [0, 0, 1, 0.3]);
    return [/\d/.test(ran.timer) && panel.every((c) => c > 0.03) && elsewhere < 0.02,
      { timer: ran.timer, panelChanged: panel, changedElsewhere: elsewhere }];
  });

  await part(check, 'after a reload of the page the saved room loads again at the same place, through the browser\'s persistent anchor', async () => {
    // Save with a room anchor: the tip at the anchor spot, A, Continue.
    await session.press([['left', 'thumbstick'], ['right', 'thumbstick']]);  // leave demo mode
    await session.operate('UIManager.SetSaveLoadVisibility', true);
    await session.operate('UIManager.OnToggleSaveLoadMode', false);
    await session.tip([0.0, 0.0, 0.6]);
    await session.press([['right', 'a-button']]);
    await session.until('the room anchor placed', (r) => r.status === 'Room anchor\nDone, use menu to continue', 20);
    await session.operate('fileNameDropdown', 0);
    await session.operate('saveLoadContinueButton');
    const saved = await session.until('the save file written', (r) => r.success === 'Successfully created a save file!', 20);
    // The room anchor is the browser's: made by the anchors module, kept under its persistent handle.
    const kept = await page.evaluate(() => Array.from(window.roomevac.xr.session.persistentAnchors || []));
    await session.operate('UIManager.SetSaveLoadVisibility', false);
    await session.head(OVERVIEW.position, OVERVIEW.forward);
    const savedShot = await shots.take(page, '06-saved');
    await new Promise((r) => setTimeout(r, 2500));  // the page stores its files within a second or so

    // Reload: a new start of the application, the same room; load the last file.
    await enter(page, base, session);
    await session.operate('UIManager.SetSaveLoadVisibility', true);
    await session.operate('UIManager.OnToggleSaveLoadMode', true);
    await session.operate('fileNameDropdown', -1);
    await session.operate('saveLoadContinueButton');
    const loaded = await session.until('the save file loaded',
      (r) => r.obstacles.length === saved.obstacles.length && r.people.length === saved.people.length, 30);
    const restored = await page.evaluate(() => Array.from(window.roomevac.xr.session.persistentAnchors || []));
    await session.operate('UIManager.SetSaveLoadVisibility', false);
    await session.head(OVERVIEW.position, OVERVIEW.forward);
    const loadedShot = await shots.take(page, '07-loaded-after-reload');
    const same = saved.obstacles.every((o, i) => near(o.position, loaded.obstacles[i].position, 0.02)) &&
      saved.people.every((p, i) => near(p.position, loaded.people[i].position, 0.05));
    // What was drawn over the room when saved is drawn at the same pixels after the load.
    const drawnAgain = overlap(savedShot, loadedShot, notGrey);
    const anchorKept = saved.anchor !== '' && kept.includes(saved.anchor) && restored.includes(saved.anchor) &&
      loaded.anchor === saved.anchor;
    return [same && loaded.destinations.length === 1 && drawnAgain > 0.9 && anchorKept,
      { obstacles: loaded.obstacles.length, people: loaded.people.length, samePlaces: same, drawnAgainShare: drawnAgain,
        anchor: saved.anchor, browserHandlesAfterSave: kept, afterReload: restored, loadedAnchor: loaded.anchor }];
  });

  await part(check, 'without an XR device the page runs the desktop mode: the stand-in room drawn, W walks forward', async () => {
    await page.goto(`${base}?desktop`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.roomevac && window.roomevac.mode, { timeout: 60000 });
    const mode = await page.evaluate(() => window.roomevac.mode);
    await new Promise((r) => setTimeout(r, 1500));
    const standing = await shots.take(page, '08-desktop');
    const drawn = share(standing, [0, 0, 1, 1], (p) => p[0] + p[1] + p[2] > 30);
    await page.keyboard.down('KeyW');
    await new Promise((r) => setTimeout(r, 1200));
    await page.keyboard.up('KeyW');
    await new Promise((r) => setTimeout(r, 500));
    const walked = await shots.take(page, '09-desktop-walked');
    const moved = changed(standing, walked, [0, 0, 1, 1]);
    return [mode === 'desktop' && drawn > 0.9 && moved > 0.05, { mode, drawnShare: drawn, changedByWalking: moved }];
  });
}

/// One eye's half of a side-by-side picture, as a picture of its own.
function halve(shot, index) {
  const width = shot.width >> 1;
  const data = Buffer.alloc(width * shot.height * 4);
  for (let y = 0; y < shot.height; y += 1) {
    shot.data.copy(data, y * width * 4, (y * shot.width + index * width) * 4, (y * shot.width + index * width + width) * 4);
  }
  return { width, height: shot.height, data };
}
