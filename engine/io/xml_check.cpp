/*
 * Walks an XML text once from start to end with a single cursor and stops at the first thing that
 * breaks the form. Run starts Document, which takes the prolog, the root element and the trailing
 * part in that order; Element handles all nesting with its own stack and calls Attributes and
 * Reference for the details. Each parsing step returns false on failure, and its callers pass that
 * straight up. The message is recorded where the failure was found.
 */
#include "engine/io/xml_check.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine {
namespace {

// The four characters that XML counts as white space; std::isspace would also accept form feed and
// vertical tab.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Non-ASCII bytes are let through: checking every Unicode name class is not worth it here.
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Digits, '-' and '.' may continue a name but not start one, so "a-1" is a name and "1a" is not.
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Holds the cursor `i_` and the first error for one pass. A parsing method expects the cursor at
// the start of its construct, or just past an opening its caller has consumed, and on success
// leaves it just after the end. Neither member is reset, so an object serves for one Run.
class Checker {
 public:
  explicit Checker(std::string_view text) : s_(text) {}

  bool Run(std::string* why) {
    // Steps over a UTF-8 byte order mark; byte positions in messages still count from the start of
    // the text.
    if (s_.starts_with("\xEF\xBB\xBF")) i_ = 3;
    const bool ok = Document();
    if (!ok && why) *why = error_;
    return ok;
  }

 private:
  // The first message wins, because a caller may call Fail again on the way out: when Name fails
  // inside Reference, "a name expected" stays. The position is wherever the cursor stands at that
  // moment.
  bool Fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(i_);
    return false;
  }
  // substr throws if the cursor is beyond the end, so no step may move it past s_.size(). Exactly
  // at the end it gives an empty view, which matches no prefix used here.
  bool At(std::string_view prefix) const { return s_.substr(i_).starts_with(prefix); }
  bool End() const { return i_ >= s_.size(); }
  void SkipSpace() {
    while (!End() && IsSpace(s_[i_]))
      ++i_;
  }
  // Moves past the next `terminator`; false when the text ends first.
  bool SkipPast(std::string_view terminator) {
    // On failure the cursor stays put, so an unclosed comment is reported just after its "<!--".
    const std::size_t at = s_.find(terminator, i_);
    if (at == std::string_view::npos) return false;
    i_ = at + terminator.size();
    return true;
  }
  bool Name(std::string_view* name) {
    const std::size_t start = i_;
    if (End() || !IsNameStart(s_[i_])) return Fail("a name expected");
    while (!End() && IsNameChar(s_[i_]))
      ++i_;
    if (name) *name = s_.substr(start, i_ - start);
    return true;
  }

  // Comments, processing instructions and white space, as allowed around the root element.
  bool Misc() {
    for (;;) {
      SkipSpace();
      if (At("<!--")) {
        i_ += 4;
        if (!SkipPast("-->")) return Fail("unclosed comment");
      } else if (At("<?")) {
        // The XML declaration has the same outer form and is passed over here as well.
        i_ += 2;
        if (!SkipPast("?>")) return Fail("unclosed processing instruction");
      } else {
        return true;
      }
    }
  }

  // <!DOCTYPE ...>, its internal subset in brackets and quoted strings included.
  bool Doctype() {
    char quote = 0;
    int brackets = 0;
    // Starts after the nine characters of "<!DOCTYPE". A '>' ends it only outside quotes and
    // brackets, so in <!DOCTYPE a [<!ENTITY b "]>">]> only the last one counts.
    for (i_ += 9; !End(); ++i_) {
      const char c = s_[i_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        ++i_;
        return true;
      }
    }
    return Fail("unclosed DOCTYPE");
  }

  bool Document() {
    if (!Misc()) return false;
    if (At("<!DOCTYPE")) {
      if (!Doctype() || !Misc()) return false;
    }
    if (End()) return Fail("no root element");
    // Element relies on this test: Misc has already consumed comments and "<?", so what remains
    // must be a start tag. Without that, Element's loop could take one character, find its stack
    // empty and report success.
    if (!At("<") || At("</") || At("<!")) return Fail("a root element expected");
    if (!Element()) return false;
    if (!Misc()) return false;
    if (!End()) return Fail("more after the root element");
    return true;
  }

  // Called with the cursor on '&'. Only the form is checked: a named entity passes whether or not
  // a DTD declares it.
  bool Reference() {
    ++i_;  // '&'
    // Tested before "#", or &#x41; would be taken as decimal and fail for want of digits.
    if (At("#x")) {
      i_ += 2;
      const std::size_t start = i_;
      while (!End() && std::isxdigit(static_cast<unsigned char>(s_[i_])))
        ++i_;
      if (i_ == start) return Fail("bad character reference");
    } else if (At("#")) {
      ++i_;
      const std::size_t start = i_;
      while (!End() && s_[i_] >= '0' && s_[i_] <= '9')
        ++i_;
      if (i_ == start) return Fail("bad character reference");
    } else if (!Name(nullptr)) {
      return Fail("bad entity reference");
    }
    if (End() || s_[i_] != ';') return Fail("unterminated reference");
    ++i_;
    return true;
  }

  // A start tag after its '<' and name: attributes, then '>' or '/>'. `empty` is set for '/>'.
  bool Attributes(bool& empty) {
    std::vector<std::string_view> seen;
    for (;;) {
      const std::size_t before = i_;
      SkipSpace();
      if (End()) return Fail("unclosed start tag");
      if (At("/>")) {
        i_ += 2;
        empty = true;
        return true;
      }
      if (s_[i_] == '>') {
        ++i_;
        empty = false;
        return true;
      }
      // Comes after the tests for '>' and "/>", which need no space before them. In a="1"b="2" the
      // cursor has not moved since the closing quote, so b is refused.
      if (i_ == before) return Fail("white space expected before an attribute");
      std::string_view name;
      if (!Name(&name)) return false;
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
        return Fail("repeated attribute");
      }
      seen.push_back(name);
      SkipSpace();
      if (End() || s_[i_] != '=') return Fail("'=' expected after an attribute name");
      ++i_;
      SkipSpace();
      if (End() || (s_[i_] != '"' && s_[i_] != '\'')) return Fail("attribute value not quoted");
      const char quote = s_[i_++];
      while (!End() && s_[i_] != quote) {
        if (s_[i_] == '<') return Fail("'<' in an attribute value");
        if (s_[i_] == '&') {
          // Moves past the whole reference including ';', so the loop goes on with the next
          // character of the value.
          if (!Reference()) return false;
        } else {
          ++i_;
        }
      }
      if (End()) return Fail("unclosed attribute value");
      ++i_;
    }
  }

  // The root element and everything inside it, with a stack of open names instead of recursion
  // so that deep nesting cannot exhaust the stack.
  bool Element() {
    std::vector<std::string_view> open;
    // Runs at least once because the stack is empty until the root has been read. For <a><b/></a>,
    // a is pushed, b leaves the stack alone, and </a> empties it and ends the loop. A root written
    // as <a/> ends it after one turn.
    do {
      if (End()) return Fail("unclosed element");
      if (At("</")) {
        i_ += 2;
        std::string_view name;
        if (!Name(&name)) return false;
        if (open.empty() || name != open.back()) return Fail("end tag does not match");
        open.pop_back();
        SkipSpace();
        if (End() || s_[i_] != '>') return Fail("unclosed end tag");
        ++i_;
      } else if (At("<!--")) {
        i_ += 4;
        if (!SkipPast("-->")) return Fail("unclosed comment");
      } else if (At("<![CDATA[")) {
        i_ += 9;
        if (!SkipPast("]]>")) return Fail("unclosed CDATA section");
      } else if (At("<?")) {
        i_ += 2;
        // The plain '<' test must stay below the longer prefixes, or comments, CDATA and end tags
        // would be read as start tags.
        if (!SkipPast("?>")) return Fail("unclosed processing instruction");
      } else if (At("<")) {
        ++i_;
        std::string_view name;
        bool empty = false;
        if (!Name(&name) || !Attributes(empty)) return false;
        if (!empty) open.push_back(name);
      } else if (s_[i_] == '&') {
        if (!Reference()) return false;
      } else {
        ++i_;
      }
    } while (!open.empty());
    return true;
  }

  // A view, not a copy: the names on the stacks point into it too, so the text must outlive the
  // check.
  std::string_view s_;
  std::size_t i_ = 0;
  std::string error_;
};

}  // namespace

bool IsWellFormedXml(std::string_view text, std::string* why) {
  return Checker(text).Run(why);
}

}  // namespace engine
