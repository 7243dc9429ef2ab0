#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>

namespace engine {

struct HttpClient::Transfer {
  std::shared_ptr<WebRequest> request;
  CURL* easy = nullptr;
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};
};

HttpClient::HttpClient(HttpOptions options, std::shared_ptr<const ImageDecoder> decoder)
    : options_(std::move(options)), decoder_(std::move(decoder)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);  // reference counted by libcurl
  multi_ = curl_multi_init();
  if (!multi_) std::fprintf(stderr, "net: libcurl could not start; web requests will fail\n");
}

HttpClient::~HttpClient() {
  if (engine_) engine_->RemoveSystem(FrameStage::Input, this);
  for (auto& t : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    curl_easy_cleanup(t->easy);
    t->request->Cancel();
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_global_cleanup();
}

HttpClient& HttpClient::Install(Engine& engine, HttpOptions options,
                                std::shared_ptr<const ImageDecoder> decoder) {
  auto client = std::make_shared<HttpClient>(std::move(options), std::move(decoder));
  client->engine_ = &engine;
  engine.Provide(client);
  engine.AddSystem(FrameStage::Input, client.get());
  return *client;
}

std::shared_ptr<WebRequest> HttpClient::GetText(std::string url) {
  return Start(WebRequest::Kind::Text, std::move(url));
}

std::shared_ptr<WebRequest> HttpClient::GetImage(std::string url) {
  return Start(WebRequest::Kind::Image, std::move(url));
}

void HttpClient::Fail(WebRequest& request, const std::string& why) {
  request.status_ = WebRequest::Status::Failed;
  request.error_ = why;
  std::fprintf(stderr, "net: GET %s failed: %s\n", ShownAddress(request.url()).c_str(),
               why.c_str());
}

std::shared_ptr<WebRequest> HttpClient::Start(WebRequest::Kind kind, std::string url) {
  auto request = std::make_shared<WebRequest>(kind, std::move(url));
  if (!IsHttpsUrl(request->url())) {
    // Server data picks these addresses: file:, gopher:, smb: and plain http are never fetched.
    Fail(*request, "only https addresses are fetched");
    return request;
  }
  if (options_.offline) {
    request->status_ = WebRequest::Status::Failed;
    request->error_ = "offline";
    return request;
  }
  CURL* easy = multi_ ? curl_easy_init() : nullptr;
  if (!easy) {
    Fail(*request, "libcurl could not start a transfer");
    return request;
  }
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->easy = easy;
  t->maxBytes = options_.maxBytes;
  // A libcurl that cannot be held to https fetches nothing at all.
  if (curl_easy_setopt(easy, CURLOPT_URL, request->url().c_str()) != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") != CURLE_OK) {
    curl_easy_cleanup(easy);
    Fail(*request, "libcurl refused the address or the https-only rule");
    return request;
  }
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caBundle.c_str());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBytes));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // what libcurl can decode; still capped
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Bramblekin");
  using WriteFn = std::size_t (*)(char*, std::size_t, std::size_t, void*);
  const WriteFn onBody = [](char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (transfer.body.size() + n > transfer.maxBytes) {
      transfer.tooLarge = true;
      return std::size_t{0};  // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer.body.append(data, n);
    return n;
  };
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    Fail(*request, "libcurl could not start a transfer");
    return request;
  }
  transfers_.push_back(std::move(t));
  return request;
}

void HttpClient::Remove(Transfer& transfer) {
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
  curl_easy_cleanup(transfer.easy);
  transfer.easy = nullptr;
}

void HttpClient::Poll() {
  if (transfers_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_);
  // Cancelled requests, and those nobody waits for any more, stop before any more bytes move.
  std::erase_if(transfers_, [this](const std::unique_ptr<Transfer>& t) {
    if (t->request.use_count() == 1) t->request->Cancel();
    if (t->request->status() != WebRequest::Status::Canceled) return false;
    Remove(*t);
    return true;
  });
  if (transfers_.empty()) return;
  if (options_.pollWaitMs > 0) curl_multi_poll(multi, nullptr, 0, options_.pollWaitMs, nullptr);
  int running = 0;
  curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    const auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                 [&](const auto& t) { return t->easy == msg->easy_handle; });
    if (it == transfers_.end()) continue;
    Finish(**it, msg->data.result);
  }
  std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->easy == nullptr; });
}

void HttpClient::Finish(Transfer& t, int curlCode) {
  WebRequest& request = *t.request;
  long code = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  request.httpCode_ = code;
  const auto result = static_cast<CURLcode>(curlCode);
  std::string why;
  if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    why = "answer larger than " + std::to_string(t.maxBytes) + " bytes";
  } else if (result != CURLE_OK) {
    why = t.error[0] ? t.error : curl_easy_strerror(result);
  } else if (code < 200 || code > 299) {
    why = "HTTP " + std::to_string(code);
  }
  Remove(t);
  if (request.status() != WebRequest::Status::Pending) return;  // cancelled meanwhile
  if (!why.empty()) {
    Fail(request, why);
    return;
  }
  if (request.kind() == WebRequest::Kind::Text) {
    request.body_ = std::move(t.body);
    request.status_ = WebRequest::Status::Succeeded;
    return;
  }
  if (!decoder_) {
    Fail(request, "no picture decoder");
    return;
  }
  std::string decodeError;
  auto image = decoder_->Decode(t.body, options_.imageLimits, decodeError);
  if (!image) {
    Fail(request, decodeError.empty() ? "unreadable picture" : decodeError);
    return;
  }
  request.image_ = std::move(*image);
  request.status_ = WebRequest::Status::Succeeded;
}

}  // namespace engine
