// A small interface world for tests: an engine with an Input service and an installed
// UiSystem, helpers that build canvases and rectangles in canvas units, and pointer gestures
// that run real frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::test {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    engine.Provide(input);
    ui = std::make_shared<UiSystem>(engine);
    engine.Provide(ui);
    ui->Install();
  }

  GameObject* MakeCanvas(const std::string& name, int sortOrder = 0) {
    GameObject* o = engine.CreateObject(name);
    o->AddComponent<Canvas>()->sortOrder = sortOrder;
    o->AddComponent<RectTransform>();
    return o;
  }

  // A rectangle at `r` (x, y from the parent rect's bottom-left corner), pivot at the bottom
  // left, so canvas coordinates read directly when the parent is a canvas.
  static RectTransform* Place(GameObject* o, Rect r) {
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.w, r.h};
    return rt;
  }

  GameObject* MakeRect(const std::string& name, GameObject* parent, Rect r) {
    GameObject* o = engine.CreateObject(name, parent);
    Place(o, r);
    return o;
  }

  Image* MakeImage(const std::string& name, GameObject* parent, Rect r, Color c = {}) {
    auto* image = MakeRect(name, parent, r)->AddComponent<Image>();
    image->color = c;
    return image;
  }

  void Frame() {
    engine.RunFrame(1.0 / 60);
    input->BeginFrame();
  }
  void Down(Vec2 p) {
    input->PointerDown(p);
    Frame();
  }
  void MoveTo(Vec2 p) {
    input->PointerMove(p);
    Frame();
  }
  void Up(Vec2 p) {
    input->PointerUp(p);
    Frame();
  }
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }

  Engine engine;
  std::shared_ptr<Input> input = std::make_shared<Input>();
  std::shared_ptr<UiSystem> ui;
};

}  // namespace engine::test
