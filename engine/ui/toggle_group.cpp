#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/io/component_registry.h"
#include "engine/ui/toggle.h"

namespace engine {

void ToggleGroup::ReadFields(FieldReader& reader) {
  reader.Read("allowSwitchOff", allowSwitchOff);
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  out.reserve(toggles_.size());
  for (const auto& ref : toggles_) {
    if (Toggle* t = ref.get()) out.push_back(t);
  }
  return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out = toggles();
  std::erase_if(out, [](const Toggle* t) { return !t->isOn(); });
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  const auto members = toggles();
  return std::any_of(members.begin(), members.end(), [](const Toggle* t) { return t->isOn(); });
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  // Members may leave or join from inside the value-changed handlers: walk a copy.
  for (Toggle* t : toggles()) {
    if (t->isOn()) t->Apply(false, notify);
  }
}

void ToggleGroup::Register(Toggle& toggle) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return r.expired() || r.get() == &toggle; });
  // Two toggles on in one group is bad data: the member that was there first keeps its value.
  if (toggle.isOn() && AnyTogglesOn()) toggle.Apply(false, false);
  toggles_.push_back(toggle.ref<Toggle>());
}

void ToggleGroup::Unregister(Toggle& toggle) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return r.expired() || r.get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  for (Toggle* t : toggles()) {
    if (t != &toggle && t->isOn()) t->Apply(false, notify);
  }
}

}  // namespace engine
