/*
 * Turns elapsed time into a band location for the ImageEffect on the same object. Play resets the
 * time, OnFrame adds to it and writes what LocationAt yields, and a finite play ends through Stop,
 * which parks the band far off the image.
 */
#include "engine/ui/effect_tweener.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "engine/ui/image_effect.h"

namespace engine {

namespace {
// A location no band of any sensible width reaches into the image from.
constexpr float kOffImage = -1e6f;
}  // namespace

void EffectTweener::ReadFields(FieldReader& reader) {
  // Written as a negation so that NaN is reported too.
  if (reader.Read("duration", duration) && !(duration > 0))
    reader.Error("duration must be above 0");
  if (reader.Read("delay", delay) && delay < 0) reader.Error("delay must not be negative");
  if (reader.Read("interval", interval) && interval < 0)
    reader.Error("interval must not be negative");
  if (reader.Read("loops", loops) && loops < 0) reader.Error("loops must not be negative");
  reader.Read("playOnEnable", playOnEnable);
  reader.Read("realTime", realTime);
}

void EffectTweener::OnCreated() {
  if (auto* effect = GetComponent<ImageEffect>()) effect_ = effect->ref<ImageEffect>();
}

void EffectTweener::OnActivated() {
  if (playOnEnable) Play();
}

void EffectTweener::Play() {
  elapsed_ = 0;
  playing_ = true;
  SetLocation(LocationAt(0));
}

void EffectTweener::Stop() {
  playing_ = false;
  SetLocation(kOffImage);
}

// No interval follows the last sweep: 3 loops of 1 s with 0.5 s between them take 4 s.
float EffectTweener::PlayLength() const {
  return static_cast<float>(loops) * duration + static_cast<float>(loops - 1) * interval;
}

// With width 0.2 and duration 1 the centre runs from -0.1 to 1.1, so the band starts and ends just
// outside the image's 0 to 1; at 0.5 s it is at 0.5.
float EffectTweener::LocationAt(float t) const {
  const float sweepTime = t - delay;
  if (sweepTime < 0 || !(duration > 0)) return kOffImage;
  const float cycle = duration + interval;
  const float index = std::floor(sweepTime / cycle);
  if (loops > 0 && index >= static_cast<float>(loops)) return kOffImage;
  const float into = sweepTime - index * cycle;
  if (into > duration) return kOffImage;
  const float half = effect_ ? effect_->width / 2 : 0;
  return -half + (1 + 2 * half) * (into / duration);
}

void EffectTweener::SetLocation(float location) {
  if (ImageEffect* effect = effect_.get()) effect->location = location;
}

void EffectTweener::OnFrame() {
  if (!playing_) return;
  const Time& time = engine().time();
  elapsed_ += realTime ? time.unscaledDeltaTime : time.deltaTime;
  if (loops > 0 && elapsed_ - delay >= PlayLength()) {
    // Stopped before the event, so a handler may call Play again; the return then leaves the new
    // play's location alone.
    Stop();
    if (OnComplete.HasHandlers()) OnComplete.Raise();
    return;
  }
  SetLocation(LocationAt(elapsed_));
}

}  // namespace engine
