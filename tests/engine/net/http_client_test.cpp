#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/backend/sdl/sdl_image_decoder.h"
#include "engine/core/engine.h"
#include "engine/net/web_request_awaiter.h"
#include "web_test_server.h"

namespace engine {
namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ok()) << "python3 and openssl are needed"; }

  HttpClient& Client(long timeoutMs = 10000) {
    HttpOptions options;
    options.caBundle = server.ca;
    options.timeoutMs = timeoutMs;
    options.pollWaitMs = 5;
    client = std::make_unique<HttpClient>(options, std::make_shared<SdlImageDecoder>());
    return *client;
  }
  // Polls until `request` is done or 15 s of wall-clock time have gone.
  void Finish(const std::shared_ptr<WebRequest>& request) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!request->IsDone() && std::chrono::steady_clock::now() < until)
      client->Poll();
  }

  testing::WebTestServer server;
  std::unique_ptr<HttpClient> client;
};

TEST_F(HttpClientTest, GetsTextAndPictures) {
  HttpClient& http = Client();
  auto text = http.GetText(server.base + "/server/getpackagelist.php?dummy=1");
  auto picture = http.GetImage(server.base + "/pic/moonhop.png");
  Finish(text);
  Finish(picture);
  ASSERT_TRUE(text->Succeeded()) << text->error();
  EXPECT_EQ(text->httpCode(), 200);
  EXPECT_NE(text->text().find("\"package\": \"com.dusktoy.moonhop\""), std::string::npos);
  ASSERT_TRUE(picture->Succeeded()) << picture->error();
  EXPECT_EQ(picture->image().width, 480);
  EXPECT_EQ(picture->image().height, 480);
  EXPECT_EQ(picture->image().rgba.size(), 480u * 480u * 4u);
  EXPECT_EQ(http.ActiveCount(), 0u);
}

// Every way the server can let us down ends as a failed request, never as a success, a hang
// or a crash.
TEST_F(HttpClientTest, ServerFaultsFailTheRequest) {
  struct Case {
    const char* name;
    std::string url;
    bool image;
  };
  const Case cases[] = {
      {"404", server.base + "/fail/404/server/getpackagelist.php", false},
      {"500", server.base + "/fail/500/server/getpackagelist.php", false},
      {"truncated body", server.base + "/fail/truncate/x", false},
      {"oversized body", server.base + "/fail/huge/x", false},
      {"stall past the time-out", server.base + "/fail/stall/x", false},
      {"untrusted certificate", server.untrustedBase + "/server/getpackagelist.php", false},
      {"redirect to file:", server.base + "/fail/redirect-file/x", false},
      {"redirect to plain http", server.base + "/fail/redirect-http/x", false},
      {"endless redirects", server.base + "/fail/redirect-loop/x", false},
      {"not a picture", server.base + "/server/getpackagelist.php", true},
      {"20000x20000 picture", server.base + "/gen/giant.png", true},
  };
  HttpClient& http = Client(1500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = c.image ? http.GetImage(c.url) : http.GetText(c.url);
    Finish(request);
    EXPECT_EQ(request->status(), WebRequest::Status::Failed);
    EXPECT_FALSE(request->error().empty());
    EXPECT_TRUE(request->text().empty());
    EXPECT_TRUE(request->image().empty());
  }
  EXPECT_EQ(http.ActiveCount(), 0u);
  EXPECT_EQ(server.Count("/fail/redirect-loop"), 1 + 3) << "followed at most 3 redirects";
}

TEST_F(HttpClientTest, OtherSchemesNeverReachTheNetwork) {
  HttpClient& http = Client();
  for (const char* url : {"file:///etc/passwd", "http://127.0.0.1/", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(url);
    ::testing::internal::CaptureStderr();
    auto request = http.GetImage(url);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(request->status(), WebRequest::Status::Failed);
    EXPECT_NE(err.find("net: "), std::string::npos);
  }
  EXPECT_EQ(http.ActiveCount(), 0u);
}

TEST_F(HttpClientTest, CancelledAndAbandonedRequestsStopSilently) {
  HttpClient& http = Client();
  auto cancelled = http.GetText(server.base + "/fail/stall/a");
  auto abandoned = http.GetText(server.base + "/fail/stall/b");
  http.Poll();
  ASSERT_EQ(http.ActiveCount(), 2u);
  ::testing::internal::CaptureStderr();
  cancelled->Cancel();
  abandoned.reset();
  http.Poll();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(http.ActiveCount(), 0u);
  EXPECT_EQ(cancelled->status(), WebRequest::Status::Canceled);
}

TEST_F(HttpClientTest, OfflineFailsAtOnce) {
  HttpOptions options;
  options.offline = true;
  HttpClient http(options, nullptr);
  auto request = http.GetText(server.base + "/server/getpackagelist.php");
  EXPECT_EQ(request->status(), WebRequest::Status::Failed);
  EXPECT_EQ(server.Count("/"), 0);
}

// A task waiting on a request ends with it; cancelling the task's token stops the transfer.
TEST_F(HttpClientTest, AwaitFromATask) {
  Engine engine;
  HttpOptions options;
  options.caBundle = server.ca;
  options.pollWaitMs = 5;
  HttpClient& http = HttpClient::Install(engine, options, std::make_shared<SdlImageDecoder>());

  auto done = http.GetText(server.base + "/server/getpackagelist.php");
  auto stalled = http.GetText(server.base + "/fail/stall/x");
  CancellationSource cancel;
  auto first = engine.tasks().Start(AwaitWebRequest(done));
  auto second = engine.tasks().Start(AwaitWebRequest(stalled, cancel.Token()));
  for (int i = 0; i < 2000 && !first.IsDone(); ++i)
    engine.RunFrame(1.0 / 60);
  EXPECT_EQ(first.status(), TaskStatus::Succeeded);
  EXPECT_TRUE(done->Succeeded());
  EXPECT_FALSE(second.IsDone());

  cancel.Cancel();
  engine.RunFrame(1.0 / 60);
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(second.status(), TaskStatus::Canceled);
  EXPECT_EQ(stalled->status(), WebRequest::Status::Canceled);
  EXPECT_EQ(http.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
