#include "game/services/popup_cross_promotion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/service_lookup.h"
#include "engine/io/utf8.h"
#include "engine/net/http_client.h"
#include "engine/net/link_opener.h"
#include "engine/net/web_request_awaiter.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/services/firebase_analytics_manager.h"
#include "game/ui/popup_manager.h"

namespace game {

namespace {

// Picture links from the server may be plain http; they are fetched over https all the same.
// Only the scheme changes: an "http://" further on (in the query, say) is the server's data.
std::string ToHttps(std::string url) {
  static constexpr std::string_view kHttp = "http://";
  const bool http = url.size() >= kHttp.size() &&
                    std::equal(kHttp.begin(), kHttp.end(), url.begin(), [](char a, char b) {
                      return a == std::tolower(static_cast<unsigned char>(b));
                    });
  if (http) url.replace(0, kHttp.size(), "https://");
  return url;
}

// The entry's short name goes into analytics event names as the server sent it, less what
// could garble a report: control bytes, text-reordering marks, and anything past 64 letters.
std::string EventName(const CrossPromotionData& data, std::string_view suffix = {}) {
  return "CrossPromotion-" + engine::PlainName(data.str, 64) + std::string(suffix);
}

}  // namespace

PopupCrossPromotion* PopupCrossPromotion::Open(const CrossPromotionData& data) {
  engine::GameObject* object = PopupManager::GetInstance().Open(kName);
  auto* popup = object ? object->GetComponent<PopupCrossPromotion>() : nullptr;
  if (!popup) return nullptr;
  popup->SetData(data);
  return popup;
}

void PopupCrossPromotion::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupCrossPromotion");
  root = parts.RequiredObject("root");
  btn_ok = parts.Required<engine::Button>("root/btn_ok");
  btn_close = parts.Required<engine::Button>("root/btn_close");
  image_content = parts.Required<engine::Image>("root/image_content");
  if (auto* r = root.get()) r->SetActive(false);
  if (auto* image = image_content.get()) {
    if (auto* rect = image->GetComponent<engine::RectTransform>()) slotSize_ = rect->size();
  }
}

void PopupCrossPromotion::OnEnableChild() {
  if (auto* b = btn_ok.get())
    _connections.Add(b->OnClick.Add(this, &PopupCrossPromotion::OnClickOk));
  if (auto* b = btn_close.get())
    _connections.Add(b->OnClick.Add(this, &PopupCrossPromotion::OnClickClose));
}

void PopupCrossPromotion::OnDisableChild() {
  _connections.Clear();
  // A closed popup keeps no picture: the next offer downloads its own.
  Dispose();
  if (auto* image = image_content.get()) image->SetSprite({});
  loadedSprite.Release();
  if (auto* r = root.get()) r->SetActive(false);
}

void PopupCrossPromotion::OnDestroyed() {
  Dispose();
  loadedSprite.Release();
}

void PopupCrossPromotion::SetData(const CrossPromotionData& entry) {
  data = entry;
  if (!cts) cts.emplace();
  engine().tasks().Forget(LoadImageAsync(cts->Token()));
  FirebaseAnalyticsManager::Log(EventName(data));
}

void PopupCrossPromotion::Dispose() {
  if (cts) {
    cts->Cancel();
    cts.reset();
  }
}

void PopupCrossPromotion::CloseIfNothingShown() {
  const auto* r = root.get();
  if (gameObject().activeSelf() && (!r || !r->activeSelf())) Close();
}

engine::Task<> PopupCrossPromotion::LoadImageAsync(engine::CancellationToken token) {
  const auto self = ref<PopupCrossPromotion>();
  if (auto* r = root.get()) r->SetActive(false);
  // The picture of an earlier offer goes now; its image shows nothing until the new one comes.
  if (auto* image = image_content.get()) image->SetSprite({});
  loadedSprite.Release();

  auto* http = engine().Service<engine::HttpClient>();
  if (!http) co_return;
  const engine::ImageFit fit{static_cast<int>(std::ceil(slotSize_.x)),
                             static_cast<int>(std::ceil(slotSize_.y))};
  const auto request = http->GetImage(ToHttps(data.pic), fit);
  co_await engine::AwaitWebRequest(request, token);
  PopupCrossPromotion* popup = self.get();
  if (!popup || !request->Succeeded()) co_return;  // stays open with nothing shown

  popup->loadedSprite = engine::Picture::Make(popup->engine(), request->TakeImage());
  if (!popup->loadedSprite) co_return;
  if (auto* image = popup->image_content.get()) {
    image->SetSprite(popup->loadedSprite.source());
    if (auto* rect = image->GetComponent<engine::RectTransform>()) {
      // At its pixel size, unless that is more than its place in the popup holds.
      const auto [w, h] =
          engine::FitWithin(popup->loadedSprite.width(), popup->loadedSprite.height(), fit);
      rect->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, static_cast<float>(w));
      rect->SetSizeWithCurrentAnchors(engine::Axis::Vertical, static_cast<float>(h));
    }
  }
  if (auto* r = popup->root.get()) r->SetActive(true);
}

void PopupCrossPromotion::OnClickOk() {
  FirebaseAnalyticsManager::Log(EventName(data, "-click"));
  // The link comes from the server: the opener takes only http and https links.
  if (auto* links = engine::CurrentService<engine::LinkOpener>()) links->Open(data.link);
  Close();
}

void PopupCrossPromotion::OnClickClose() {
  Close();
}

}  // namespace game
