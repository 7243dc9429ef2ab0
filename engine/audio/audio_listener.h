// The listener: the receiver through which the app's sound is heard. There is one; a second
// active listener is reported on stderr and ignored until the first goes away.
//
// Pausing all sound when the app goes to the background is the host's call through
// AudioService::SetPaused, not the listener's. Main thread only.
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioService;
class FieldReader;

class AudioListener : public Component {
 public:
  ~AudioListener() override;

  // No fields yet; present so scene data can name the component.
  void ReadFields(FieldReader& reader);

  // True while this is the service's listener.
  bool isCurrent() const;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  friend class AudioService;

  AudioService* registeredWith_ = nullptr;
};

}  // namespace engine
