/*
 * Passes a link to SystemShare, or merely records it when there is no clipboard, then reports the
 * result and shows a toast for a copy or a recorded share. The toast is a root object looked up by
 * name and built if none is found. Each showing starts a timer coroutine, and a shared counter
 * tells that timer whether its showing is still the latest.
 */
#include "engine/sdk/share_sheet.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/flow/task.h"
#include "engine/sdk/system_share.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_lookup.h"

namespace engine {

namespace {

constexpr const char* kToastName = "[ShareToast]";
// Above the game's popups, below nothing that matters: the toast takes no taps.
constexpr int kToastSortOrder = 900;

// Hides the toast once its time is up, unless a later share showed it again.
Task<> HideToastAsync(Ref<GameObject> toast, unsigned shownAs, std::shared_ptr<unsigned> serial) {
  co_await DelayReal(ShareSheet::kToastSeconds);
  // The toast may be gone by now, hence the null check. With shares at 0 s and 1 s, the first
  // timer wakes at 1.5 s holding 1 while the counter reads 2, so the toast stays up until the
  // second timer ends at 2.5 s.
  if (GameObject* object = toast.get(); object && *serial == shownAs) object->SetActive(false);
}

GameObject* BuildToast(Engine& engine) {
  GameObject* root = engine.CreateObject(kToastName);
  root->AddComponent<Canvas>()->sortOrder = kToastSortOrder;
  GameObject* box = engine.CreateObject("box", root);
  auto* rect = box->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 0};
  rect->anchoredPosition = {0, 220};
  rect->sizeDelta = {360, 80};
  auto* back = box->AddComponent<Image>();
  back->color = {0.357f, 0.227f, 0.161f, 0.9f};
  back->raycastTarget = false;
  GameObject* text = engine.CreateObject("txt", box);
  auto* textRect = text->AddComponent<RectTransform>();
  textRect->anchorMin = {0, 0};
  textRect->anchorMax = {1, 1};
  auto* label = text->AddComponent<Label>();
  label->SetText(LocalText(engine, "share_link_copied", "Link copied"));
  label->fontSize = 30;
  label->color = {1, 0.957f, 0.878f, 1};
  label->raycastTarget = false;
  // A scene load within the toast's 1.5 seconds must not take it off the screen.
  engine.KeepAcrossLoads(root);
  return root;
}

}  // namespace

ShareSheet::ShareSheet(Engine& engine, std::function<bool(const std::string&)> copyToClipboard,
                       std::function<void(const std::string&)> onShared)
    : engine_(engine),
      copyToClipboard_(std::move(copyToClipboard)),
      onShared_(std::move(onShared)) {}

// The callback captures link and onResult by value, as the outcome may arrive after this returns.
// It also captures this, so the sheet must outlive a pending share.
void ShareSheet::Share(const std::string& link, const std::function<void(ShareResult)>& onResult) {
  if (!copyToClipboard_) {
    if (onShared_) onShared_(link);
    ShowToast();
    if (onResult) onResult(ShareResult::Shared);
    return;
  }
  // The toast tells only what happened: a link the system's own sheet shared needs none.
  SystemShare(engine_, link, copyToClipboard_, [this, link, onResult](ShareOutcome outcome) {
    if (outcome == ShareOutcome::Nothing) {
      std::fprintf(stderr, "share: the clipboard refused the link\n");
      if (onResult) onResult(ShareResult::Failed);
      return;
    }
    if (onShared_) onShared_(link);
    if (outcome == ShareOutcome::Copied) ShowToast();
    if (onResult) onResult(ShareResult::Shared);
  });
}

void ShareSheet::ShowToast() {
  GameObject* toast = engine_.FindRoot(kToastName);
  if (!toast) toast = BuildToast(engine_);
  toast->SetActive(true);
  // The timer holds its own share of the counter, so the counter outlives the sheet if need be.
  engine_.tasks().Forget(HideToastAsync(toast->ref(), ++*serial_, serial_));
}

}  // namespace engine
