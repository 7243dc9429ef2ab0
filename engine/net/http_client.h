// HTTP GET of text and pictures over libcurl's multi interface, driven from the frame loop
// (Poll, once a frame, in the input stage) so a transfer never blocks a frame.
//
//   auto request = http.GetText("https://api.dusktoy.example/list");
//   co_await engine::AwaitWebRequest(request, token);   // web_request_awaiter.h
//   if (request->Succeeded()) Use(request->text());
//
// What a request may do is fixed here, whatever the address says: https only (also across
// redirects), certificates always verified (against `caBundle` when set), a time-out, a bound
// on redirects, on the header and on the bytes received (after decompression), and pictures
// within ImageLimits. Anything else is a failed request with one line on stderr ("net: ...",
// the server's part of it made printable); cancellation is silent. Pictures are decoded on a
// thread of the client's own and handed over in Poll. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gfx/web_image.h"
#include "engine/net/decode_thread.h"
#include "engine/net/web_address.h"

namespace engine {

struct HttpOptions {
  std::string caBundle;    // PEM file of the authorities to trust; empty: the system's
  long timeoutMs = 10000;  // a whole transfer, connecting included
  long connectTimeoutMs = 5000;
  long maxRedirects = 3;
  std::size_t maxBytes = 4u << 20;         // a larger answer fails, however it is sent
  std::size_t maxHeaderBytes = 64u << 10;  // all header lines of all responses together
  ImageLimits imageLimits;
  bool offline = false;  // every request fails at once, as without a network
  // Headless runs keep the network in step with the frames, so that a script sees the same
  // thing on every run however fast the server is: each Poll waits until every transfer begun
  // since the last one has finished (and its picture is decoded), up to settleMs of wall time.
  // A transfer still going then is taken for a server that does not answer: it is dropped, and
  // fails once timeoutMs have passed on `clock`. 0: transfers run on the wall clock.
  long settleMs = 0;
  // Without settleMs: while transfers are under way a Poll waits up to this long for the
  // network, so that a test driving frames against a real server need not spin. 0: never.
  int pollWaitMs = 0;
  // Seconds, for settleMs's time-outs; empty: the wall clock (Install: the engine's real time).
  std::function<double()> clock;
};

class WebRequest {
 public:
  enum class Kind { Text, Image };
  enum class Status { Pending, Succeeded, Failed, Canceled };

  WebRequest(Kind kind, std::string url) : kind_(kind), url_(std::move(url)) {}

  Kind kind() const { return kind_; }
  const std::string& url() const { return url_; }
  Status status() const { return status_; }
  bool IsDone() const { return status_ != Status::Pending; }
  bool Succeeded() const { return status_ == Status::Succeeded; }
  // The body of a text request that succeeded (empty otherwise).
  const std::string& text() const { return body_; }
  // The decoded picture of an image request that succeeded (empty otherwise).
  const WebImage& image() const { return image_; }
  WebImage TakeImage() { return std::move(image_); }
  // Why it failed, one phrase; empty unless Failed.
  const std::string& error() const { return error_; }
  long httpCode() const { return httpCode_; }

  // Stops the transfer at the next Poll; the request reads Canceled at once. Does nothing
  // once it is done.
  void Cancel() {
    if (status_ == Status::Pending) status_ = Status::Canceled;
  }

 private:
  friend class HttpClient;

  Kind kind_;
  std::string url_;
  Status status_ = Status::Pending;
  std::string body_;
  WebImage image_;
  std::string error_;
  long httpCode_ = 0;
};

class HttpClient : public FrameSystem {
 public:
  // `decoder` (may be null: every image request fails) turns image bodies into pixels.
  HttpClient(HttpOptions options, std::shared_ptr<const ImageDecoder> decoder);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET; the transfer moves at each Poll. An address that is not https fails at once
  // (one stderr line) without touching the network, as does every request while offline. A
  // request nobody holds any more is cancelled at the next Poll. A picture comes out no larger
  // than `fit`, however large it was sent.
  std::shared_ptr<WebRequest> GetText(std::string url);
  std::shared_ptr<WebRequest> GetImage(std::string url, ImageFit fit = {});

  // Moves every transfer on without blocking (beyond settleMs), finishes the completed ones,
  // hands over decoded pictures and drops the cancelled ones. Dropping a transfer never waits,
  // not even for a name lookup that does not answer.
  void Poll();
  void RunFrameStage(Engine&) override { Poll(); }

  // Requests under way: transferring, decoding, or waiting to time out.
  std::size_t ActiveCount() const { return transfers_.size(); }
  const HttpOptions& options() const { return options_; }

  // Provides a client to `engine` and runs its Poll in the input stage, for as long as the
  // engine has it. Returns the client.
  static HttpClient& Install(Engine& engine, HttpOptions options,
                             std::shared_ptr<const ImageDecoder> decoder);

 private:
  struct Transfer;

  // Start applies the address rules (http_client_front.cpp); Begin hands the request to the
  // build's transport (libcurl, or the browser's fetch).
  std::shared_ptr<WebRequest> Start(WebRequest::Kind kind, std::string url, ImageFit fit);
  void Begin(const std::shared_ptr<WebRequest>& request, ImageFit fit);
  void Perform();
  void Settle();
  void Finish(Transfer& transfer, int curlCode);
  void HandOverPictures(bool wait);
  void FailOverdue();
  void Fail(WebRequest& request, const std::string& why);
  void Remove(Transfer& transfer);
  bool AnyTransferring() const;
  double Now() const;

  HttpOptions options_;
  void* multi_ = nullptr;  // CURLM*
  std::vector<std::unique_ptr<Transfer>> transfers_;
  DecodeThread decoder_;
  Engine* engine_ = nullptr;  // set by Install
};

}  // namespace engine
