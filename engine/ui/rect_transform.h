// Rectangles for interface objects, laid out inside the parent's rectangle.
//
// The parent's rectangle is the parent's RectTransform, the full screen when the parent is a
// canvas, and a zero-size point at the parent's origin otherwise. Within it:
// - anchorMin/anchorMax are fractions of the parent rectangle; they span the anchor box;
// - size = anchor box size + sizeDelta;
// - the pivot (fractions of the own rectangle) sits at the anchor reference point (the anchor
//   box point at the pivot's fractions) plus anchoredPosition.
// A RectTransform on a canvas object ignores all that and covers the screen.
//
// anchoredPosition is the truth: the object's localPosition (x, y) is the pivot's position in
// the parent's space, recomputed from the rectangle values before each pointer dispatch and
// draw and by the world queries below. Move interface objects through anchoredPosition; a
// write to localPosition x/y is overwritten. localScale and localRotation are left alone and act
// about the pivot (a button scaled to 0.9 shrinks about its pivot).
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class FieldReader;

enum class Axis { Horizontal, Vertical };

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta;

  // Fields: "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" as [x, y].
  void ReadFields(FieldReader& reader);

  // The rectangle in the object's own space, relative to the pivot (x, y are usually negative).
  Rect rect() const;
  Vec2 size() const;
  // Sets sizeDelta so that the size along `axis` is `size`, whatever the anchors span.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // Corners in canvas units through every parent's position, scale and rotation: bottom-left,
  // top-left, top-right, bottom-right. Updates the localPosition of this object and its
  // ancestors from their rectangles first.
  std::array<Vec2, 4> GetWorldCorners() const;
  // The axis-aligned bounds of the world corners.
  Rect WorldRect() const;
  Vec2 WorldCenter() const;

  // --- Layout steps, for the interface system and the queries above ---
  // The rectangle (relative to the pivot) and the pivot's position in the parent's space, for
  // a parent rectangle `parentRect` given in the parent's own space.
  Rect RectIn(const Rect& parentRect) const;
  Vec2 PivotPositionIn(const Rect& parentRect) const;
  // The rectangle this object's children lay out in: its own rect, the screen for a canvas,
  // or a zero-size point at the origin. Works for objects without a RectTransform too.
  static Rect LayoutRectOf(const GameObject& object);
  // Writes localPosition x/y of `object` from its rectangle (or, for a canvas, so that it
  // covers the screen). Objects without either are left alone.
  static void SyncLocalPosition(GameObject& object);
  // Puts the pivot of `object` at `local` (the parent's space): through its anchoredPosition
  // when it has a RectTransform, so the next layout keeps it there; else its localPosition.
  static void PlaceAt(GameObject& object, Vec2 local);
};

}  // namespace engine
