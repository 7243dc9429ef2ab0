#include "game/services/popup_cross_promotion.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/service_lookup.h"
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
std::string ToHttps(std::string url) {
  static constexpr std::string_view kHttp = "http://";
  for (auto at = url.find(kHttp); at != std::string::npos; at = url.find(kHttp, at + 8))
    url.replace(at, kHttp.size(), "https://");
  return url;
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
}

void PopupCrossPromotion::OnEnableChild() {
  if (auto* b = btn_ok.get())
    _connections.Add(b->OnClick.Add(this, &PopupCrossPromotion::OnClickOk));
  if (auto* b = btn_close.get())
    _connections.Add(b->OnClick.Add(this, &PopupCrossPromotion::OnClickClose));
}

void PopupCrossPromotion::OnDisableChild() {
  _connections.Clear();
}

void PopupCrossPromotion::OnDestroyed() {
  Dispose();
  loadedSprite.Release();
}

void PopupCrossPromotion::SetData(const CrossPromotionData& entry) {
  data = entry;
  if (!cts) cts.emplace();
  engine().tasks().Forget(LoadImageAsync(cts->Token()));
  FirebaseAnalyticsManager::Log("CrossPromotion-" + data.str);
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
  const auto request = http->GetImage(ToHttps(data.pic));
  co_await engine::AwaitWebRequest(request, token);
  PopupCrossPromotion* popup = self.get();
  if (!popup || !request->Succeeded()) co_return;  // stays open with nothing shown

  popup->loadedSprite = engine::Picture::Make(popup->engine(), request->TakeImage());
  if (!popup->loadedSprite) co_return;
  if (auto* image = popup->image_content.get()) {
    image->SetSprite(popup->loadedSprite.source());
    if (auto* rect = image->GetComponent<engine::RectTransform>()) {
      rect->SetSizeWithCurrentAnchors(engine::Axis::Horizontal,
                                      static_cast<float>(popup->loadedSprite.width()));
      rect->SetSizeWithCurrentAnchors(engine::Axis::Vertical,
                                      static_cast<float>(popup->loadedSprite.height()));
    }
  }
  if (auto* r = popup->root.get()) r->SetActive(true);
}

void PopupCrossPromotion::OnClickOk() {
  FirebaseAnalyticsManager::Log("CrossPromotion-" + data.str + "-click");
  // The link comes from the server: the opener takes only http and https links.
  Platform<engine::LinkOpener>().Open(data.link);
  Close();
}

void PopupCrossPromotion::OnClickClose() {
  Close();
}

}  // namespace game
