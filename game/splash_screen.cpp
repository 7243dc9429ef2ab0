/*
 * Runs start-up as one chain of awaited steps: services, the rest of the logo's time, the progress
 * bar, then the next scene. OnFirstFrame launches the chain without waiting for it, and
 * OnDestroyed cancels the token that its waits share. The ad manager reports back through a
 * callback that sets isSuccess, which ProcessInit polls once a frame.
 */
#include "game/splash_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/part_lookup.h"
#include "engine/core/random.h"
#include "engine/core/service_lookup.h"
#include "engine/ui/image.h"
#include "game/app/game_scene_manager.h"
#include "game/services/ad_mob_gdpr_manager.h"
#include "game/services/ad_mob_manager.h"
#include "game/services/firebase_manager.h"
#include "game/ui/localizing_manager.h"

namespace game {

namespace {

constexpr float kTimeout = 10;

// Expects h of 0 or more: a negative one could miss the numbered cases. The hue is split into six
// sectors, and f is the position inside one. For h = 0.5 and s = v = 0.7, sector 3 with f = 0
// gives (0.21, 0.7, 0.7).
engine::Color HsvToRgb(float h, float s, float v) {
  const float sector = h * 6;
  const int i = static_cast<int>(std::floor(sector)) % 6;
  const float f = sector - std::floor(sector);
  const float p = v * (1 - s);
  const float q = v * (1 - f * s);
  const float t = v * (1 - (1 - f) * s);
  switch (i) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

}  // namespace

engine::Color SplashScreen::ProgressColor(float value) {
  // fmod keeps the sign of its input, so a value of -0.75 gives -0.25, which the next line lifts
  // to 0.75.
  const float hue = std::fmod(value + 0.5f, 1.0f);
  return HsvToRgb(hue < 0 ? hue + 1 : hue, 0.7f, 0.7f);
}

void SplashScreen::OnCreated() {
  engine::PartLookup parts(gameObject(), "SplashScreen");
  logo = parts.RequiredObject("logo");
  progress = parts.RequiredObject("progress");
  txt_transform = parts.RequiredObject("progress/txt");
  progressBar = parts.RequiredObject("progress/bar/maskgroup/mask");
  img_bar = parts.Required<engine::Image>("progress/bar/maskgroup/img_bar");
  if (engine::GameObject* object = logo.get()) object->SetActive(true);
  if (engine::GameObject* object = progress.get()) object->SetActive(false);
}

void SplashScreen::OnFirstFrame() {
  engine::Time& time = engine().time();
  time.vSyncCount = 0;
  time.targetFrameRate = 60;
  engine().tasks().Forget(StartAsync(cancel.Token()));
}

void SplashScreen::OnDestroyed() {
  cancel.Cancel();
}

engine::Task<> SplashScreen::StartAsync(engine::CancellationToken token) {
  // Taken before the services start, so their time counts towards the logo's second: 0.4 s of work
  // leaves 0.6 s to wait, and 3 s leaves none.
  const double startTime = engine().time().time;
  co_await ProcessInit(token);
  const double logoLeft = startTime + 1 - engine().time().time;
  co_await engine::Delay(static_cast<float>(std::max(0.0, logoLeft)), token);
  co_await PrograssAsync(token);
  engine().LoadScene(engine().activeSceneIndex() + 1);
}

engine::Task<> SplashScreen::ProcessInit(engine::CancellationToken token) {
  LocalizingManager::Init();
  co_await FirebaseManager::GetInstance().InitializeFirebase();
  co_await engine::WaitEndOfFrame(token);
  GameSceneManager::GetInstance().SetSceneName("init");

  // The managers are kept across loads and may call back late, after this scene is gone.
  isSuccess = false;
  const engine::Ref<SplashScreen> self = ref<SplashScreen>();
  if (!onAdsReady) {
    onAdsReady = [self] {
      if (SplashScreen* live = self.get()) live->isSuccess = true;
    };
  }
  // Consent comes first, and its callback starts the ads. isSuccess is cleared before this call
  // because a callback that ran at once would otherwise have its result wiped, and the loop below
  // would go on waiting.
  AdMobGDPRManager::GetInstance().Init([self] {
    if (SplashScreen* live = self.get()) AdMobManager::GetInstance().Init(live->onAdsReady);
  });
  while (!isSuccess)
    co_await engine::WaitEndOfFrame(token);
}

// Both elapsed and dx count in seconds of the timeout: elapsed is the target, and dx is what the
// bar shows as it follows.
engine::Task<> SplashScreen::PrograssAsync(engine::CancellationToken token) {
  if (engine::GameObject* object = logo.get()) object->SetActive(false);
  if (engine::GameObject* object = progress.get()) object->SetActive(true);
  RefreshRandomText();
  SetBarFill(0);

  const float timeout = kTimeout;
  float elapsed = 0;
  float dx = 0;
  // With ads switched off there is no app-open ad to wait for: the bar runs as if one were
  // ready. Offline, ads are still on and the bar waits its full time.
  bool isOpeningAdReady = !AdMobManager::GetInstance().IsEnabled();
  while (dx + 0.1f < timeout) {
    co_await engine::WaitEndOfFrame(token);
    const float frameTime = engine().time().deltaTime;
    if (isOpeningAdReady) {
      elapsed = timeout;
    } else if (elapsed < timeout) {
      elapsed += frameTime;
    } else {
      elapsed = timeout;
    }
    // Moves by four times the gap per second, or by 10 per second once the gap is under 2.5,
    // without passing elapsed. When an ad is ready at dx = 0, a frame of 1/60 s moves it by about
    // 0.67; while waiting, the cap keeps it level with the clock.
    dx = std::min(dx + std::max((elapsed - dx) * 4 * frameTime, 10 * frameTime), elapsed);
    // The fill runs from 0.3 to 1, so dx = 5 shows 0.65; the colour uses the plain fraction.
    SetBarFill(dx / timeout * 0.7f + 0.3f);
    PrograssColorChange(dx / timeout);
    const AdMobManager& ads = AdMobManager::GetInstance();
    isOpeningAdReady = !ads.IsEnabled() || ads.IsOpeningAdReady();
  }
  // The loop may end just short of ten, so the bar is filled here and given one more frame before
  // the scene changes.
  SetBarFill(1);
  PrograssColorChange(1);
  co_await engine::WaitEndOfFrame(token);
}

void SplashScreen::PrograssColorChange(float value) {
  if (engine::Image* bar = img_bar.get()) bar->color = ProgressColor(value);
}

void SplashScreen::RefreshRandomText() {
  engine::GameObject* texts = txt_transform.get();
  if (!texts || texts->childCount() == 0) return;
  const int count = static_cast<int>(texts->childCount());
  auto* random = engine::CurrentService<engine::Random>();
  // Without a random service the first text is shown.
  const int chosen = random ? random->Range(0, count) : 0;
  for (int i = 0; i < count; ++i)
    texts->child(i)->SetActive(i == chosen);
}

void SplashScreen::SetBarFill(float fraction) {
  if (engine::GameObject* bar = progressBar.get()) bar->localScale = {fraction, 1, 1};
}

}  // namespace game
