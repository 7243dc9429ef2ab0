// Drives the ImageEffect on the same object: after `delay`, the shine sweeps across the image
// `loops` times, each sweep taking `duration` seconds with `interval` seconds between sweeps,
// then OnComplete is raised once and the tweener rests until it is played again. Each sweep
// starts with the band wholly left of the image and ends with it wholly right of it.
//
// Scene fields ("EffectTweener"): "duration" (seconds, default 1), "delay" (0), "interval" (0),
// "loops" (default 1; 0 sweeps for ever and never completes), "playOnEnable" (default true:
// every activation starts a fresh play), "realTime" (default false: scaled game time).
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {

class FieldReader;
class ImageEffect;

class EffectTweener : public Component {
 public:
  float duration = 1;
  float delay = 0;
  float interval = 0;
  int loops = 1;
  bool playOnEnable = true;
  bool realTime = false;

  // Raised once per play, in the frame the last sweep ends. Handlers may disable this
  // component or the effect.
  Event<> OnComplete;

  void ReadFields(FieldReader& reader);

  // Starts over from the delay; a play in progress is dropped without completing.
  void Play();
  // Ends the play without completing and hides the band.
  void Stop();
  bool playing() const { return playing_; }
  // Seconds into the current play (the delay included).
  float elapsed() const { return elapsed_; }

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFrame() override;

 private:
  // Where the band's centre is at `t` seconds into the play; off the image outside sweeps.
  float LocationAt(float t) const;
  float PlayLength() const;
  void SetLocation(float location);

  Ref<ImageEffect> effect_;
  float elapsed_ = 0;
  bool playing_ = false;
};

}  // namespace engine
