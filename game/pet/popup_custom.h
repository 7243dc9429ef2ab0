// The dressing-up popup "PopupCustom": four tabs (head, eye, body, etc) and one row of item
// toggles that picks the current tab's variant, a random button, a close button and the
// darkened background that also closes. Every pick goes straight into the pet record, so the
// pet redraws while the popup is still up. The panel "go" slides in from the right on Open and
// out again on Close, after which the popup hides.
//
// Scene data (registry type "PopupCustom", on the root of "Prefabs/Popups/PopupCustom"): no
// fields. Children: "go" (RectTransform) with "tabs" and "items" (ToggleGroup; their toggles,
// in hierarchy order, are tab 0..3 and item 0..n-1), "go/btn_random", "go/btn_close" and
// "btn_bg" (Button). Main thread only.
#pragma once

#include <vector>

#include "engine/core/connection.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/flow/tween.h"
#include "game/ui/popup_base.h"

namespace engine {
class Button;
class GameObject;
class Toggle;
class ToggleGroup;
}  // namespace engine

namespace game {

class PopupCustom : public PopupBase {
 public:
  static constexpr float PANEL_OUT_X = 640;  // the panel's x while off screen
  static constexpr float SLIDE_IN_TIME = 0.5f;
  static constexpr float SLIDE_OUT_TIME = 0.1f;

  // Raised once per close, when the panel starts to slide out. Shared by every instance.
  static engine::Event<> OnClose;

  engine::Ref<engine::GameObject> go;
  engine::Ref<engine::ToggleGroup> tabs;
  engine::Ref<engine::ToggleGroup> items;
  engine::Ref<engine::Button> btn_random;
  engine::Ref<engine::Button> btn_close;
  engine::Ref<engine::Button> btn_bg;
  std::vector<engine::Ref<engine::Toggle>> list_tab;
  std::vector<engine::Ref<engine::Toggle>> list_item;
  bool isOpen = false;

  // Shows the popup and slides the panel in. The items keep their selection, unless the
  // record's value for the current tab is another one (a new pet starts from zero): then the
  // record's value is selected.
  void Open() override;
  // Raises OnClose and slides the panel out, then hides the popup. Does nothing while closing
  // or closed, so a second press or the back key raises nothing more.
  void Close() override;

  // The position of the switched-on tab or item in its list, or -1.
  int GetIndexTab() const;
  int GetIndexItem() const;

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;

 private:
  void InitEvent();
  void RemoveEvent();
  void OnClickClose();
  void OnClickRandom();
  void OnChangeTab(bool isOn);
  void OnChangeItem(bool isOn);
  // Switches on the item of the record's value for `index_tab`, when there is such an item.
  void InitItemTab(int index_tab);
  // Writes the item into the record's part for the tab; the value it already holds writes
  // nothing.
  void SetCustomIndex(int index_tab, int index_item);
  // Slides "go" to local x `x`, stopping any slide under way; the tween for chaining.
  engine::TweenHandle SlidePanel(float x, float duration);

  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
