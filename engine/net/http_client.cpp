#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace engine {

namespace {

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct HttpClient::Transfer {
  std::shared_ptr<WebRequest> request;
  CURL* easy = nullptr;  // null once the transfer has ended or was given up on
  std::string body;
  std::size_t maxBytes = 0;
  std::size_t maxHeaderBytes = 0;
  std::size_t headerBytes = 0;
  bool inHeader = true;  // between a status line and the blank line that ends its header
  bool tooLarge = false;
  bool headerTooLarge = false;
  ImageFit fit;
  double deadline = 0;   // on the clock: when a transfer given up on fails (settleMs)
  bool givenUp = false;  // settleMs: the server did not answer in time
  std::shared_ptr<DecodeThread::Job> decode;  // the picture being decoded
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
    if (t->easy) Remove(*t);
    if (t->decode) t->decode->abandoned = true;
    t->request->Cancel();
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_global_cleanup();
}

double HttpClient::Now() const {
  return options_.clock ? options_.clock() : WallSeconds();
}

void HttpClient::Begin(const std::shared_ptr<WebRequest>& request, ImageFit fit) {
  CURL* easy = multi_ ? curl_easy_init() : nullptr;
  if (!easy) {
    Fail(*request, "libcurl could not start a transfer");
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->easy = easy;
  t->maxBytes = options_.maxBytes;
  t->maxHeaderBytes = options_.maxHeaderBytes;
  t->fit = fit;
  t->deadline = Now() + static_cast<double>(options_.timeoutMs) / 1000.0;
  // A libcurl that cannot be held to https fetches nothing at all.
  if (curl_easy_setopt(easy, CURLOPT_URL, request->url().c_str()) != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") != CURLE_OK) {
    curl_easy_cleanup(easy);
    Fail(*request, "libcurl refused the address or the https-only rule");
    return;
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
  // Dropping a transfer whose name lookup is still waiting would otherwise wait for the
  // lookup's thread, which with a name server that never answers is many seconds of frozen
  // game; this leaves that thread to finish on its own.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // what libcurl can decode; still capped
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Bramblekin");
  using WriteFn = std::size_t (*)(char*, std::size_t, std::size_t, void*);
  const WriteFn onBody = [](char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Counted after decompression: a small gzip body may inflate to any size.
    if (transfer.body.size() + n > transfer.maxBytes) {
      transfer.tooLarge = true;
      return std::size_t{0};  // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer.body.append(data, n);
    return n;
  };
  const WriteFn onHeader = [](char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (line.starts_with("HTTP/")) transfer.inHeader = true;
    if (line == "\r\n" || line == "\n") transfer.inHeader = false;
    transfer.headerBytes += n;
    if (transfer.headerBytes > transfer.maxHeaderBytes) {
      transfer.headerTooLarge = true;
      return std::size_t{0};
    }
    return n;
  };
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    Fail(*request, "libcurl could not start a transfer");
    return;
  }
  transfers_.push_back(std::move(t));
}

void HttpClient::Remove(Transfer& transfer) {
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
  curl_easy_cleanup(transfer.easy);
  transfer.easy = nullptr;
}

bool HttpClient::AnyTransferring() const {
  return std::any_of(transfers_.begin(), transfers_.end(),
                     [](const auto& t) { return t->easy != nullptr; });
}

void HttpClient::Poll() {
  // Cancelled requests, and those nobody waits for any more, stop before any more bytes move.
  std::erase_if(transfers_, [this](const std::unique_ptr<Transfer>& t) {
    if (t->request.use_count() == 1) t->request->Cancel();
    if (t->request->status() != WebRequest::Status::Canceled) return false;
    if (t->easy) Remove(*t);
    if (t->decode) t->decode->abandoned = true;
    return true;
  });
  if (AnyTransferring()) {
    if (options_.settleMs <= 0 && options_.pollWaitMs > 0)
      curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, options_.pollWaitMs, nullptr);
    Perform();
    if (options_.settleMs > 0) Settle();
  }
  HandOverPictures(options_.settleMs > 0);
  FailOverdue();
  std::erase_if(transfers_,
                [](const std::unique_ptr<Transfer>& t) { return t->request->IsDone(); });
}

void HttpClient::Perform() {
  auto* multi = static_cast<CURLM*>(multi_);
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
}

void HttpClient::Settle() {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.settleMs);
  while (AnyTransferring()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0,
                    static_cast<int>(std::min<long long>(left.count(), 100)), nullptr);
    Perform();
  }
  // What is still going now would land in whichever frame the server happens to answer in.
  for (auto& t : transfers_) {
    if (!t->easy) continue;
    Remove(*t);
    t->givenUp = true;
  }
}

void HttpClient::FailOverdue() {
  const bool any =
      std::any_of(transfers_.begin(), transfers_.end(), [](const auto& t) { return t->givenUp; });
  if (!any) return;
  const double now = Now();
  for (auto& t : transfers_) {
    if (t->givenUp && t->request->status() == WebRequest::Status::Pending && now >= t->deadline)
      Fail(*t->request, "no answer within " + std::to_string(options_.timeoutMs) + " ms");
  }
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
  } else if (t.headerTooLarge || (result == CURLE_OUT_OF_MEMORY && t.inHeader)) {
    // libcurl reports a single header line beyond its own limit as out of memory.
    why = "header too large";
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
  t.decode = std::make_shared<DecodeThread::Job>();
  t.decode->bytes = std::move(t.body);
  t.decode->limits = options_.imageLimits;
  t.decode->fit = t.fit;
  decoder_.Push(t.decode);
}

void HttpClient::HandOverPictures(bool wait) {
  for (const auto& job : decoder_.Collect(wait)) {
    const auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                 [&](const auto& t) { return t->decode == job; });
    if (it == transfers_.end()) continue;  // cancelled while it was being decoded
    WebRequest& request = *(*it)->request;
    (*it)->decode.reset();
    if (request.status() != WebRequest::Status::Pending) continue;
    if (!job->image) {
      Fail(request, job->error);
      continue;
    }
    request.image_ = std::move(*job->image);
    request.status_ = WebRequest::Status::Succeeded;
  }
}

}  // namespace engine
