import { mkdirSync } from "node:fs";
import path from "node:path";
import { gameUrl, letterbox, until, waitForEvent } from "./game_state.mjs";
import { readPrefs } from "./page.mjs";

const kWidth = 800, kHeight = 600;

// A desktop browser's landscape window, played by mouse and keyboard in real time. Once the
// game runs, the canvas's pixels are its CSS box's (times the pixel ratio), so the game
// letterboxes itself instead of being stretched; then from the title: start, type a name in
// place of the suggested one, next; the saves name the pet. Each step waits for the game's
// event log to show the scene it is meant for. Resolves to what went wrong (nothing: passed).
export async function windowTest(browser, url, out) {
  const context = await browser.createBrowserContext();
  const dir = path.join(out, "window");
  mkdirSync(dir, { recursive: true });
  const page = await context.newPage();
  try {
    await page.setViewport({ width: kWidth, height: kHeight });
    await page.goto(gameUrl(url, ["--ads=off"]));
    await waitForEvent(page, "scene", { name: "SceneTitle" });
    const size = await page.evaluate(() => {
      const box = Module.canvas.getBoundingClientRect();
      return { pixels: [Module.canvas.width, Module.canvas.height],
        box: [box.width, box.height].map((v) => Math.trunc(v * devicePixelRatio)) };
    });
    if (size.pixels[0] !== size.box[0] || size.pixels[1] !== size.box[1])
      return [`canvas ${size.pixels.join("x")}, its box ${size.box.join("x")}: stretched`];
    const box = letterbox(kWidth, kHeight);
    const click = (x, y) => page.mouse.click(box.x + x * box.scale, box.y + y * box.scale);
    await page.screenshot({ path: path.join(dir, "title.png") });
    await click(320, 758);  // start
    await waitForEvent(page, "scene", { name: "SceneCreate" });
    await click(320, 248);  // the name field
    await until(() => page.evaluate(() => document.activeElement?.id === "text-entry"),
      "the name field taking text");
    for (let i = 0; i < 20; ++i) await page.keyboard.press("Backspace");
    await page.keyboard.type("Hazel");
    await page.screenshot({ path: path.join(dir, "naming.png") });
    await click(440, 955);  // next
    const prefs = await until(async () => {
      const text = await readPrefs(page);
      return /"petName"/.test(text) && text;
    }, "the saves naming the pet");
    await page.screenshot({ path: path.join(dir, "hatching.png") });
    return /"petName"\s*:\s*"Hazel"/.test(prefs) ? [] : [`saves ${prefs.trim()}`];
  } catch (e) {
    await page.screenshot({ path: path.join(dir, "last.png") }).catch(() => {});
    return [e.message];
  } finally {
    await context.close();
  }
}
