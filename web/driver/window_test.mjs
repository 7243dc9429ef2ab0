import { mkdirSync } from "node:fs";
import path from "node:path";
import { readPrefs } from "./page.mjs";

// A desktop browser's landscape window, played by mouse and keyboard in real time. Once the
// game runs, the canvas's pixels are its CSS box's (times the pixel ratio), so the game
// letterboxes itself instead of being stretched; then from the title: start, type a name in
// place of the suggested one, next; the saves name the pet. Canvas positions (640x1136,
// y down) map through the letterbox.
export async function windowTest(browser, url, out) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const [w, h] = [800, 600];
    await page.setViewport({ width: w, height: h });
    await page.goto(url + "?arg=--ads%3Doff");
    await page.waitForFunction(() => window.Module && Module.calledRun,
      { timeout: 60000, polling: 200 });
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    await pause(1000);  // a few frames drawn
    const size = await page.evaluate(() => {
      const box = Module.canvas.getBoundingClientRect();
      return { pixels: [Module.canvas.width, Module.canvas.height],
        box: [box.width, box.height].map((v) => Math.trunc(v * devicePixelRatio)) };
    });
    mkdirSync(path.join(out, "window"), { recursive: true });
    if (size.pixels[0] !== size.box[0] || size.pixels[1] !== size.box[1]) {
      await page.screenshot({ path: path.join(out, "window", "title.png") });
      console.log(`page: window canvas ${size.pixels.join("x")}, its box ${size.box.join("x")}`);
      return false;
    }
    const scale = Math.min(w / 640, h / 1136);
    const at = (x, y) => [(w - 640 * scale) / 2 + x * scale, (h - 1136 * scale) / 2 + y * scale];
    // Generous pauses: the page runs in real time, and a busy machine draws fewer frames.
    await pause(20000);  // the start-up bar and the title's entrance
    await page.screenshot({ path: path.join(out, "window", "title.png") });
    await page.mouse.click(...at(320, 758));  // start
    await pause(3000);
    await page.mouse.click(...at(320, 248));  // the name field
    await pause(500);
    for (let i = 0; i < 20; ++i) await page.keyboard.press("Backspace");
    // The field applies a frame's typed text before its erasures: let the erasing land first.
    await pause(500);
    await page.keyboard.type("Hazel", { delay: 50 });
    await pause(500);
    await page.screenshot({ path: path.join(out, "window", "naming.png") });
    await page.mouse.click(...at(440, 955));  // next
    let prefs = "";
    for (let i = 0; i < 40 && !/"petName"/.test(prefs); ++i) {
      await pause(500);
      prefs = await readPrefs(page);
    }
    await page.screenshot({ path: path.join(out, "window", "hatching.png") });
    const named = /"petName"\s*:\s*"Hazel"/.test(prefs);
    if (!named) console.log(`page: window saves ${prefs.trim() || "(none)"}`);
    return named;
  } finally {
    await context.close();
  }
}
