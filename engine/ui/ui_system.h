// The interface system: pointer dispatch at the frame's pointer stage and the draw list at its
// draw stage, over every root Canvas in the tree.
//
// One UiSystem per engine, provided as a service. The engine runs a FrameSystem per stage, so
// the system has one member per stage; Install() registers both (pointerStage() at
// FrameStage::Pointer, drawStage() at FrameStage::Draw) and Uninstall() or destruction takes
// them out again, in either order with the engine. RunFrameStage, the FrameSystem entry of the
// object itself, does both steps in a row, for a caller that drives the interface outside the
// engine's frame.
//
// After pointer dispatch, the keyboard focus (engine/ui/keyboard_focus.h) reads the frame's
// keys; its ring is drawn last, above everything.
//
// Pointer dispatch follows engine/ui/pointer_events.h with the primary pointer of the Input
// service; the secondary pointer is ignored. Hits: the topmost Graphic with raycastTarget on
// an active object whose rect (rotation and scale included) holds the point, inside every
// Mask above it, not under a fade group with blocksRaycasts off; canvases by sort order, then
// tree order (drawn last = topmost). Handlers are components that are enabled on active
// objects; a DragHandler whose AcceptsDrag() is false is passed over. An exception from a
// handler is caught and logged as one line. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/keyboard_focus.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Input;
class Canvas;

class UiSystem : public FrameSystem {
 public:
  // Canvas units the pointer must travel from the press before a drag begins.
  static constexpr float dragThreshold = 10;

  // `engine` must outlive every call but the destructor.
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Registers the two stages with the engine; a second call does nothing.
  void Install();
  void Uninstall();
  FrameSystem& pointerStage() { return pointerStage_; }
  FrameSystem& drawStage() { return drawStage_; }

  // Pointer dispatch, then the draw list.
  void RunFrameStage(Engine& engine) override;

  // Dispatches this frame's pointer state (what the pointer stage does with the Input service).
  void DispatchPointer(const Input& input);
  // Rebuilds the draw list from the tree (what the draw stage does).
  void RebuildDrawList();

  // The list of the last rebuild; valid until the next one.
  const DrawList& drawList() const { return list_; }
  // The last rebuild produced a list different from the one before it.
  bool drawListChanged() const { return changed_; }
  void SetClearColor(Color color) { list_.clearColor = color; }
  // Adds a strip of `height` canvas units below the canvas to what the output shows (0: none),
  // for a banner ad drawn there at negative y by a Canvas with inStrip set: the letterbox and
  // the pointer mapping include it, the game's canvas keeps its units, and every other canvas
  // is cut at the canvas's edge. A height that is not positive and finite is 0. Takes effect
  // at the next rebuild.
  void SetStripBelow(float height);
  float stripBelow() const { return stripBelow_; }

  // The topmost raycast target at `canvasPoint`, or nullptr. Valid until the end of the frame.
  GameObject* RaycastAt(Vec2 canvasPoint) const;
  // Active objects under the root canvases that carry a FocusTarget, in draw order. Valid until
  // the end of the frame.
  std::vector<GameObject*> FocusTargetObjects() const;

  KeyboardFocus& focus() { return focus_; }
  const KeyboardFocus& focus() const { return focus_; }

  // Width over height of a sprite's art (0 when unknown), for images that keep their aspect;
  // the backend that loads the art provides it. Without one, such images fill their rect.
  void SetSpriteAspect(std::function<float(std::string_view)> aspect) {
    spriteAspect_ = std::move(aspect);
  }

  // The object that took the current press, or nullptr when the pointer is not held on
  // anything.
  GameObject* pressedObject() const { return press_.pressObject.get(); }
  bool dragging() const { return static_cast<bool>(press_.dragObject); }

 private:
  class Stage : public FrameSystem {
   public:
    Stage(UiSystem& owner, bool pointer) : owner_(owner), pointer_(pointer) {}
    void RunFrameStage(Engine& engine) override;

   private:
    UiSystem& owner_;
    bool pointer_;
  };

  struct Press {
    Ref<GameObject> hit;          // the raycast target under the down
    Ref<GameObject> pressObject;  // took the down (or, with no down handler, the click handler)
    Ref<GameObject> dragObject;   // set once a drag began
    Vec2 pressPosition;
    Vec2 lastPosition;
    bool active = false;
  };

  void PointerPressed(Vec2 position);
  void PointerMoved(Vec2 position);
  void PointerReleased(Vec2 position);
  PointerEvent MakeEvent(Vec2 position) const;
  std::optional<Rect> BoundOf(const Canvas& canvas) const;
  // Root canvases in draw order (ascending sort order, ties in tree order).
  const std::vector<Canvas*>& SortedCanvases() const;

  Engine& engine_;
  Stage pointerStage_{*this, true};
  Stage drawStage_{*this, false};
  Connections stages_;  // the two stage registrations while installed

  Press press_;
  KeyboardFocus focus_{*this};
  DrawList list_;
  std::vector<DrawItem> scratch_;
  bool changed_ = true;
  float stripBelow_ = 0;
  mutable std::vector<Canvas*> canvases_;
  std::function<float(std::string_view)> spriteAspect_;
};

// The world centre of the object's RectTransform, or its world position without one.
Vec2 CanvasCenterOf(const GameObject& object);
// The text of the first TextSource (a Label, an input field) on the object, if any.
std::optional<std::string> TextOf(const GameObject& object);

}  // namespace engine
