import { writeFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import { readPrefs } from "./page.mjs";

// A phone: a 390x844 touch viewport, touches only, the page with its window (real time). From
// the title, start, keep the suggested name and hatch the egg; the room's saves name the pet.
// Canvas positions (640x1136, y down) map through the letterbox the game draws.
export async function touchTest(browser, url, out) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
    await page.goto(url + "?arg=--ads%3Doff");
    const scale = Math.min(390 / 640, 844 / 1136);
    const at = (x, y) => [(390 - 640 * scale) / 2 + x * scale, (844 - 1136 * scale) / 2 + y * scale];
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    // Generous pauses: the page runs in real time, and a busy machine draws fewer frames.
    await pause(20000);  // the start-up bar and the title's entrance
    await page.touchscreen.tap(...at(320, 758));  // start
    await pause(4000);
    await page.touchscreen.tap(...at(440, 955));  // the suggested name is fine
    let prefs = "";
    for (let i = 0; i < 40 && !/"petName"/.test(prefs); ++i) {
      await pause(500);
      prefs = await readPrefs(page);
    }
    mkdirSync(path.join(out, "touch"), { recursive: true });
    await page.screenshot({ path: path.join(out, "touch", "room.png") });
    writeFileSync(path.join(out, "touch", "prefs.json"), prefs);
    return /"petName"\s*:\s*"[^"]+"/.test(prefs);
  } finally {
    await context.close();
  }
}
