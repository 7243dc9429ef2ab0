/*
 * Hands out one cached wait per distinct duration and builds delayed callbacks on top of those
 * waits.
 */
#include "game/app/common_callback.h"

namespace game {

CommonCallback::WaitMap& CommonCallback::_dicWaitForSeconds() {
  static WaitMap map;  // grows by one entry per distinct duration, never shrinks
  return map;
}

const engine::WaitSeconds& CommonCallback::WaitForSecond(float sec) {
  auto& map = _dicWaitForSeconds();
  auto it = map.find(sec);
  if (it == map.end()) {
    it = map.emplace(sec, std::make_unique<engine::WaitSeconds>(engine::WaitSeconds{sec})).first;
  }
  return *it->second;
}

engine::Routine CommonCallback::SetTimeout(std::function<void()> callback, float time) {
  // The callback is tested only after the wait, so an empty one still takes the full time.
  co_await WaitForSecond(time);
  if (callback) callback();
}

}  // namespace game
