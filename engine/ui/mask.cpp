#include "engine/ui/mask.h"

#include "engine/io/component_registry.h"

// Mask has no behaviour of its own: the interface system reads it while walking the tree.

namespace engine {

void Mask::ReadFields(FieldReader& reader) {
  reader.Read("shape", shape);
}

}  // namespace engine
