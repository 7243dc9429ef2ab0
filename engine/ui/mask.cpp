#include "engine/ui/mask.h"

// Mask has no behaviour of its own: the interface system reads it while walking the tree.
