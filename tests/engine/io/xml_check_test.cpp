/*
 * Checks the test for well-formed XML from both sides: tables of texts it must accept or refuse,
 * then the SVG files in the art folder. On refusal the checker fills in a reason that includes a
 * byte position, and the tests print that reason when a result is unexpected.
 */
#include "engine/io/xml_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

TEST(XmlCheck, AcceptsWellFormedDocuments) {
  // A checker that recursed once per element would risk overflowing the call stack at 100000 open
  // tags.
  std::string nested;
  for (int i = 0; i < 100000; ++i)
    nested += "<g>";
  for (int i = 0; i < 100000; ++i)
    nested += "</g>";
  // The entity value in the doctype holds ]> inside quotes, so the doctype must not end at the
  // first one. The reference &a.b-c; is accepted although nothing declares it.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty root", "<svg/>"},
      {"prolog, doctype and trailing comment",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"x.dtd\" [<!ENTITY a \"]>\">]>\n<!-- art -->\n<svg a='1' b = \"2\"></svg>\n<!-- end "
       "-->\n"},
      {"references, CDATA and text",
       "<svg>&lt;&#60;&#x3C;&a.b-c;<![CDATA[ <not> a tag ]]> 1 > 0</svg>"},
      {"style with a comment and a processing instruction",
       "<svg><style>/* x */</style><?pi x?></svg>"},
      {"nesting deeper than any stack", nested},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_TRUE(IsWellFormedXml(c.text, &why)) << c.name << ": " << why;
  }
}

TEST(XmlCheck, RefusesDamagedDocuments) {
  const std::string ball = test::ReadFile(std::filesystem::path(BK_FIXTURES) / "render/ball.svg");
  // The second cut takes three bytes off, so ball.svg must have fewer than three bytes after its
  // last end tag. With one newline there, the text ends in "</sv"; with three or more blank bytes
  // it would stay well formed.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut in half", ball.substr(0, ball.size() / 2)},
      {"cut inside the last end tag", ball.substr(0, ball.size() - 3)},
      {"empty", ""},
      {"only a comment", "<!-- nothing -->"},
      {"garbage", "PK\x03\x04 this is not a picture"},
      {"text before the root", "svg <svg/>"},
      {"two roots", "<svg/><svg/>"},
      {"text after the root", "<svg/>x"},
      {"end tag that does not match", "<svg><g></svg></g>"},
      {"end tag without a start", "</svg>"},
      {"unquoted attribute", "<svg width=10/>"},
      {"repeated attribute", "<svg a='1' a='2'/>"},
      {"attributes run together", "<svg a='1'b='2'/>"},
      {"'<' in an attribute", "<svg a='<'/>"},
      {"unclosed attribute", "<svg a='1/>"},
      {"unclosed comment", "<svg><!-- </svg>"},
      {"unclosed CDATA", "<svg><![CDATA[ </svg>"},
      {"bare ampersand", "<svg>fish & chips</svg>"},
      {"unterminated reference", "<svg>&#12</svg>"},
      {"CDATA for a root", "<![CDATA[x]]>"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an earlier reason cannot satisfy the check on the message.
    std::string why;
    EXPECT_FALSE(IsWellFormedXml(c.text, &why)) << c.name;
    EXPECT_NE(why.find(" at byte "), std::string::npos) << c.name << ": " << why;
  }
}

TEST(XmlCheck, EveryShippedPictureIsWellFormed) {
  // The check must never turn away art the game ships.
  int pictures = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(BK_SOURCE_ASSETS) / "Art")) {
    // The comparison is case-sensitive: a file ending in .SVG is passed over.
    if (entry.path().extension() != ".svg") continue;
    ++pictures;
    std::string why;
    EXPECT_TRUE(IsWellFormedXml(test::ReadFile(entry.path()), &why)) << entry.path() << ": " << why;
  }
  // Without this, a folder with no pictures would pass, as the loop would check nothing.
  EXPECT_GT(pictures, 50);
}

}  // namespace
}  // namespace engine
