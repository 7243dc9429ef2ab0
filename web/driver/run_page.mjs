// Runs the game's page in Debian's headless Chromium over the DevTools protocol, or with
// --browser firefox in its headless Firefox ESR over WebDriver BiDi.
//   node run_page.mjs [--browser firefox] --site DIR --out DIR [--desktop-shots DIR] SCRIPT...
// Each input script runs inside the page in a fresh browser profile ("--headless --script",
// as ctest runs it natively); the page reports the game's exit code, and each screenshot it
// took is compared with the desktop build's of the same name (a few pixels may differ).
// Then (--reload FOLDER) the reload test: a page names a pet and is closed; a new page in the
// same profile must find the pet; (--touch 1) a touch-only run in a phone's viewport; and
// (--window 1) a desktop window: the canvas takes its size, and a name typed there names the pet.
import { readFileSync, writeFileSync, mkdirSync, existsSync } from "node:fs";
import path from "node:path";
import { serve, launchChromium, launchFirefox, runScript } from "./page.mjs";
import { decodePng, differingShare } from "./png.mjs";
import { touchTest } from "./touch_test.mjs";
import { reloadTest } from "./reload_test.mjs";
import { windowTest } from "./window_test.mjs";

const kMaxDifferingShare = 0.02;  // of a screenshot's pixels, each off by more than 24 of 255

function parseArgs(argv) {
  const options = { scripts: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i].startsWith("--")) options[argv[i].slice(2)] = argv[++i];
    else options.scripts.push(argv[i]);
  }
  return options;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const site = path.resolve(options.site);
  const out = path.resolve(options.out);
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = options.browser === "firefox" ? await launchFirefox(options.firefox)
    : await launchChromium(options.chromium, ["--autoplay-policy=no-user-gesture-required"]);
  let failed = 0;
  try {
    for (const script of options.scripts) {
      const name = path.basename(script, ".txt");
      const context = await browser.createBrowserContext();
      const run = await runScript(context, url, name, readFileSync(script, "utf8"));
      await context.close();
      mkdirSync(path.join(out, name), { recursive: true });
      writeFileSync(path.join(out, name, "console.txt"), run.log.join("\n") + "\n");
      const notes = [];
      let ok = run.code === 0;
      if (!ok) notes.push(`exit ${run.code}: ${run.log.filter((l) => l.includes(".txt:")).join(" ")}`);
      for (const [file, bytes] of Object.entries(run.shots)) {
        writeFileSync(path.join(out, name, file), bytes);
        const desktop = options["desktop-shots"] && path.join(options["desktop-shots"], name, file);
        if (!desktop || !existsSync(desktop)) continue;
        const share = differingShare(decodePng(bytes), decodePng(readFileSync(desktop)));
        notes.push(`${file} ${(share * 100).toFixed(2)}%`);
        if (share > kMaxDifferingShare) ok = false;
      }
      console.log(`page: ${name} ${ok ? "ok" : "FAILED"} ${notes.join(", ")}`);
      if (!ok) ++failed;
    }
    if (options.touch) {
      const ok = await touchTest(browser, url, out);
      console.log(`page: touch ${ok ? "ok" : "FAILED"}`);
      if (!ok) ++failed;
    }
    if (options.window) {
      const ok = await windowTest(browser, url, out);
      console.log(`page: window ${ok ? "ok" : "FAILED"}`);
      if (!ok) ++failed;
    }
    if (options.reload) {
      const ok = await reloadTest(browser, url, options.reload);
      console.log(`page: reload ${ok ? "ok" : "FAILED"}`);
      if (!ok) ++failed;
    }
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error("page: " + (e && e.stack || e));
  process.exit(1);
});
