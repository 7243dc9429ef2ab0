import { readFileSync } from "node:fs";
import path from "node:path";
import { runScript } from "./page.mjs";

// A pet named in one page is there in the next page of the same profile, after the first was
// closed: the saves went to IndexedDB.
export async function reloadTest(browser, url, folder) {
  const context = await browser.createBrowserContext();
  try {
    const named = await runScript(context, url, "first_run",
      readFileSync(path.join(folder, "first_run.txt"), "utf8"));
    if (named.code !== 0) return false;
    const found = await runScript(context, url, "reload_check",
      "# The pet named by the page before this one.\nframes 2\nexpect pref petName Hazel\n");
    return found.code === 0;
  } finally {
    await context.close();
  }
}
