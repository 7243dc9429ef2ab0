/*
 * Joins the engine's audio service on activation and leaves it on deactivation or destruction; the
 * service itself sets and clears registeredWith_.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"

namespace engine {

AudioListener::~AudioListener() {
  if (registeredWith_) registeredWith_->RemoveListener(this);
}

void AudioListener::ReadFields(FieldReader&) {}

// A listener waiting behind another is registered but not current.
bool AudioListener::isCurrent() const {
  return registeredWith_ && registeredWith_->listener() == this;
}

void AudioListener::OnActivated() {
  if (auto* audio = engine().Service<AudioService>()) audio->AddListener(this);
}

void AudioListener::OnDeactivated() {
  if (registeredWith_) registeredWith_->RemoveListener(this);
}

}  // namespace engine
