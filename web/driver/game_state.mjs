// What a check can see of the game in a page: its event log, read inside the page, which is how
// a check waits for the game (never for the clock), and where its canvas shows.

// The game's event log in a page started with `--events ${kEventsFile}` (page.mjs's runScript
// pages, and `gameUrl`'s).
export const kEventsFile = "/events.jsonl";

// What the game did so far, one object an event.
export function readEvents(page) {
  return page.evaluate((file) => {
    let text = "";
    try { text = FS.readFile(file, { encoding: "utf8" }); } catch (e) { }
    return text.split("\n").filter((line) => line).map((line) => JSON.parse(line));
  }, kEventsFile);
}

// The page's address with these game arguments, the event log among them.
export function gameUrl(url, args = []) {
  const query = new URLSearchParams();
  for (const arg of [...args, "--events=" + kEventsFile]) query.append("arg", arg);
  return url + "?" + query;
}

// Polls `probe` (async) until it gives something and resolves to that; fails naming `what`
// after `timeout` ms, an upper bound for a machine much slower than this one.
export async function until(probe, what, timeout = 90000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const found = await probe();
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeout / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Waits until the page's game logged an event of `kind` whose data has every field of `data`
// (a scene loaded, a sound started) and resolves to it: the game's own word that it got there.
export function waitForEvent(page, kind, data = {}, timeout = undefined) {
  const matches = (e) => e.kind === kind &&
      Object.entries(data).every(([key, value]) => e.data[key] === value);
  return until(async () => (await readEvents(page)).find(matches),
      `the event ${kind} ${JSON.stringify(data)}`, timeout);
}

// Where the game's 640x1136 canvas shows in a page of `width` x `height`: the letterbox it
// draws inside the page's canvas, {x, y, w, h} in the page's pixels, and their `scale`.
export function letterbox(width, height) {
  const scale = Math.min(width / 640, height / 1136);
  return { x: (width - 640 * scale) / 2, y: (height - 1136 * scale) / 2, w: 640 * scale,
    h: 1136 * scale, scale };
}
