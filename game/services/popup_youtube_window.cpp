/*
 * Builds the video slots once, when the popup is created, and refills them each time it is
 * enabled. Creation finds the parts, copies the video list and clones a hidden template; enabling
 * connects the handlers and starts a routine that resets the slots and, at the end of the frame,
 * makes the first visibility check. Later checks come from the scroll view. The slot and video
 * lists run in parallel, so an index means the same video in both.
 */
#include "game/services/popup_youtube_window.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/service_lookup.h"
#include "engine/io/component_registry.h"
#include "engine/io/resources.h"
#include "engine/net/link_opener.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_tweens.h"
#include "game/app/build_settings.h"
#include "game/services/firebase_analytics_manager.h"
#include "game/services/youtube_slot.h"
#include "game/ui/popup_manager.h"

namespace game {

namespace {

// Joined with "+" and not escaped, so each word must already be fit for a URL; words A and B would
// give A+B.
constexpr const char* kTitleWords[] = {"Bramblekin"};

}  // namespace

std::string PopupYoutubeWindow::url_list() {
  std::string query;
  for (const char* word : kTitleWords)
    query += (query.empty() ? "" : "+") + std::string(word);
  return BuildSettings::Current().videoSearchLink + query;
}

PopupYoutubeWindow* PopupYoutubeWindow::OpenWindow() {
  engine::GameObject* object = PopupManager::GetInstance().Open(kName);
  auto* window = object ? object->GetComponent<PopupYoutubeWindow>() : nullptr;
  if (!window) return nullptr;
  window->InitTween();
  return window;
}

void PopupYoutubeWindow::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupYoutubeWindow");
  root = parts.RequiredObject("root");
  btn_link = parts.Required<engine::Button>("root/btn_link");
  btn_close = parts.Required<engine::Button>("root/btn_close");
  btn_close2 = parts.Required<engine::Button>("btn_close2");
  slot_template = parts.RequiredObject("root/scrollview/viewport/content/YoutubeSlot");
  content = parts.Required<engine::RectTransform>("root/scrollview/viewport/content");
  scrollRect = parts.Required<engine::ScrollView>("root/scrollview");
  viewport = parts.Required<engine::RectTransform>("root/scrollview/viewport");
  if (auto* t = slot_template.get()) t->SetActive(false);
  InitData();
  InitSlot();
}

void PopupYoutubeWindow::InitData() {
  list_data = YoutubeManager::GetInstance().GetData();
}

// Returning early leaves built_ false, which turns CheckVisibleSlots off. Stopping part-way
// through the loop still sets it, so a shorter list works as usual.
void PopupYoutubeWindow::InitSlot() {
  list_slot.clear();
  auto* resources = engine().Service<engine::Resources>();
  engine::GameObject* original = slot_template.get();
  engine::RectTransform* parent = content.get();
  if (!resources || !original || !parent) return;
  // No positions here: the content's layout stacks the slots and grows to hold them.
  for (std::size_t i = 0; i < list_data.size(); ++i) {
    engine::GameObject* clone = resources->Clone(*original, &parent->gameObject());
    if (!clone) break;  // the loader said why; the window lists what it could build
    clone->SetName("slot_" + std::to_string(i));  // distinct paths for scripts
    clone->SetActive(true);
    auto* slot = clone->GetComponent<YoutubeSlot>();
    if (!slot) {
      // Without its component the clone could not be filled, so it is removed rather than left as
      // a dead row.
      engine().Destroy(clone);
      break;
    }
    list_slot.push_back(slot->ref<YoutubeSlot>());
  }
  built_ = true;
}

void PopupYoutubeWindow::OnEnableChild() {
  InitEvent();
  StartRoutine(DisplayRoutine());
}

void PopupYoutubeWindow::OnDisableChild() {
  engine().tweens().Kill(tween);
  tween = {};
  RemoveEvent();
}

void PopupYoutubeWindow::InitTween() {
  auto* panel = root.get();
  auto* rect = panel ? panel->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  // An earlier slide must stop before the panel is put back at y = -1136, or both would move it.
  // The new one brings it up to 0 in a second, slowing towards the end.
  engine().tweens().Kill(tween);
  rect->anchoredPosition = {0, kHiddenY};
  tween = engine::DoAnchorPos(*rect, {0, 0}, kSlideSeconds).SetEase(engine::Ease::OutQuart);
}

void PopupYoutubeWindow::InitEvent() {
  if (auto* b = btn_close.get())
    _connections.Add(b->OnClick.Add(this, &PopupYoutubeWindow::OnClickClose));
  if (auto* b = btn_close2.get())
    _connections.Add(b->OnClick.Add(this, &PopupYoutubeWindow::OnClickClose));
  if (auto* b = btn_link.get())
    _connections.Add(b->OnClick.Add(this, &PopupYoutubeWindow::OnClickLink));
  if (auto* s = scrollRect.get())
    _connections.Add(s->OnValueChanged.Add(this, &PopupYoutubeWindow::OnScrollValueChanged));
}

void PopupYoutubeWindow::RemoveEvent() {
  _connections.Clear();
}

void PopupYoutubeWindow::OnClickClose() {
  Close();
}

void PopupYoutubeWindow::OnClickLink() {
  if (auto* links = engine::CurrentService<engine::LinkOpener>()) links->Open(url_list());
  FirebaseAnalyticsManager::Log("youtube-list");
}

void PopupYoutubeWindow::OnScrollValueChanged(engine::Vec2) {
  CheckVisibleSlots();
}

// Display has to come first: Init clears isVisible, and a slot that still has it set ignores Show.
// The wait gives the layout time to place the slots before their corners are compared.
engine::Routine PopupYoutubeWindow::DisplayRoutine() {
  Display();
  co_await engine::EndOfFrame{};
  CheckVisibleSlots();
}

void PopupYoutubeWindow::Display() {
  // Cloning may have stopped early, so the shorter list sets the end.
  for (std::size_t i = 0; i < list_slot.size() && i < list_data.size(); ++i) {
    if (YoutubeSlot* slot = list_slot[i].get()) slot->Init(list_data[i]);
  }
}

// Compares world heights: corner 1 gives the top, corner 0 the bottom. With a view from 100 to
// 500, a slot from 500 to 600 is shown and one from 501 to 601 is skipped. Running this on every
// scroll change is cheap, since Show returns at once for a slot already seen.
void PopupYoutubeWindow::CheckVisibleSlots() {
  if (!built_) return;
  const engine::RectTransform* view = viewport.get();
  if (!view) return;
  const auto viewCorners = view->GetWorldCorners();
  const float viewTop = viewCorners[1].y;
  const float viewBottom = viewCorners[0].y;
  for (const auto& ref : list_slot) {
    YoutubeSlot* slot = ref.get();
    const auto* rect = slot ? slot->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) continue;
    const auto corners = rect->GetWorldCorners();
    const float top = corners[1].y;
    const float bottom = corners[0].y;
    // Touching edges count as overlapping.
    if (bottom > viewTop || top < viewBottom) continue;
    slot->Show();
  }
}

}  // namespace game
