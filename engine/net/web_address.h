// The web addresses the game accepts from data, servers and the command line: a scheme, a host
// part and nothing that could end or bend the address (no spaces, no control bytes).
#pragma once

#include <string_view>

namespace engine {

// True for "https://host..." (scheme in any case) with a host part and no spaces or control
// bytes: the only addresses the web client fetches.
bool IsHttpsUrl(std::string_view url);

// The same, with "http://" accepted too: the links opened in the user's browser.
bool IsWebLink(std::string_view url);

}  // namespace engine
