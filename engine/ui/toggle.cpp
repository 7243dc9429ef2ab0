/*
 * Keeps an on/off value, mirrors it on a checkmark object and settles changes with a group. Clicks
 * and submits pass through OnSubmit to Set, which consults the group's rule before Apply writes
 * the value. Creation resolves the scene paths; activation and deactivation then join and leave
 * the group, with registered_ recording whether this toggle is currently a member.
 */
#include "engine/ui/toggle.h"

#include <cstdio>

#include "engine/io/component_registry.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/toggle_group.h"

namespace engine {

void Toggle::ReadFields(FieldReader& reader) {
  reader.Read("isOn", isOn_);
  reader.Read("interactable", interactable);
  reader.Read("focusable", focusable);
  reader.Read("graphic", graphicPath_);
  std::string group;
  if (reader.Read("group", group)) groupPath_ = std::move(group);
}

void Toggle::SetIsOn(bool on) {
  Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  // Before registration the group has no say; Register later switches this toggle off if another
  // member is already on.
  ToggleGroup* g = registered_ ? group_.get() : nullptr;
  if (g && !g->isActiveAndEnabled()) g = nullptr;
  if (g && !on && !g->allowSwitchOff) {
    // The last toggle that is on stays on; with several on (bad data) this one may go.
    bool anotherOn = false;
    for (Toggle* t : g->toggles())
      anotherOn = anotherOn || (t != this && t->isOn_);
    if (!anotherOn) return;
  }
  // The value is written before the group reacts, so handlers of the toggles being switched off
  // already see this one on; its own event comes last.
  Apply(on, false);
  if (g && on) g->NotifyToggleOn(*this, notify);
  if (notify) OnValueChanged.Raise(on);
}

void Toggle::Apply(bool on, bool notify) {
  isOn_ = on;
  ShowGraphic();
  if (notify) OnValueChanged.Raise(on);
}

void Toggle::ShowGraphic() {
  if (GameObject* g = graphic_.get()) g->SetActive(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  // Forgets the scene path, so a group set before OnCreated is not replaced by one found there.
  groupPath_.reset();
  if (registered_) {
    if (ToggleGroup* old = group_.get()) old->Unregister(*this);
    registered_ = false;
  }
  group_ = group ? group->ref<ToggleGroup>() : Ref<ToggleGroup>();
  // An inactive toggle only stores the group; OnActivated registers it.
  if (group && isActiveAndEnabled()) {
    group->Register(*this);
    registered_ = true;
  }
}

bool Toggle::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Toggle::OnPointerClick(const PointerEvent&) {
  OnSubmit();
}

void Toggle::OnSubmit() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

ToggleGroup* Toggle::FindGroupByPath() const {
  for (GameObject* a = gameObject().parent(); a; a = a->parent()) {
    if (GameObject* o = a->Find(*groupPath_)) {
      if (auto* g = o->GetComponent<ToggleGroup>()) return g;
    }
  }
  std::fprintf(stderr, "ui: toggle %s: no toggle group at \"%s\"\n", gameObject().Path().c_str(),
               groupPath_->c_str());
  return nullptr;
}

void Toggle::OnCreated() {
  if (!graphicPath_.empty()) {
    if (GameObject* g = gameObject().Find(graphicPath_)) {
      graphic_ = g->ref();
    } else {
      std::fprintf(stderr, "ui: toggle %s: no graphic at \"%s\"\n", gameObject().Path().c_str(),
                   graphicPath_.c_str());
    }
  }
  if (groupPath_) {
    if (ToggleGroup* g = FindGroupByPath()) group_ = g->ref<ToggleGroup>();
  }
  ShowGraphic();
}

void Toggle::OnActivated() {
  ToggleGroup* g = group_.get();
  if (!g || registered_) return;
  g->Register(*this);
  registered_ = true;
}

void Toggle::OnDeactivated() {
  if (!registered_) return;
  // Cleared even when the group no longer exists, so no stale membership is carried into the next
  // activation.
  registered_ = false;
  if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

}  // namespace engine
