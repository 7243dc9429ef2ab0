/*
 * Reads a canvas's fields and finds out whether it draws on its own by walking up its ancestors.
 */
#include "engine/ui/canvas.h"

#include "engine/io/component_registry.h"

namespace engine {

void Canvas::ReadFields(FieldReader& reader) {
  reader.Read("sortOrder", sortOrder);
  reader.Read("inStrip", inStrip);
}

bool Canvas::isRootCanvas() const {
  // Starts at the parent, so this canvas's own enabled flag plays no part.
  for (const GameObject* o = gameObject().parent(); o; o = o->parent()) {
    if (const auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return false;
  }
  return true;
}

}  // namespace engine
