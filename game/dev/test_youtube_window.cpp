#include "game/dev/test_youtube_window.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "game/app/build_settings.h"
#include "game/services/cross_promotion_manager.h"
#include "game/services/firebase_manager.h"
#include "game/services/popup_youtube_window.h"

namespace game {

void TestYoutubeWindow::OnCreated() {
  engine::PartLookup parts(gameObject(), "TestYoutubeWindow");
  btn_youtube = parts.Required<engine::Button>("btn_youtube");
  // Not every test scene offers the promotion buttons; without them only the window opens.
  btn_promotion = parts.Optional<engine::Button>("btn_promotion");
  btn_dispose = parts.Optional<engine::Button>("btn_dispose");
  // Started here rather than from the start-up scene, analytics would stay off; the events
  // these screens log are part of what is being tried out.
  if (!FirebaseManager::GetInstance().IsInitialized())
    engine().tasks().Forget(FirebaseManager::GetInstance().InitializeFirebase());
}

void TestYoutubeWindow::OnActivated() {
  if (auto* b = btn_youtube.get())
    _connections.Add(b->OnClick.Add(this, &TestYoutubeWindow::OnClickYoutube));
  if (auto* b = btn_promotion.get())
    _connections.Add(b->OnClick.Add(this, &TestYoutubeWindow::OnClickPromotion));
  if (auto* b = btn_dispose.get())
    _connections.Add(b->OnClick.Add(this, &TestYoutubeWindow::OnClickDispose));
}

void TestYoutubeWindow::OnDeactivated() {
  _connections.Clear();
}

void TestYoutubeWindow::OnClickYoutube() {
  PopupYoutubeWindow::OpenWindow();
}

void TestYoutubeWindow::OnClickPromotion() {
  CrossPromotionManager::GetInstance().Start(BuildSettings::Current().packageName);
}

void TestYoutubeWindow::OnClickDispose() {
  CrossPromotionManager::GetInstance().Dispose();
}

}  // namespace game
