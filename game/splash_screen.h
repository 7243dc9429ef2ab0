// The start-up scene's controller: a logo while the services initialise (text, analytics,
// consent, ads), at least one second of it, then a progress bar that waits up to ten seconds
// for an app-open ad, then the next scene of the build list.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/flow/cancellation.h"
#include "engine/flow/task.h"

namespace engine {
class Image;
}

namespace game {

class SplashScreen : public engine::Component {
 public:
  // Reads the scene's fields; none of its own.
  template <class Reader>
  void ReadFields(Reader&) {}

  // The bar's colour for a progress fraction in [0, 1]: hue (value + 0.5) mod 1 at
  // saturation and value 0.7, so it starts and ends cyan and passes red half-way.
  static engine::Color ProgressColor(float value);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  engine::Task<> StartAsync(engine::CancellationToken token);
  engine::Task<> ProcessInit(engine::CancellationToken token);
  engine::Task<> PrograssAsync(engine::CancellationToken token);
  void PrograssColorChange(float value);
  void RefreshRandomText();
  void SetBarFill(float fraction);

  engine::Ref<engine::GameObject> logo;
  engine::Ref<engine::GameObject> progress;
  engine::Ref<engine::GameObject> txt_transform;
  engine::Ref<engine::GameObject> progressBar;
  engine::Ref<engine::Image> img_bar;

  bool isSuccess = false;
  std::function<void()> onAdsReady;  // made once, handed to the ad manager
  engine::CancellationSource cancel;
};

}  // namespace game
