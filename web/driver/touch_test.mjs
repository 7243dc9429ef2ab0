import { writeFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import { gameUrl, letterbox, until, waitForEvent } from "./game_state.mjs";
import { readPrefs } from "./page.mjs";
import { blackShare, decodePng } from "./png.mjs";

// A phone's viewport: CSS pixels, and device pixels to each (as a phone has).
const kWidth = 390, kHeight = 844, kPixelRatio = 3;

// A phone: a 390x844 touch viewport, touches only, the page with its window (real time). From
// the title, start, keep the suggested name and hatch the egg; the room's saves name the pet,
// and its picture fills the game's letterbox. Each tap waits for the game's event log to show
// the scene it is meant for, so a slow machine only takes longer. Canvas positions (640x1136,
// y down) map through the letterbox. Resolves to what went wrong (nothing: passed).
export async function touchTest(browser, url, out) {
  const context = await browser.createBrowserContext();
  const dir = path.join(out, "touch");
  mkdirSync(dir, { recursive: true });
  const page = await context.newPage();
  try {
    await page.setViewport({ width: kWidth, height: kHeight, hasTouch: true, isMobile: true,
      deviceScaleFactor: kPixelRatio });
    await page.goto(gameUrl(url, ["--ads=off"]));
    const box = letterbox(kWidth, kHeight);
    const tap = (x, y) => page.touchscreen.tap(box.x + x * box.scale, box.y + y * box.scale);
    await waitForEvent(page, "scene", { name: "SceneTitle" });
    await tap(320, 758);  // start
    await waitForEvent(page, "scene", { name: "SceneCreate" });
    await tap(440, 955);  // the suggested name is fine
    await waitForEvent(page, "scene", { name: "SceneGame" });
    const prefs = await until(async () => {
      const text = await readPrefs(page);
      return /"petName"\s*:\s*"[^"]+"/.test(text) && text;
    }, "the room's saves naming the pet");
    writeFileSync(path.join(dir, "prefs.json"), prefs);
    const shot = Buffer.from(await page.screenshot({ path: path.join(dir, "room.png") }));
    const black = blackShare(decodePng(shot),
        letterbox(kWidth * kPixelRatio, kHeight * kPixelRatio));
    return black < 0.02 ? [] :
      [`${(black * 100).toFixed(0)}% of the letterbox black: the room does not fill it`];
  } catch (e) {
    await page.screenshot({ path: path.join(dir, "last.png") }).catch(() => {});
    return [e.message];
  } finally {
    await context.close();
  }
}
