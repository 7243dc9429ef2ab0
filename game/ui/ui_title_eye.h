// An eye on the title screen that turns to look at the pointer: the +x direction of the picture
// on the child "img_eye" points from this rectangle's pivot towards the pointer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class FieldReader;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

class UITitleEye : public engine::Component {
 public:
  engine::Ref<engine::Image> img_eye;
  engine::Ref<engine::RectTransform> rectTransform;

  // No scene fields: both parts are found on the object.
  void ReadFields(engine::FieldReader&) {}

  // Degrees counter-clockwise from +x of `local` (a point relative to the pivot); 0 for a point
  // on the pivot.
  static float AngleTowards(engine::Vec2 local);

 protected:
  void OnCreated() override;
  void OnFrame() override;
};

}  // namespace game
