#include "game/dev/test_blood.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {

// The canvas position of `object`'s pivot, with interface rectangles laid out first.
engine::Vec2 PivotInCanvas(engine::GameObject& object) {
  if (auto* rect = object.GetComponent<engine::RectTransform>()) rect->GetWorldCorners();
  const engine::Vec3 p = object.WorldPosition();
  return {p.x, p.y};
}

}  // namespace

void TestBlood::OnCreated() {
  engine::PartLookup parts(gameObject(), "TestBlood");
  btn_boom = parts.Required<engine::Button>("Canvas/btn_boom");
  go_pet = parts.RequiredObject("go_pet");
  go_fx = parts.RequiredObject("go_fx");
}

void TestBlood::OnActivated() {
  if (engine::Button* button = btn_boom.get())
    _connections.Add(button->OnClick.Add(this, &TestBlood::OnClickBoom));
}

void TestBlood::OnDeactivated() {
  // Unsubscribed here too, so a screen switched off and on again does not swap twice a click.
  _connections.Clear();
  secondaryHeld_ = false;
}

void TestBlood::OnClickBoom() {
  engine::GameObject* pet = go_pet.get();
  engine::GameObject* fx = go_fx.get();
  if (!pet || !fx) return;
  // A pet drawn without its bone rig bursts from its own pivot.
  engine::GameObject* bone = engine::PartLookup(*pet, "TestBlood").OptionalObject("bone_1").get();
  const engine::Vec2 at = PivotInCanvas(bone ? *bone : *pet);
  Swap();
  const engine::GameObject* parent = fx->parent();
  engine::RectTransform::PlaceAt(*fx, parent ? parent->WorldToLocal(at) : at);
}

void TestBlood::OnFrame() {
  const engine::Input* input = engine().Service<engine::Input>();
  if (!input) return;
  if (input->secondaryDown()) secondaryHeld_ = true;
  if (input->secondaryUp()) secondaryHeld_ = false;
  if (secondaryHeld_) Swap();
}

void TestBlood::Swap() {
  if (engine::GameObject* pet = go_pet.get()) pet->SetActive(false);
  if (engine::GameObject* fx = go_fx.get()) fx->SetActive(true);
}

}  // namespace game
