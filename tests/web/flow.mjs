// The flow of tests/e2e/sessions/room_obstacles.json played in the page through the emulated headset,
// in SEM's captured living room instead of the stand-in room (so its places are the living room's),
// then a save with a room anchor, a reload and a load. Menu controls are operated by name, as a
// session's "ui" steps do; everything else goes through the emulated controllers and head.
import { changed, overlap, share } from './shots.mjs';

// The room's grey (SEM draws the captured room in shades of grey); what the scene draws is not grey.
const grey = ([r, g, b]) => Math.max(r, g, b) - Math.min(r, g, b) < 12 && r > 60;
const notGrey = (p) => !grey(p);
const LEFT = [0, 0, 0.5, 1];
const RIGHT = [0.5, 0, 1, 1];
const near = (a, b, d) => Math.hypot(a[0] - b[0], a[2] - b[2]) <= d;

// The captured room's furniture (SEM living_room volumes: tables, couch, lamps), floor centres in the
// scene's axes (WebXR's z mirrored).
const FURNITURE = [[1.26, 0.4], [-1.54, -0.2], [2.52, -1.02], [-1.53, 1.19], [2.26, 0.17], [-1.34, -0.67], [-1.35, 0.67]];
const PEOPLE = [[-0.4, 0.0, 1.2], [0.3, 0.0, 1.0], [-0.2, 0.0, 1.8], [0.5, 0.0, 1.6]];
const EXIT = [0.0, 0.0, -1.6];
const TABLE_TOP = [1.26, 0.9, 0.4];
const LOOK_UP = [0.0, 0.5, 1.0];
// Where the elapsed-time panel is drawn in each eye, fractions of the picture.
const TIMER_LEFT = [0.21, 0.47, 0.3, 0.52];
const TIMER_RIGHT = [0.695, 0.47, 0.785, 0.52];
const OVERVIEW = { position: [0.0, 1.6, -1.9], forward: [0.0, -0.45, 1.0] };

async function enter(page, base, session, check, first) {
  await page.goto(base, { waitUntil: 'load' });
  await page.waitForSelector('#enter:not([hidden])', { timeout: 60000 });
  const label = await page.$eval('#enter', (b) => b.textContent);
  await page.click('#enter');
  await page.waitForFunction(() => window.roomevac && window.roomevac.mode, { timeout: 60000 });
  await session.waitFrames(3);
  const report = await session.report();
  if (first) {
    check('the page offers "Enter AR" and enters immersive-ar with the real room showing',
      label === 'Enter AR' && report.realRoomShows && report.status === 'Align floor', { label, report: { ...report, people: undefined } });
  }
  // Floor: the tip touches the floor, A sets its height.
  await session.head([0, 1.6, 0]);
  await session.tip([0.0, 0.0, 0.8]);
  await session.press([['right', 'a-button']]);
  await session.until('the floor is set', (r) => r.status.startsWith('Obstacle placement'), 20);
}

let shotsDebug = async () => {};
async function peopleAndExit(session) {
  await session.operate('CharacterManager.EnterCharacterCreationMode');
  for (const at of PEOPLE) {
    const count = (await session.report()).people.length;
    await session.aim(at);
    if (process.env.DEBUG_SHOTS) await shotsDebug(session, at);
    await session.press([['right', 'a-button']]);
    await session.aim([at[0], 1.75, at[2]]);
    await session.press([['right', 'a-button']]);
    await session.until('a person placed and sized', (r) => r.people.length === count + 1, 20);
  }
}

export async function play({ page, base, session, shots, check }) {
  await enter(page, base, session, check, true);
  await session.head(OVERVIEW.position, OVERVIEW.forward);
  const bare = await shots.take(page, '01-floor-set');
  const eyes = [share(bare, LEFT, notGrey), share(bare, RIGHT, notGrey)];
  const eyesDiffer = changed({ ...bare, width: bare.width }, bare, LEFT) === 0 &&
    changed(halve(bare, 0), halve(bare, 1), [0, 0, 1, 1]) > 0.005;
  check('both eyes drawn, each at its own viewport, from its own position (the halves differ)',
    eyes.every((s) => s > 0.01) && eyesDiffer, { notGreyShare: eyes, halvesDiffer: changed(halve(bare, 0), halve(bare, 1), [0, 0, 1, 1]) });
  const top = [share(bare, [0, 0, 0.5, 0.12], grey), share(bare, [0.5, 0, 1, 0.12], grey)];
  check('the room shows through where nothing is drawn (top of each eye is the captured room)',
    top.every((s) => s > 0.85), { greyShare: top });

  // Obstacles from the room: the captured room's walls and furniture become obstacles.
  await session.operate('RoomObstacleMaker.CreateObstaclesFromRoom');
  const made = await session.until('obstacles from the room', (r) => /^Obstacles from the room/.test(r.success), 20);
  const count = Number((made.success.match(/: (\d+) new obstacles/) || [])[1]);
  const placed = made.obstacles.map((o) => o.centre || o.position);
  const furnitureCovered = FURNITURE.filter((f) => placed.some((p) => near(p, [f[0], 0, f[1]], 0.35)));
  const withObstacles = await shots.take(page, '02-obstacles-from-room');
  const drawn = changed(bare, withObstacles, [0, 0, 1, 1]);
  check('obstacles made from the captured room\'s planes and volumes, drawn over the room',
    count > 0 && made.obstacles.length === count && furnitureCovered.length === FURNITURE.length && drawn > 0.05,
    { message: made.success, obstacles: made.obstacles.length, furnitureCovered: furnitureCovered.length, changedShare: drawn });

  await session.head([0, 1.6, 0]);
  shotsDebug = async (s, at) => { await shots.take(page, `debug-aim-${at.join('_')}`); console.log(JSON.stringify({ ...(await s.report()), people: undefined, obstacles: undefined })); };
  await peopleAndExit(session);
  await session.operate('RoomObstacleMaker.CreateObstaclesFromRoom');
  const again = await session.until('obstacles from the room again', (r) => /no new|0 new obstacles/.test(r.success), 20);
  check('obstacles from the room a second time add none', /0 new obstacles/.test(again.success), again.success);

  // An exit (the living room has no door), demo mode, a fire on the table, the run.
  await session.operate('GameManager.SetCreationMode', false);
  await session.aim(EXIT);
  await session.press([['right', 'a-button']]);
  await session.until('an exit', (r) => r.destinations.length === 1, 20);
  await session.press([['left', 'thumbstick'], ['right', 'thumbstick']]);
  await session.waitFrames(4);
  await session.aim(TABLE_TOP);
  await session.press([['right', 'trigger']]);
  await session.until('a fire', (r) => r.fires === 1, 20);
  await session.head(OVERVIEW.position, OVERVIEW.forward);
  const beforeRun = await shots.take(page, '03-before-run');
  await session.press([['right', 'a-button']]);
  await session.waitFrames(10);
  const running = await session.report();
  const during = await shots.take(page, '04-running');
  const ran = await session.until('everyone out and the elapsed time shown', (r) => r.timer !== '', 120);
  // The panels hang in front of the head: looking up, away from the people, the elapsed time is all
  // that differs from the same view once B has hidden it again.
  await session.head([0, 1.6, 0], LOOK_UP);
  const after = await shots.take(page, '05-elapsed-time');
  await session.press([['right', 'b-button']]);  // back to the starting poses, the elapsed time hidden
  await session.until('the elapsed time hidden', (r) => r.timer === '', 20);
  await session.head([0, 1.6, 0], LOOK_UP);
  const hidden = await shots.take(page, '05b-elapsed-time-hidden');
  const moved = ran.people.map((p) => p.moved);
  check('people flee: they move towards the exit and the picture of them changes',
    running.people.some((p) => p.moved > 0.1) && moved.every((m) => m > 1.0) && changed(beforeRun, during, [0, 0.3, 1, 1]) > 0.01,
    { movedWhileRunning: running.people.map((p) => +p.moved.toFixed(2)), movedAtEnd: moved.map((m) => +m.toFixed(2)), changed: changed(beforeRun, during, [0, 0.3, 1, 1]) });
  const timerShown = [changed(hidden, after, TIMER_LEFT), changed(hidden, after, TIMER_RIGHT)];
  const elsewhere = changed(hidden, after, [0, 0, 1, 0.3]);
  check('the elapsed time shows, in both eyes, on its panel in front of the head',
    /\d/.test(ran.timer) && timerShown.every((c) => c > 0.5) && elsewhere < 0.02,
    { timer: ran.timer, panelChanged: timerShown, changedElsewhere: elsewhere });

  // Save with a room anchor, reload the page, load: the room comes back at the same place.
  await session.press([['left', 'thumbstick'], ['right', 'thumbstick']]);  // leave demo mode
  await session.waitFrames(4);
  await session.operate('UIManager.SetSaveLoadVisibility', true);
  await session.operate('UIManager.OnToggleSaveLoadMode', false);
  await session.tip([0.0, 0.0, 0.6]);
  await session.press([['right', 'a-button']]);
  await session.until('the room anchor placed', (r) => r.status === 'Room anchor\nDone, use menu to continue', 20);
  await session.operate('fileNameDropdown', 0);
  await session.operate('saveLoadContinueButton');
  const saved = await session.until('the save file written', (r) => r.success === 'Successfully created a save file!', 20);
  await page.evaluate(() => new Promise((done) => window.roomevac.module.FS.syncfs(false, done)));
  await session.operate('UIManager.SetSaveLoadVisibility', false);
  await session.head(OVERVIEW.position, OVERVIEW.forward);
  const savedShot = await shots.take(page, '06-saved');

  await enter(page, base, session, check, false);
  await session.operate('UIManager.SetSaveLoadVisibility', true);
  await session.operate('UIManager.OnToggleSaveLoadMode', true);
  await session.operate('fileNameDropdown', -1);
  await session.operate('saveLoadContinueButton');
  const loaded = await session.until('the save file loaded', (r) => r.obstacles.length === saved.obstacles.length && r.people.length === saved.people.length, 30);
  await session.operate('UIManager.SetSaveLoadVisibility', false);
  await session.head(OVERVIEW.position, OVERVIEW.forward);
  const loadedShot = await shots.take(page, '07-loaded-after-reload');
  const same = saved.obstacles.every((o, i) => near(o.position, loaded.obstacles[i].position, 0.02)) &&
    saved.people.every((p, i) => near(p.position, loaded.people[i].position, 0.05));
  // What was drawn over the room when saved is drawn at the same pixels after the load.
  const kept = overlap(savedShot, loadedShot, notGrey);
  check('after a reload of the page the saved room loads again at the same place (positions and picture)',
    same && loaded.destinations.length === 1 && kept > 0.9,
    { obstacles: loaded.obstacles.length, people: loaded.people.length, samePlaces: same, drawnAgainShare: kept });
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
