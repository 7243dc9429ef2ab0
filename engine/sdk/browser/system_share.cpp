// The browser's share: its own share sheet where it has one, else its clipboard (SDL's
// clipboard stays inside the page). A share the player cancels or that fails falls back to the
// clipboard. The browser answers through a promise, so the outcome is picked up in a frame.
#include <emscripten.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/flow/task.h"
#include "engine/sdk/system_share.h"

namespace engine {

namespace {

// clang-format off
// Starts the share and returns its slot in Module.bkShares: 0 while pending, then 1 shared
// by the browser's sheet, 2 copied, 3 nothing.
EM_JS(int, BkStartShare, (const char* text), {
  const link = UTF8ToString(text);
  Module.bkShares = Module.bkShares || [];
  const slot = Module.bkShares.length;
  Module.bkShares.push(0);
  const nav = (typeof navigator === "undefined") ? undefined : navigator;
  const copy = () => {
    if (!nav || !nav.clipboard || !nav.clipboard.writeText) return Promise.resolve(3);
    return nav.clipboard.writeText(link).then(() => 2, () => 3);
  };
  const shared = (nav && nav.share) ? nav.share({url: link}).then(() => 1, copy)
                                    : copy();
  shared.then((outcome) => { Module.bkShares[slot] = outcome; });
  return slot;
});

EM_JS(int, BkShareOutcome, (int slot), {
  return Module.bkShares[slot];
});
// clang-format on

Task<> AwaitShareAsync(int slot, std::function<void(ShareOutcome)> done) {
  co_await Until([slot] { return BkShareOutcome(slot) != 0; });
  switch (BkShareOutcome(slot)) {
    case 1:
      done(ShareOutcome::SharedBySystem);
      break;
    case 2:
      done(ShareOutcome::Copied);
      break;
    default:
      done(ShareOutcome::Nothing);
      break;
  }
}

}  // namespace

void SystemShare(Engine& engine, const std::string& link,
                 const std::function<bool(const std::string&)>&,
                 std::function<void(ShareOutcome)> done) {
  engine.tasks().Forget(AwaitShareAsync(BkStartShare(link.c_str()), std::move(done)));
}

}  // namespace engine
