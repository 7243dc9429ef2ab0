#include "game/services/cross_promotion_manager.h"

#include <chrono>
#include <climits>
#include <ctime>

#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/net/http_client.h"
#include "engine/net/web_request_awaiter.h"
#include "game/app/build_settings.h"
#include "game/services/popup_cross_promotion.h"
#include "game/ui/popup_manager.h"

namespace game {

std::unique_ptr<CrossPromotionManager> CrossPromotionManager::_instance;
std::vector<CrossPromotionData> CrossPromotionManager::list_filterd;
CrossPromotionData CrossPromotionManager::select;
std::string CrossPromotionManager::namePackage;

namespace {

// Local date and time in 100-nanosecond ticks since the start of the year 1.
long long LocalTicks() {
  constexpr long long kTicksPerSecond = 10'000'000;
  constexpr long long kUnixEpochTicks = 621'355'968'000'000'000;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  return kUnixEpochTicks + sinceEpoch / 100 +
         static_cast<long long>(local.tm_gmtoff) * kTicksPerSecond;
}

// A damaged counter may hold anything; the entry it picks must still lie inside the list.
std::size_t WrapIndex(int n, std::size_t count) {
  const long long m = static_cast<long long>(count);
  return static_cast<std::size_t>(((static_cast<long long>(n) % m) + m) % m);
}

}  // namespace

CrossPromotionManager::CrossPromotionManager()
    : packageQuery_(std::make_unique<DesktopPackageQuery>()) {
  list_filterd.clear();
}

CrossPromotionManager& CrossPromotionManager::GetInstance() {
  if (!_instance) _instance.reset(new CrossPromotionManager());
  return *_instance;
}

void CrossPromotionManager::DestroyInstance() {
  if (_instance) _instance->Dispose();
  _instance.reset();
  select = {};
  namePackage.clear();
}

std::string CrossPromotionManager::ListAddress(const std::string& serverAddress) {
  std::string base = serverAddress;
  while (!base.empty() && base.back() == '/')
    base.pop_back();
  return base + kListPath + "?dummy=" + std::to_string(LocalTicks());
}

void CrossPromotionManager::Start(const std::string& packageName) {
  if (!isEnable) return;
  namePackage = packageName;
  const std::string address = ListAddress(BuildSettings::Current().serverAddress);
  if (!cts) cts.emplace();
  engine::Engine::Current().tasks().Forget(LoadDataAsync(address, cts->Token()));
}

engine::Task<> CrossPromotionManager::LoadDataAsync(std::string url,
                                                    engine::CancellationToken token) {
  auto* http = engine::CurrentService<engine::HttpClient>();
  if (!http) co_return;
  if (token.IsCancellationRequested()) throw engine::TaskCanceled();
  const auto request = http->GetText(url);
  co_await engine::AwaitWebRequest(request, token);
  if (!request->Succeeded()) co_return;

  // The answer itself is the list, a JSON array (the parser passes over a leading byte-order
  // mark): nothing the server sends can reach past it, and a parse error's column is the
  // server's own.
  CrossPromotionList list;
  if (!engine::FromJson(request->text(), list.items, "cross-promotion list")) co_return;

  list_filterd.clear();
  for (const CrossPromotionData& entry : list.items) {
    if (!IsAppInstalled(entry.package)) list_filterd.push_back(entry);
  }
  if (list_filterd.empty()) co_return;

  // A list that comes late must not cover the video window or a dialog the player opened
  // meanwhile: it waits until the title is clear again (leaving the title cancels it).
  const auto otherPopupShown = [] {
    const std::string top = PopupManager::TopmostPopupName();
    return !top.empty() && top != PopupCrossPromotion::kName;
  };
  if (otherPopupShown())
    co_await engine::Until([otherPopupShown] { return !otherPopupShown(); }, token);

  const int n = MemoryAdd();
  select = list_filterd[WrapIndex(n, list_filterd.size())];
  PopupCrossPromotion* opened = PopupCrossPromotion::Open(select);
  if (!opened) co_return;  // no template: nothing to show or to report
  popup = opened->ref<PopupCrossPromotion>();
  OnComplete.Raise();
}

bool CrossPromotionManager::IsAppInstalled(const std::string& packageName) {
  if (!packageQuery_ || !packageQuery_->IsAndroid()) return false;
  if (const auto it = cache.find(packageName); it != cache.end()) return it->second;
  const bool installed = packageQuery_->HasPackage(packageName);
  cache[packageName] = installed;
  return installed;
}

int CrossPromotionManager::MemoryAdd() {
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  if (!prefs) return 0;
  const int n = prefs->GetInt(kCounterKey, 0);
  // Stepping past the largest int would be undefined; a counter that far along starts over.
  prefs->SetInt(kCounterKey, n == INT_MAX ? 0 : n + 1);
  prefs->Flush();
  return n;
}

void CrossPromotionManager::Dispose() {
  if (PopupCrossPromotion* shown = popup.get()) {
    shown->Dispose();
    shown->CloseIfNothingShown();
  }
  popup = {};
  if (cts) {
    cts->Cancel();
    cts.reset();
  }
}

}  // namespace game
