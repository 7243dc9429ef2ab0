// Stacks the active children of its object from the top down, centred, each at its own
// height, and makes its object as tall as the stack: the content of a vertical list. Inactive
// children (a template kept hidden to clone from) take no room. The interface system lays the
// stack out while walking the tree, before the object's own rectangle is used, so positions
// are current at every pointer dispatch and draw; a child's anchors, pivot and anchored
// position are the group's to set.
#pragma once

#include "engine/core/component.h"

namespace engine {

class FieldReader;

class VerticalLayoutGroup : public Component {
 public:
  float paddingTop = 0;     // canvas units above the first child
  float paddingBottom = 0;  // below the last
  float spacing = 0;        // between two children

  // Fields: "paddingTop", "paddingBottom", "spacing". Registered as "VerticalLayoutGroup".
  void ReadFields(FieldReader& reader);

  // Places the children and sets this object's height. Does nothing without a RectTransform.
  void Arrange();
};

}  // namespace engine
