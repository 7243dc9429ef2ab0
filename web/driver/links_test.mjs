import { readEvents } from "./game_state.mjs";
import { runScript } from "./page.mjs";

// The second mode's title, with the maker's server and the video host standing in locally:
// the promoted app's store page, the game's channel and web site, a video of the list and the
// search for more. The game runs in the page's window, so each link goes to the browser.
const kScript = `pref showEnding 1
wait 2.2
expect scene SceneTitle
wait 4
expect popup PopupCrossPromotion
tap [PopupManager]/PopupCrossPromotion/root/btn_ok
frames 2
tap SceneTitle/mode_2/btn_youtube
frames 2
tap SceneTitle/mode_2/btn_more
frames 2
tap SceneTitle/mode_2/btn_video
wait 1
expect popup PopupYoutubeWindow
tap [PopupManager]/PopupYoutubeWindow/root/scrollview/viewport/content/slot_0/btn
frames 2
tap [PopupManager]/PopupYoutubeWindow/root/btn_link
frames 2
`;

// Records what the page asks window.open for, and opens nothing.
function recordOpens(page) {
  return page.evaluateOnNewDocument(() => {
    window.bkOpened = [];
    window.open = (...args) => {
      window.bkOpened.push(args);
      return null;
    };
  });
}

// Every link the game opened (its event log) went to window.open, in order, for a new tab the
// game's page cannot be reached from. `webServer` is tools/web_test_server.py's address.
// Resolves to what went wrong (nothing: passed).
export async function linksTest(browser, url, webServer) {
  if (!webServer) return ["no --web-server to stand in for the maker's server"];
  const context = await browser.createBrowserContext();
  try {
    const args = `# args: --ads=off --server ${webServer} --video-host ${webServer}\n`;
    const run = await runScript(context, url, "links", args + kScript, {
      windowed: true, prepare: recordOpens,
      inspect: async (page) => ({ events: await readEvents(page),
        opened: await page.evaluate(() => window.bkOpened) }),
    });
    if (run.code !== 0) return [run.log.filter((l) => l.includes(".txt:")).join(" ")];
    const links = run.found.events.filter((e) => e.kind === "url").map((e) => e.data.url);
    const problems = [];
    if (links.length !== 5) problems.push(`the game opened ${links.length} links, not 5`);
    const opened = run.found.opened;
    if (JSON.stringify(opened.map((args) => args[0])) !== JSON.stringify(links))
      problems.push(`window.open got ${JSON.stringify(opened)} for ${JSON.stringify(links)}`);
    for (const [link, target, features] of opened) {
      if (target !== "_blank" || !/\bnoopener\b/.test(features || ""))
        problems.push(`${link} opened in "${target}" with "${features}"`);
    }
    return problems;
  } finally {
    await context.close();
  }
}
