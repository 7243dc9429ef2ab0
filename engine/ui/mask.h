// Clips drawing and pointer hits of its object's subtree (the object included) to a rect, as
// an axis-aligned box in canvas units: its own rect, or with "shape" the rect of a descendant,
// so that scaling or moving that one object reveals the rest (a progress bar's fill). A scroll
// view's viewport carries one. Nested masks intersect.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

class FieldReader;

class Mask : public Component {
 public:
  // Child path of the object whose rect clips; empty: this object's own rect.
  std::string shape;

  // Fields: "shape" (optional). Registered as "Mask".
  void ReadFields(FieldReader& reader);
};

}  // namespace engine
