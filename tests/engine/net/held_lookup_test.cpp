// A name lookup that never answers must not freeze the game: dropping a transfer whose lookup
// is still waiting returns at once. This test program brings its own getaddrinfo, which libcurl's
// resolver thread calls instead of the system's: a lookup of kHeldName waits until the test lets
// it go, as with a name server that never answers; every other name goes to the system's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/net/http_client.h"

namespace {

constexpr const char* kHeldName = "held.invalid";

struct HeldLookup {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  bool returned = false;
};

HeldLookup& Held() {
  static HeldLookup held;
  return held;
}

}  // namespace

extern "C" int getaddrinfo(const char* name, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
  if (name && std::strcmp(name, kHeldName) == 0) {
    HeldLookup& held = Held();
    std::unique_lock lock(held.mutex);
    held.entered = true;
    held.changed.notify_all();
    // A minute at most, so that a client that does wait for the lookup fails the test instead
    // of hanging it.
    held.changed.wait_for(lock, std::chrono::minutes(1), [&] { return held.released; });
    held.returned = true;
    held.changed.notify_all();
    return EAI_AGAIN;
  }
  using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const auto system = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return system(name, service, hints, result);
}

namespace engine {
namespace {

class HeldLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeldLookup& held = Held();
    std::lock_guard lock(held.mutex);
    held.entered = held.released = held.returned = false;
  }
  // Lets the lookup go and waits for its thread to be done with it.
  void TearDown() override {
    HeldLookup& held = Held();
    std::unique_lock lock(held.mutex);
    held.released = true;
    held.changed.notify_all();
    if (held.entered) held.changed.wait(lock, [&] { return held.returned; });
  }
  // Polls until the lookup has begun (at most 15 s).
  void PollUntilHeld(HttpClient& http) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
      http.Poll();
      std::lock_guard lock(Held().mutex);
      if (Held().entered) return;
    }
  }
  static bool Entered() {
    std::lock_guard lock(Held().mutex);
    return Held().entered;
  }
  static bool Returned() {
    std::lock_guard lock(Held().mutex);
    return Held().returned;
  }
};

// Each way a transfer is dropped while its lookup is held up comes back while the lookup is
// still held: a cancel (closing the video window, leaving the title), the connect time-out,
// and the client going away (quit).
TEST_F(HeldLookupTest, CancellingDoesNotWaitForTheLookup) {
  HttpClient http(HttpOptions{}, nullptr);
  auto request = http.GetText(std::string("https://") + kHeldName + "/list");
  PollUntilHeld(http);
  ASSERT_TRUE(Entered());
  request->Cancel();
  http.Poll();
  EXPECT_FALSE(Returned()) << "Poll waited for the lookup to end";
  EXPECT_EQ(http.ActiveCount(), 0u);
}

TEST_F(HeldLookupTest, TimingOutDoesNotWaitForTheLookup) {
  HttpOptions options;
  options.connectTimeoutMs = 200;
  HttpClient http(options, nullptr);
  auto request = http.GetText(std::string("https://") + kHeldName + "/list");
  PollUntilHeld(http);
  ASSERT_TRUE(Entered());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!request->IsDone() && !Returned() && std::chrono::steady_clock::now() < until)
    http.Poll();
  EXPECT_EQ(request->status(), WebRequest::Status::Failed);
  EXPECT_FALSE(Returned()) << "the time-out waited for the lookup to end";
}

TEST_F(HeldLookupTest, QuittingDoesNotWaitForTheLookup) {
  auto http = std::make_unique<HttpClient>(HttpOptions{}, nullptr);
  auto request = http->GetText(std::string("https://") + kHeldName + "/list");
  PollUntilHeld(*http);
  ASSERT_TRUE(Entered());
  http.reset();
  EXPECT_FALSE(Returned()) << "the client's end waited for the lookup to end";
  EXPECT_EQ(request->status(), WebRequest::Status::Canceled);
}

}  // namespace
}  // namespace engine
