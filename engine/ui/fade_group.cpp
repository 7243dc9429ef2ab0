/*
 * Answers for an object by walking from it up through its parents: one enabled group that is not
 * interactable blocks it, and the alphas multiply.
 */
#include "engine/ui/fade_group.h"

#include "engine/io/component_registry.h"

namespace engine {

void FadeGroup::ReadFields(FieldReader& reader) {
  reader.Read("alpha", alpha);
  reader.Read("interactable", interactable);
  reader.Read("blocksRaycasts", blocksRaycasts);
}

bool GroupsAllowInteraction(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      const auto* group = dynamic_cast<const FadeGroup*>(c.get());
      if (group && group->enabled() && !group->interactable) return false;
    }
  }
  return true;
}

float GroupAlpha(const GameObject& object) {
  float alpha = 1;
  for (const GameObject* o = &object; o; o = o->parent()) {
    // Looks at each component, so two groups on one object both count. Each alpha is clamped
    // before it is multiplied: 0.5 and 2 give 0.5, not 1.
    for (const auto& c : o->components()) {
      const auto* group = dynamic_cast<const FadeGroup*>(c.get());
      if (group && group->enabled()) alpha *= Clamp01(group->alpha);
    }
  }
  return alpha;
}

}  // namespace engine
