// A fade group: alpha for a whole subtree (nested groups multiply), and switches that take the
// subtree out of pointer hits (blocksRaycasts) or make its controls ignore the pointer
// (interactable). Only enabled groups on active objects count.
#pragma once

#include "engine/core/component.h"

namespace engine {

class FieldReader;

class FadeGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Fields: "alpha", "interactable", "blocksRaycasts".
  void ReadFields(FieldReader& reader);
};

// False when `object` or an ancestor has an enabled FadeGroup with interactable off.
bool GroupsAllowInteraction(const GameObject& object);
// The product of the alphas of the enabled fade groups on `object` and its ancestors.
float GroupAlpha(const GameObject& object);

}  // namespace engine
