/*
 * Lets the player choose a variant for each part of the pet: one toggle group picks the part, the
 * other the variant, and the result goes into GameDataManager's customData. Positions carry the
 * meaning: an index in list_tab selects an entry of kTabParts, and an index in list_item is the
 * stored value itself. InitItemTab carries the record to the toggles, OnChangeItem carries a
 * toggle back to the record. Closing hides the popup only after the panel has slid out.
 */
#include "game/pet/popup_custom.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_tweens.h"
#include "game/app/game_data_manager.h"

namespace game {

namespace {

using CustomType = CustomData::CustomType;

// Must stay in the order of the tab toggles. A toggle beyond the fourth would read as 0 and its
// choices would be dropped.
constexpr CustomType kTabParts[] = {CustomType::Head, CustomType::Eye, CustomType::Body,
                                    CustomType::Etc};

bool IsTab(int index_tab) {
  return index_tab >= 0 && index_tab < static_cast<int>(std::size(kTabParts));
}

// The record's value for a tab; 0 for an index that is no tab.
int RecordValue(int index_tab) {
  if (!IsTab(index_tab)) return 0;
  return GameDataManager::GetInstance().customData.Get(kTabParts[index_tab]);
}

std::vector<engine::Ref<engine::Toggle>> TogglesUnder(const engine::ToggleGroup* group) {
  std::vector<engine::Ref<engine::Toggle>> toggles;
  if (!group) return toggles;
  // Collected while the popup is being shown for the first time, before its children are: ask
  // for inactive ones too and keep those the data switches on.
  for (engine::Toggle* toggle :
       group->gameObject().GetComponentsInChildren<engine::Toggle>(/*includeInactive=*/true)) {
    if (toggle->gameObject().activeSelf()) toggles.push_back(toggle->ref<engine::Toggle>());
  }
  return toggles;
}

// Gives -1 also when the toggle that is on is not in the list, as with one that was inactive when
// the list was collected.
int IndexOfFirstOn(const engine::ToggleGroup* group,
                   const std::vector<engine::Ref<engine::Toggle>>& list) {
  if (!group) return -1;
  const std::vector<engine::Toggle*> on = group->ActiveToggles();
  if (on.empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == on.front()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

engine::Event<> PopupCustom::OnClose;

void PopupCustom::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupCustom");
  go = parts.RequiredObject("go");
  tabs = parts.Required<engine::ToggleGroup>("go/tabs");
  items = parts.Required<engine::ToggleGroup>("go/items");
  btn_random = parts.Required<engine::Button>("go/btn_random");
  btn_close = parts.Required<engine::Button>("go/btn_close");
  btn_bg = parts.Required<engine::Button>("btn_bg");
  list_tab = TogglesUnder(tabs.get());
  list_item = TogglesUnder(items.get());
}

void PopupCustom::Open() {
  PopupBase::Open();
  isOpen = true;
  // The popup outlives the room while each new pet starts from zero, so the highlighted item
  // may belong to an earlier pet; tapping it would then change nothing.
  const int tab = GetIndexTab();
  if (tab >= 0 && RecordValue(tab) != GetIndexItem()) InitItemTab(tab);
  // The panel is put outside first, so the slide in starts from the same place wherever an earlier
  // slide left it.
  if (engine::GameObject* panel = go.get()) {
    if (auto* rect = panel->GetComponent<engine::RectTransform>())
      rect->anchoredPosition.x = PANEL_OUT_X;
    engine::RectTransform::SyncLocalPosition(*panel);
  }
  SlidePanel(0, SLIDE_IN_TIME).SetEase(engine::Ease::OutExpo);
}

void PopupCustom::Close() {
  // The flag drops before the slide starts, so a second tap during it does nothing and OnClose is
  // raised once per opening.
  if (!isOpen) return;
  isOpen = false;
  if (OnClose.HasHandlers()) OnClose.Raise();
  // The popup may be gone before the slide ends, so the callback holds a handle instead of a bare
  // pointer. The base class is named because this class's own Close would return at once, isOpen
  // being false by then.
  SlidePanel(PANEL_OUT_X, SLIDE_OUT_TIME).OnComplete([self = ref<PopupCustom>()] {
    if (PopupCustom* popup = self.get()) popup->PopupBase::Close();
  });
}

engine::TweenHandle PopupCustom::SlidePanel(float x, float duration) {
  engine::GameObject* panel = go.get();
  auto* rect = panel ? panel->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) {
    // Without a panel there is nothing to slide; a zero-length tween still runs the follow-up.
    return engine().tweens().To([] { return 0.0f; }, [](float) {}, 0.0f, 0);
  }
  // Ends a slide still running, so that an opening and a closing one do not both move the panel.
  engine::DoKill(*panel);
  return engine::DoAnchorPos(*rect, engine::Vec2{x, rect->anchoredPosition.y}, duration);
}

void PopupCustom::OnEnableChild() {
  InitEvent();
}

void PopupCustom::OnDisableChild() {
  RemoveEvent();
}

void PopupCustom::InitEvent() {
  if (auto* b = btn_random.get())
    _connections.Add(b->OnClick.Add(this, &PopupCustom::OnClickRandom));
  if (auto* b = btn_close.get()) _connections.Add(b->OnClick.Add(this, &PopupCustom::OnClickClose));
  if (auto* b = btn_bg.get()) _connections.Add(b->OnClick.Add(this, &PopupCustom::OnClickClose));
  for (const auto& tab : list_tab) {
    if (engine::Toggle* t = tab.get())
      _connections.Add(t->OnValueChanged.Add(this, &PopupCustom::OnChangeTab));
  }
  for (const auto& item : list_item) {
    if (engine::Toggle* t = item.get())
      _connections.Add(t->OnValueChanged.Add(this, &PopupCustom::OnChangeItem));
  }
}

void PopupCustom::RemoveEvent() {
  _connections.Clear();
}

void PopupCustom::OnClickClose() {
  Close();
}

void PopupCustom::OnClickRandom() {
  GameDataManager::GetInstance().customData.RandomData();
  // Only the tab in view needs refreshing; the others read the record when they are selected.
  InitItemTab(GetIndexTab());
}

void PopupCustom::OnChangeTab(bool isOn) {
  // Changing tabs also switches the old one off, and that event is ignored.
  if (isOn) InitItemTab(GetIndexTab());
}

void PopupCustom::OnChangeItem(bool isOn) {
  if (!isOn) return;
  const int tab = GetIndexTab();
  if (tab == -1) return;
  // The event carries only on or off, so the item's index is looked up in the group.
  const int item = GetIndexItem();
  if (item == -1) return;
  SetCustomIndex(tab, item);
}

int PopupCustom::GetIndexTab() const {
  return IndexOfFirstOn(tabs.get(), list_tab);
}

int PopupCustom::GetIndexItem() const {
  return IndexOfFirstOn(items.get(), list_item);
}

void PopupCustom::InitItemTab(int index_tab) {
  const int value = RecordValue(index_tab);
  // A value with no matching toggle leaves the highlight alone: with 5 items, a stored 7 changes
  // nothing.
  if (value < 0 || value >= static_cast<int>(list_item.size())) return;
  if (engine::Toggle* item = list_item[static_cast<std::size_t>(value)].get()) item->SetIsOn(true);
}

void PopupCustom::SetCustomIndex(int index_tab, int index_item) {
  if (!IsTab(index_tab)) return;
  CustomData& record = GameDataManager::GetInstance().customData;
  // Stops the echo from InitItemTab: for a stored 3 it switches on item 3, and if that change
  // arrives here as 3 again, nothing is written.
  if (record.Get(kTabParts[index_tab]) == index_item) return;
  record.Set(kTabParts[index_tab], index_item);
}

}  // namespace game
