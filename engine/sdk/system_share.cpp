/*
 * Tries the clipboard and reports before returning; copyToClipboard must be set, which ShareSheet
 * checks first.
 */
#include "engine/sdk/system_share.h"

namespace engine {

void SystemShare(Engine&, const std::string& link,
                 const std::function<bool(const std::string&)>& copyToClipboard,
                 std::function<void(ShareOutcome)> done) {
  done(copyToClipboard(link) ? ShareOutcome::Copied : ShareOutcome::Nothing);
}

}  // namespace engine
