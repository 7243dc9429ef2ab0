#include "game/pet/pet.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_player.h"
#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/random.h"
#include "engine/core/service_lookup.h"
#include "game/pet/animation_event_handler.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {

// Within this distance of its target the pet counts as arrived.
constexpr float kArriveDistance = 0.1f;
// The pet turns back when it would flee towards a wall closer than this share of the range.
constexpr float kWallShare = 0.8f;
// How far one washing contact sends the pet, as a share of the range.
constexpr float kFleeShare = 0.7f;

}  // namespace

void Pet::OnCreated() {
  engine::PartLookup parts(gameObject(), "Pet");
  anim_pet = parts.Required<engine::AnimationPlayer>("petCustom");
  animHandler = parts.Required<AnimationEventHandler>("petCustom");
  go_bowl = parts.OptionalObject("bowl");  // a pet drawn without its bowl still eats
  isPetDirectionRight = false;
  speed = WALK_SPEED;
  district = DISTRICT;
  target = 0;
}

void Pet::OnActivated() {
  _holdStill = false;
  InitEvent();
  StartRoutine(ProcessNext());
}

void Pet::OnDeactivated() {
  RemoveEvent();
}

void Pet::InitEvent() {
  if (AnimationEventHandler* handler = animHandler.get()) {
    _connections.Add(handler->OnStart.Add(this, &Pet::OnStart));
    _connections.Add(handler->OnFinish.Add(this, &Pet::OnFinish));
  }
}

void Pet::RemoveEvent() {
  _connections.Clear();
}

void Pet::SetState(PetState value) {
  if (value == _state) return;
  _state = value;
  PlayState(value);
  if (engine::GameObject* bowl = go_bowl.get()) bowl->SetActive(value == PetState::FOOD);
  StopWaitRoutine();
  if (value == PetState::WALK) return;  // the caller picks the target next
  if (value == PetState::WASHING) {
    MoveAwayFromWash();
  } else {
    target = gameObject().localPosition.x;
  }
}

void Pet::SetPetDirection(bool isRight) {
  isPetDirectionRight = isRight;
}

void Pet::StopWaitRoutine() {
  waitRoutine.Stop();
}

void Pet::HoldStill() {
  _holdStill = true;
  StopWaitRoutine();
}

void Pet::StartWait() {
  if (!_holdStill) waitRoutine = StartRoutine(ProcessWait());
}

void Pet::PlayState(PetState state) {
  engine::AnimationPlayer* player = anim_pet.get();
  if (!player) return;
  const std::string_view name = PetStateName(state);
  // Restarting from time 0 is what lets a state entered again replay its clip.
  const int layer = player->LayerOf(name);
  if (layer >= 0) player->Play(name, layer, 0);
}

void Pet::OnFrame() {
  switch (_state) {
    case PetState::WALK:
      UpdateWalk();
      break;
    case PetState::WASHING:
      UpdateWashing();
      UpdateWalk();
      break;
    default:
      break;
  }
}

void Pet::UpdateWashing() {
  speed = WASH_SPEED;
}

void Pet::UpdateWalk() {
  engine::Vec3& position = gameObject().localPosition;
  const float diff = target - position.x;
  const float dir = diff > 0 ? 1.0f : -1.0f;
  if (std::abs(diff) > kArriveDistance) {
    const float step = dir * speed * engine().time().deltaTime * 60;
    position.x += std::abs(step) > std::abs(diff) ? diff : step;
    return;
  }
  position.x = target;
  StartWait();
}

engine::Routine Pet::ProcessNext() {
  co_await engine::EndOfFrame{};
  SetState(PetState::HAPPY);
}

engine::Routine Pet::ProcessWait() {
  SetState(PetState::STAY);
  speed = WALK_SPEED;
  co_await engine::WaitSeconds{WAIT_TIME};
  // This stops the routine waitRoutine names, which is this one; the step still runs to its
  // end, so the walk gets its target.
  SetState(PetState::WALK);
  RandomTarget();
}

void Pet::RandomTarget() {
  auto* random = engine::CurrentService<engine::Random>();
  SetTarget(random ? random->Range(-district, district) : 0.0f);
}

void Pet::SetTarget(float n) {
  target = n;
  engine::Vec3& scale = gameObject().localScale;
  scale.x = target < gameObject().localPosition.x ? -1.0f : 1.0f;
}

void Pet::MoveAwayFromWash() {
  const float x = gameObject().localPosition.x;
  float dir = isPetDirectionRight ? 1.0f : -1.0f;
  const float edge = kWallShare * district;
  if ((isPetDirectionRight && x > edge) || (!isPetDirectionRight && x < -edge)) {
    isPetDirectionRight = !isPetDirectionRight;
    dir = -dir;
  }
  const float t = x + district * dir * kFleeShare;
  SetTarget(std::clamp(t, -district, district));
}

void Pet::OnStart(const std::string& stateName) {
  if (stateName == "happy" || stateName == "jump")
    SoundManager::GetInstance().PlaySFX("chick", 1, false);
}

void Pet::OnFinish(const std::string& stateName) {
  if (OnMotionFinish.HasHandlers()) OnMotionFinish.Raise(_state);
  if (stateName == "food") {
    SetState(PetState::HAPPY);
  } else if (stateName == "washing") {
    SetState(PetState::STAY);
  } else if (stateName == "happy") {
    StartWait();
  } else if (stateName == "stay" || stateName == "walk") {
    // The standing and walking clips loop by being replayed; the state stays as it is.
    PlayState(stateName == "stay" ? PetState::STAY : PetState::WALK);
  }
}

}  // namespace game
