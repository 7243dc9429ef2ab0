// Runs the game's page in Debian's headless Chromium over the DevTools protocol, or with
// --browser firefox in its headless Firefox ESR over WebDriver BiDi.
//   node run_page.mjs [--browser firefox] --site DIR --out DIR [--desktop-shots DIR] SCRIPT...
// Each input script runs inside the page in a fresh browser profile ("--headless --script",
// as ctest runs it natively); the page reports the game's exit code, and each screenshot it
// took is compared with the desktop build's of the same name (a few pixels may differ).
// Then the checks asked for: (--reload FOLDER) a page names a pet and is closed, a new page in
// the same profile must find the pet; (--touch 1) a touch-only run in a phone's viewport; (--window 1) a desktop
// window: the canvas takes its size, and a name typed there names the pet;
// (--share 1) the share sheet; (--links 1 --web-server URL) links in a new tab, with
// tools/web_test_server.py at URL for the web content; (--offline 1) offline play;
// (--sound 1) the title's sound; (--ime 1) a name typed through the browser's input
// method. See web/README.md.
import { readFileSync, writeFileSync, mkdirSync, existsSync } from "node:fs";
import path from "node:path";
import { serve, launchChromium, launchFirefox, runScript } from "./page.mjs";
import { decodePng, differingShare } from "./png.mjs";
import { touchTest } from "./touch_test.mjs";
import { reloadTest } from "./reload_test.mjs";
import { shareTest } from "./share_test.mjs";
import { linksTest } from "./links_test.mjs";
import { offlineTest } from "./offline_test.mjs";
import { soundTest } from "./sound_test.mjs";
import { imeTest } from "./ime_test.mjs";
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
  // The local web server (--web-server) has a throwaway authority the browser does not know.
  const browser = options.browser === "firefox" ? await launchFirefox(options.firefox)
    : await launchChromium(options.chromium,
      ["--autoplay-policy=no-user-gesture-required", "--ignore-certificate-errors"]);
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
    // Each further check is asked for by its flag; a check resolves to what went wrong.
    const checks = {
      touch: () => touchTest(browser, url, out),
      window: () => windowTest(browser, url, out),
      share: () => shareTest(browser, url),
      links: () => linksTest(browser, url, options["web-server"]),
      offline: () => offlineTest(browser, site, out),
      sound: () => soundTest(browser, url),
      ime: () => imeTest(browser, url, out),
      reload: () => reloadTest(browser, url, options.reload),
    };
    for (const [name, check] of Object.entries(checks)) {
      if (!options[name]) continue;
      const result = await check();
      const problems = Array.isArray(result) ? result : result ? [] : ["failed"];
      console.log(`page: ${name} ${problems.length ? "FAILED: " + problems.join("; ") : "ok"}`);
      if (problems.length) ++failed;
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
