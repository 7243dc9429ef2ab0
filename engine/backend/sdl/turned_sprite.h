// Turning a sprite in software: SDL's software renderer fills textured triangles one pixel at a
// time through its slowest path (about half the room's drawing time went to the pet's five
// slightly tilted layers). Resampling the picture once into an upright image of the turned
// quad's bounding box, then copying that one texel to one pixel, costs a fraction of it and
// filters the picture (bilinear, soft edges) where the triangles sampled the nearest texel.
#pragma once

#include <vector>

#include "engine/backend/sdl/canvas_mapping.h"
#include "engine/core/math.h"

struct SDL_Surface;

namespace engine {

// A quad in output pixels (y down), as the renderer places it.
struct TurnedQuad {
  float x = 0, y = 0, w = 0, h = 0;  // before turning
  float pivotX = 0, pivotY = 0;      // the point it turns about
  float rotation = 0;                // degrees, counter-clockwise on screen
  bool mirrored = false;             // flipped left to right inside the quad, before turning
  Rect uv{0, 0, 1, 1};               // the part of the picture shown, fractions, y up
};

// The whole output pixels the turned quad touches.
PixelRect TurnedBounds(const TurnedQuad& quad);

// `picture` (ARGB8888, any size: it is resampled) drawn into a new ARGB8888 surface covering
// TurnedBounds(quad), transparent outside the quad. nullptr when the bounds are empty or too
// large (over 4096 pixels a side) or memory runs out. The caller frees the surface.
SDL_Surface* TurnPicture(SDL_Surface* picture, const TurnedQuad& quad);

// `layers` (ARGB8888, straight alpha, all one size) laid one over the other, the first at the
// bottom, into a new surface of that size: layers that turn together are turned as one picture.
// nullptr when there are none, they differ in size or format, or memory runs out.
SDL_Surface* ComposeLayers(const std::vector<SDL_Surface*>& layers);

}  // namespace engine
