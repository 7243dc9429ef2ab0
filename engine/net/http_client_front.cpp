// The part of HttpClient both builds share: the rules an address must meet before anything
// goes on the network, how a failure is reported, and installing the client. Moving the
// transfers is the build's own: http_client.cpp over libcurl, browser/http_client.cpp over the
// browser's fetch.
#include "engine/net/http_client.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "engine/io/utf8.h"

namespace engine {

namespace {

constexpr std::size_t kMaxErrorBytes = 200;

// Enough of the address for a log line: scheme, host and path, never the query.
std::string Shown(const std::string& url) {
  const auto end = url.find_first_of("?#");
  std::string shown = url.substr(0, std::min<std::size_t>(end, 120));
  for (char& c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) c = '?';  // server-chosen addresses never move the cursor
  }
  return shown;
}

// A reason fit for one log line. Transport messages quote the server (a certificate's
// subject, a header), so escape codes in them are written out, never sent to the terminal.
std::string OneLine(std::string_view why) {
  std::string line = Printable(why.substr(0, kMaxErrorBytes));
  if (why.size() > kMaxErrorBytes) line += "...";
  return line;
}

}  // namespace

HttpClient& HttpClient::Install(Engine& engine, HttpOptions options,
                                std::shared_ptr<const ImageDecoder> decoder) {
  if (!options.clock) options.clock = [&engine] { return engine.time().realTime; };
  auto client = std::make_shared<HttpClient>(std::move(options), std::move(decoder));
  client->engine_ = &engine;
  engine.Provide(client);
  engine.AddSystem(FrameStage::Input, client.get());
  return *client;
}

std::shared_ptr<WebRequest> HttpClient::GetText(std::string url) {
  return Start(WebRequest::Kind::Text, std::move(url), {});
}

std::shared_ptr<WebRequest> HttpClient::GetImage(std::string url, ImageFit fit) {
  return Start(WebRequest::Kind::Image, std::move(url), fit);
}

void HttpClient::Fail(WebRequest& request, const std::string& why) {
  request.status_ = WebRequest::Status::Failed;
  request.error_ = OneLine(why);
  std::fprintf(stderr, "net: GET %s failed: %s\n", Shown(request.url()).c_str(),
               request.error_.c_str());
}

std::shared_ptr<WebRequest> HttpClient::Start(WebRequest::Kind kind, std::string url,
                                              ImageFit fit) {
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
  Begin(request, fit);
  return request;
}

}  // namespace engine
