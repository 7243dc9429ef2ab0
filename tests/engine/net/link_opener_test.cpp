/*
 * Drives a link opener and a routing table check with fixed inputs. A subclass stores each
 * launched URL instead of starting anything, so the tests can compare what the listener heard with
 * what would have gone to the system. The listener hears accepted links in both modes, while
 * launches happen only in the live one.
 */
#include "engine/net/link_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class FakeLauncher : public LinkOpener {
 public:
  using LinkOpener::LinkOpener;
  std::vector<std::string> launched;

 protected:
  bool Launch(const std::string& url) override {
    launched.push_back(url);
    return true;
  }
};

TEST(LinkOpener, RecordsAcceptedLinksAndLaunchesOnlyWhenHandingToTheSystem) {
  std::vector<std::string> heard;
  FakeLauncher live(true, [&](const std::string& url) { heard.push_back(url); });
  EXPECT_TRUE(live.Open("https://a.example/"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(live.Open("file:///etc/passwd"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("links: not a web link"),
            std::string::npos);
  EXPECT_EQ(live.launched, std::vector<std::string>{"https://a.example/"});

  // Both openers share one listener list, so it ends with the two accepted links in order and
  // without the refused file link.
  FakeLauncher headless(false, [&](const std::string& url) { heard.push_back(url); });
  EXPECT_TRUE(headless.Open("http://b.example/"));
  EXPECT_TRUE(headless.launched.empty());
  EXPECT_EQ(heard, (std::vector<std::string>{"https://a.example/", "http://b.example/"}));
}

TEST(HasDefaultRoute, ReadsTheRoutingTable) {
  const char* header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n";
  EXPECT_TRUE(
      HasDefaultRoute(std::string(header) + "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\n"));
  EXPECT_FALSE(
      HasDefaultRoute(std::string(header) + "eth0\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"));
  // The destination is the default one again, but flags 0002 lack the up bit 0001 that 0003 has,
  // so this route does not count.
  EXPECT_FALSE(
      HasDefaultRoute(std::string(header) + "eth0\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\n"));
  EXPECT_FALSE(HasDefaultRoute(""));
}

TEST(Reachability, ForcedOfflineIsNeverReachable) {
  Reachability offline(true);
  EXPECT_FALSE(offline.IsReachable());
}

}  // namespace
}  // namespace engine
