// The browser build's web client: the browser's fetch behind the same HttpClient. The rules are
// the desktop client's: https only (the final address after redirects too), the same time-out
// over the whole transfer, and the byte cap checked while the answer streams in, so a huge or
// endless answer is cut off rather than held. Certificates are the browser's to check (under
// node, NODE_EXTRA_CA_CERTS adds a test authority); the browser also bounds redirects itself.
// Poll, once a frame, takes over what fetch has finished; nothing here waits.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/net/http_client.h"

namespace engine {

namespace {

// clang-format off
EM_JS(int, BkFetchStart, (const char* address, int timeoutMs, double maxBytes, int settleMs), {
  const bk = Module.bkFetch || (Module.bkFetch = { next: 1, transfers: new Map() });
  const id = bk.next++;
  const url = UTF8ToString(address);
  const t = { state: 0, code: 0, error: "", body: null, controller: new AbortController(),
              settleUntil: settleMs > 0 ? performance.now() + settleMs : 0 };
  bk.transfers.set(id, t);
  const timer = setTimeout(() => { t.why = "timed out"; t.controller.abort(); }, timeoutMs);
  const stop = (why) => { t.why = why; t.controller.abort(); throw new Error(why); };
  (async () => {
    try {
      const response = await fetch(url, { signal: t.controller.signal, credentials: "omit",
                                          redirect: "follow" });
      t.code = response.status;
      if (!(response.url || url).toLowerCase().startsWith("https://"))
        stop("redirected away from https");
      if (Number(response.headers.get("content-length")) > maxBytes)
        stop("answer larger than " + maxBytes + " bytes");
      const chunks = [];
      let total = 0;
      if (response.body) {
        const reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          total += value.length;
          if (total > maxBytes) stop("answer larger than " + maxBytes + " bytes");
          chunks.push(value);
        }
      }
      const body = new Uint8Array(total);
      let at = 0;
      for (const c of chunks) { body.set(c, at); at += c.length; }
      t.body = body;
      t.state = 1;
    } catch (e) {
      t.error = t.why || String((e && (e.cause && e.cause.message || e.message)) || e);
      t.state = 2;
    } finally {
      clearTimeout(timer);
    }
  })();
  return id;
});

// 0 while under way, 1 answered (any HTTP status), 2 failed.
// (With settleMs, web/../backend/browser/frame_loop.cpp holds headless frames while a fetch
// begun in the last settleMs is under way, as the desktop client's Poll waits for it.)
EM_JS(int, BkFetchState, (int id), {
  const t = Module.bkFetch.transfers.get(id);
  return t ? t.state : 2;
});
EM_JS(int, BkFetchCode, (int id), { return Module.bkFetch.transfers.get(id).code; });
EM_JS(int, BkFetchSize, (int id), {
  const t = Module.bkFetch.transfers.get(id);
  return t.body ? t.body.length : lengthBytesUTF8(t.error);
});
// Copies the body, or the failure's text, into `into` (BkFetchSize bytes).
EM_JS(void, BkFetchCopy, (int id, char* into), {
  const t = Module.bkFetch.transfers.get(id);
  if (t.body) HEAPU8.set(t.body, into);
  else stringToUTF8(t.error, into, lengthBytesUTF8(t.error) + 1);
});
EM_JS(void, BkFetchDrop, (int id), {
  const t = Module.bkFetch.transfers.get(id);
  if (!t) return;
  if (t.state === 0) { t.why = "cancelled"; t.controller.abort(); }
  Module.bkFetch.transfers.delete(id);
});
// clang-format on

std::string Copied(int id) {
  std::string bytes(static_cast<std::size_t>(BkFetchSize(id)) + 1, '\0');
  BkFetchCopy(id, bytes.data());
  bytes.pop_back();
  return bytes;
}

}  // namespace

struct HttpClient::Transfer {
  std::shared_ptr<WebRequest> request;
  int id = 0;  // in the page's table of fetches; 0 once dropped
  ImageFit fit;
};

HttpClient::HttpClient(HttpOptions options, std::shared_ptr<const ImageDecoder> decoder)
    : options_(std::move(options)), decoder_(std::move(decoder)) {}

HttpClient::~HttpClient() {
  if (engine_) engine_->RemoveSystem(FrameStage::Input, this);
  for (auto& t : transfers_) {
    Remove(*t);
    t->request->Cancel();
  }
  transfers_.clear();
}

void HttpClient::Begin(const std::shared_ptr<WebRequest>& request, ImageFit fit) {
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->fit = fit;
  t->id = BkFetchStart(request->url().c_str(), static_cast<int>(options_.timeoutMs),
                       static_cast<double>(options_.maxBytes), static_cast<int>(options_.settleMs));
  transfers_.push_back(std::move(t));
}

void HttpClient::Remove(Transfer& transfer) {
  if (transfer.id != 0) BkFetchDrop(transfer.id);
  transfer.id = 0;
}

void HttpClient::Poll() {
  std::erase_if(transfers_, [this](const std::unique_ptr<Transfer>& t) {
    if (t->request.use_count() == 1) t->request->Cancel();
    if (t->request->status() != WebRequest::Status::Canceled) return false;
    Remove(*t);
    return true;
  });
  for (auto& t : transfers_) {
    const int state = BkFetchState(t->id);
    if (state != 0) Finish(*t, state);
  }
  std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->id == 0; });
}

void HttpClient::Finish(Transfer& t, int state) {
  WebRequest& request = *t.request;
  std::string bytes = Copied(t.id);
  if (state == 1) request.httpCode_ = BkFetchCode(t.id);
  Remove(t);
  if (state != 1) return Fail(request, bytes);
  if (request.httpCode_ < 200 || request.httpCode_ > 299)
    return Fail(request, "HTTP " + std::to_string(request.httpCode_));
  if (request.kind() == WebRequest::Kind::Text) {
    request.body_ = std::move(bytes);
    request.status_ = WebRequest::Status::Succeeded;
    return;
  }
  auto job = std::make_shared<DecodeThread::Job>();
  job->bytes = std::move(bytes);
  job->limits = options_.imageLimits;
  job->fit = t.fit;
  decoder_.Push(job);
  decoder_.Collect(true);
  auto& image = job->image;
  if (!image) return Fail(request, job->error.empty() ? "unreadable picture" : job->error);
  request.image_ = std::move(*image);
  request.status_ = WebRequest::Status::Succeeded;
}

}  // namespace engine
