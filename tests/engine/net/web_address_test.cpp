/*
 * Runs one table of URLs through both address checks, so each row shows where the two agree and
 * where plain HTTP separates them.
 */
#include "engine/net/web_address.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// What the web client fetches (https only) and what the link opener opens (http too).
TEST(WebAddress, HttpsUrlsAndWebLinksNeedTheirSchemeAHostAndNoBreaks) {
  struct Case {
    const char* url;
    bool https;
    bool link;
  };
  // Schemes match in either case. A missing host fails whether the text ends after the slashes or
  // goes straight on to a path, and a space, line break, escape or delete byte fails even after a
  // good host.
  const Case cases[] = {
      {"https://127.0.0.1:8443/pic/a.png", true, true},
      {"HTTPS://api.dusktoy.example/x", true, true},
      {"https://help.dusktoy.example/ask", true, true},
      {"http://api.dusktoy.example/x", false, true},
      {"HTTP://dusktoy.example", false, true},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"gopher://127.0.0.1:70/", false, false},
      {"dict://127.0.0.1:2628/", false, false},
      {"smb://host/share", false, false},
      {"https://", false, false},
      {"http://", false, false},
      {"https:///etc/passwd", false, false},
      {"http:///path", false, false},
      {"https://a.example/x y", false, false},
      {"https://a.example/\r\nHost: b", false, false},
      {"http://a.example/\x1b[2J", false, false},
      {"https://a.example/\x7f", false, false},
      {"--help", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    // Names the URL in a failure, since the two comparisons print only true or false.
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsHttpsUrl(c.url), c.https);
    EXPECT_EQ(IsWebLink(c.url), c.link);
  }
}

}  // namespace
}  // namespace engine
