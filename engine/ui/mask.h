// Clips drawing and pointer hits of its object's subtree (the object included) to its rect,
// as an axis-aligned box in canvas units. A scroll view's viewport carries one. Nested masks
// intersect.
#pragma once

#include "engine/core/component.h"

namespace engine {

class FieldReader;

class Mask : public Component {
 public:
  // No fields; registered as "Mask" and "RectMask2D".
  void ReadFields(FieldReader&) {}
};

}  // namespace engine
