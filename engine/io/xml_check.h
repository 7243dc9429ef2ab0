// A well-formedness check for XML documents such as SVG art, run before a file is handed to a
// renderer that would quietly draw whatever part of a damaged file it understood.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// True when `text` is one well-formed XML document: a prolog of declarations, comments and
// processing instructions, exactly one root element whose tags nest and close, quoted and
// unrepeated attributes, complete character and entity references, and nothing but comments,
// processing instructions and white space after the root. Names are checked for their ASCII
// characters only; DTDs are skipped, not read. False, with a few words in `why`, otherwise.
// Linear in the size of `text`; never recurses.
bool IsWellFormedXml(std::string_view text, std::string* why = nullptr);

}  // namespace engine
