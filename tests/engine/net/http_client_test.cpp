#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/backend/sdl/picture_decoder.h"
#include "engine/core/engine.h"
#include "engine/net/web_request_awaiter.h"
#include "web_test_server.h"

namespace engine {
namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ok()) << "python3 and openssl are needed"; }

  HttpClient& Client(long timeoutMs = 10000, long settleMs = 1000,
                     std::shared_ptr<const ImageDecoder> decoder = nullptr) {
    HttpOptions options;
    options.caBundle = server.ca;
    options.timeoutMs = timeoutMs;
    options.settleMs = settleMs;
    options.clock = clock;
    if (!decoder) decoder = std::make_shared<PictureDecoder>();
    client = std::make_unique<HttpClient>(options, std::move(decoder));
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
  std::function<double()> clock;  // empty: the wall clock
};

TEST_F(HttpClientTest, GetsTextAndPictures) {
  HttpClient& http = Client();
  auto text = http.GetText(server.base + "/server/getpackagelist.php?dummy=1");
  auto picture = http.GetImage(server.base + "/pic/moonhop.png");
  // The largest picture allowed, for a 480x270 slot: it comes out at the slot's height.
  auto large = http.GetImage(server.base + "/big/vi/abc/mqdefault.jpg", {480, 270});
  // Everything asked for lands in the next Poll.
  http.Poll();
  ASSERT_TRUE(text->Succeeded()) << text->error();
  EXPECT_EQ(text->httpCode(), 200);
  EXPECT_NE(text->text().find("\"package\": \"com.dusktoy.moonhop\""), std::string::npos);
  ASSERT_TRUE(picture->Succeeded()) << picture->error();
  EXPECT_EQ(picture->image().width, 480);
  EXPECT_EQ(picture->image().height, 480);
  EXPECT_EQ(picture->image().rgba.size(), 480u * 480u * 4u);
  ASSERT_TRUE(large->Succeeded()) << large->error();
  EXPECT_EQ(large->image().width, 270);
  EXPECT_EQ(large->image().height, 270);
  EXPECT_EQ(http.ActiveCount(), 0u);
}

// A decoder that waits at a gate (for at most a minute, should the gate be on the thread that
// would open it), and notes the thread it ran on.
class GatedDecoder : public ImageDecoder {
 public:
  std::optional<WebImage> Decode(std::string_view bytes, const ImageLimits& limits, ImageFit fit,
                                 std::string& error) const override {
    {
      std::unique_lock lock(mutex_);
      thread_ = std::this_thread::get_id();
      changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
    }
    return PictureDecoder().Decode(bytes, limits, fit, error);
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::thread::id thread() const {
    std::lock_guard lock(mutex_);
    return thread_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::thread::id thread_;
  bool open_ = false;
};

// Pictures are decoded off the frame: a Poll returns while a picture is still being decoded,
// and a later one hands it over.
TEST_F(HttpClientTest, PicturesAreDecodedOffTheFrame) {
  auto decoder = std::make_shared<GatedDecoder>();
  HttpClient& http = Client(10000, 0, decoder);
  auto picture = http.GetImage(server.base + "/pic/moonhop.png");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (decoder->thread() == std::thread::id() && std::chrono::steady_clock::now() < until)
    http.Poll();
  EXPECT_NE(decoder->thread(), std::thread::id());
  EXPECT_NE(decoder->thread(), std::this_thread::get_id());
  http.Poll();
  EXPECT_FALSE(picture->IsDone());  // the decoder still holds it
  decoder->Open();
  Finish(picture);
  ASSERT_TRUE(picture->Succeeded()) << picture->error();
  EXPECT_EQ(picture->image().width, 480);
}

// Headless runs: a transfer the server never answers is given up on after the settling wait
// and fails when its time-out has passed on the frame clock, to the frame.
TEST_F(HttpClientTest, SettlingTimesOutOnTheFrameClock) {
  double now = 100;
  clock = [&now] { return now; };
  HttpClient& http = Client(10000, 200);
  auto request = http.GetText(server.base + "/fail/stall/x");
  http.Poll();
  EXPECT_EQ(request->status(), WebRequest::Status::Pending);
  now = 109.99;
  http.Poll();
  EXPECT_EQ(request->status(), WebRequest::Status::Pending);
  ::testing::internal::CaptureStderr();
  now = 110;
  http.Poll();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no answer within 10000 ms"),
            std::string::npos);
  EXPECT_EQ(request->status(), WebRequest::Status::Failed);
  EXPECT_EQ(http.ActiveCount(), 0u);
}

// Every way the server can let us down ends as a failed request, never as a success, a hang
// or a crash.
TEST_F(HttpClientTest, ServerFaultsFailTheRequest) {
  struct Case {
    const char* name;
    std::string url;
    bool image;
    const char* why = "";  // where the reason matters: a phrase it contains
  };
  const std::string tooLarge = "larger than " + std::to_string(HttpOptions{}.maxBytes);
  const Case cases[] = {
      {"404", server.base + "/fail/404/server/getpackagelist.php", false, "HTTP 404"},
      {"500", server.base + "/fail/500/server/getpackagelist.php", false},
      {"truncated body", server.base + "/fail/truncate/x", false},
      // Only the first says how long it is, which libcurl can refuse by itself; the others
      // need the client's own count of what arrives.
      {"oversized body", server.base + "/fail/huge/x", false, tooLarge.c_str()},
      {"gzip body inflating past the cap", server.base + "/fail/gzip/x", false, tooLarge.c_str()},
      {"chunked body past the cap", server.base + "/fail/chunked/x", false, tooLarge.c_str()},
      {"200 KB header line", server.base + "/fail/bigheader/x", false, "header too large"},
      {"200 KB of header lines", server.base + "/fail/manyheaders/x", false, "header too large"},
      {"stall past the time-out", server.base + "/fail/stall/x", false},
      {"untrusted certificate", server.untrustedBase + "/server/getpackagelist.php", false},
      {"redirect to file:", server.base + "/fail/redirect-file/x", false},
      {"endless redirects", server.base + "/fail/redirect-loop/x", false},
      {"not a picture", server.base + "/server/getpackagelist.php", true},
      // The header's size is refused before any pixel is decoded (decoding would take 1.6 GB):
      // only that check knows the size the header claims.
      {"20000x20000 picture", server.base + "/gen/giant.png", true, "20000x20000"},
  };
  HttpClient& http = Client(1500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = c.image ? http.GetImage(c.url) : http.GetText(c.url);
    Finish(request);
    EXPECT_EQ(request->status(), WebRequest::Status::Failed);
    EXPECT_FALSE(request->error().empty());
    EXPECT_NE(request->error().find(c.why), std::string::npos) << request->error();
    EXPECT_TRUE(request->text().empty());
    EXPECT_TRUE(request->image().empty());
  }
  EXPECT_EQ(http.ActiveCount(), 0u);
  EXPECT_EQ(server.Count("/fail/redirect-loop"), 1 + 3) << "followed at most 3 redirects";
}

// A redirect to plain http goes nowhere: the plain-HTTP listener it points at, which does
// answer, hears nothing.
TEST_F(HttpClientTest, RedirectsToPlainHttpAreNotFollowed) {
  HttpClient& http = Client();
  auto request = http.GetText(server.base + "/fail/redirect-http/x");
  Finish(request);
  EXPECT_EQ(request->status(), WebRequest::Status::Failed);
  EXPECT_EQ(server.Count("/fail/redirect-http"), 1);
  EXPECT_EQ(server.Count("http:"), 0);

  // The listener is there: a plain request of our own reaches it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(server.plainPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string probe = "GET /probe HTTP/1.0\r\n\r\n";
  ASSERT_EQ(::write(fd, probe.data(), probe.size()), static_cast<ssize_t>(probe.size()));
  char reply[64];
  EXPECT_GT(::read(fd, reply, sizeof reply), 0);
  ::close(fd);
  EXPECT_EQ(server.Count("http:/probe"), 1);
}

// libcurl's messages quote the server; a certificate whose name holds escape codes clears no
// terminal and turns no text around.
TEST_F(HttpClientTest, ServerTextInErrorsIsMadePrintable) {
  HttpClient& http = Client();
  ::testing::internal::CaptureStderr();
  auto request = http.GetText(server.misnamedBase + "/server/getpackagelist.php");
  Finish(request);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(request->status(), WebRequest::Status::Failed);
  EXPECT_NE(request->error().find("evil.example"), std::string::npos) << request->error();
  for (const std::string& text : {request->error(), err}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find("\u202e"), std::string::npos) << text;
  }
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
  HttpClient& http = Client(10000, 0);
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
  options.settleMs = 1000;  // the stalled one is given up on; its time-out is far off
  HttpClient& http = HttpClient::Install(engine, options, std::make_shared<PictureDecoder>());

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
