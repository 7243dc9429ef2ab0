#include "game/services/youtube_slot.h"

#include <cmath>

#include "engine/core/part_lookup.h"
#include "engine/core/service_lookup.h"
#include "engine/net/http_client.h"
#include "engine/net/link_opener.h"
#include "engine/net/web_request_awaiter.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/services/firebase_analytics_manager.h"

namespace game {

void YoutubeSlot::OnCreated() {
  engine::PartLookup parts(gameObject(), "YoutubeSlot");
  btn = parts.Required<engine::Button>("btn");
  img_bg = parts.Required<engine::Image>("btn/img_bg");
  img_thumbnail = parts.Required<engine::Image>("btn/img_thumbnail");
  loading_mc = parts.RequiredObject("btn/loading_mc");
}

void YoutubeSlot::OnActivated() {
  InitEvent();
}

void YoutubeSlot::OnDeactivated() {
  RemoveEvent();
  // The window has closed: its pictures go with it (the next opening fetches them again).
  ReleaseThumbnail();
  isLoaded = false;
}

void YoutubeSlot::ReleaseThumbnail() {
  if (auto* thumb = img_thumbnail.get()) {
    thumb->gameObject().SetActive(false);
    thumb->SetSprite({});
  }
  thumbnail_.Release();
  if (auto* loading = loading_mc.get()) loading->SetActive(true);
}

void YoutubeSlot::InitEvent() {
  if (auto* b = btn.get()) _connections.Add(b->OnClick.Add(this, &YoutubeSlot::OnButtonClick));
}

void YoutubeSlot::RemoveEvent() {
  _connections.Clear();
}

void YoutubeSlot::Init(const YoutubeManager::VideoData& data) {
  videoData = data;
  isVisible = false;
  isLoaded = false;
  if (loadRoutine.IsRunning()) StopRoutine(loadRoutine);
  loadRoutine = {};
  // Every opening downloads the thumbnail again; the old picture is not kept meanwhile.
  ReleaseThumbnail();
}

void YoutubeSlot::Show() {
  if (isVisible) return;
  isVisible = true;
  if (!isLoaded && videoData) loadRoutine = StartRoutine(LoadImageRoutine());
}

engine::Routine YoutubeSlot::LoadImageRoutine() {
  if (!videoData) co_return;
  auto* http = engine().Service<engine::HttpClient>();
  if (!http) co_return;
  // Decoded no larger than the slot shows it, however large the server sends it.
  const auto* bg = img_bg.get() ? img_bg->GetComponent<engine::RectTransform>() : nullptr;
  const engine::Vec2 shown = bg ? bg->size() : engine::Vec2{};
  const engine::ImageFit fit{static_cast<int>(std::ceil(shown.x)),
                             static_cast<int>(std::ceil(shown.y))};
  // Stopping the routine (a new Init, the window closing) stops the download with it.
  const engine::WebRequestScope scope(http->GetImage(videoData->GetThumbnail(), fit));
  co_await engine::WaitForWebRequest(scope.request());
  engine::WebRequest& request = *scope.request();
  // A picture that cannot come leaves the plain tile, not a spinner that never ends.
  engine::GameObject* loading = loading_mc.get();
  if (!request.Succeeded()) {
    if (loading) loading->SetActive(false);
    co_return;
  }
  engine::Image* thumb = img_thumbnail.get();
  if (!thumb) co_return;
  thumbnail_ = engine::Picture::Make(engine(), request.TakeImage());
  if (!thumbnail_) {
    if (loading) loading->SetActive(false);
    co_return;
  }
  auto* rect = thumb->GetComponent<engine::RectTransform>();
  bg = img_bg.get() ? img_bg->GetComponent<engine::RectTransform>() : nullptr;
  if (rect && bg) {
    const engine::Vec2 size = bg->size();
    rect->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, size.x);
    rect->SetSizeWithCurrentAnchors(engine::Axis::Vertical, size.y);
  }
  thumb->SetSprite(thumbnail_.source());
  thumb->gameObject().SetActive(true);
  if (loading) loading->SetActive(false);
  isLoaded = true;
}

void YoutubeSlot::OnButtonClick() {
  if (!videoData) return;
  FirebaseAnalyticsManager::Log("youtube-link", "id", videoData->id);
  if (auto* links = engine::CurrentService<engine::LinkOpener>()) links->Open(videoData->GetLink());
}

}  // namespace game
