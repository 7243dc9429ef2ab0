// Whether an app is installed on the device, asked of the system's package manager. Only an
// Android build can ask; the desktop reports "not on Android" and so filters nothing.
#pragma once

#include <string>

namespace game {

class PackageQuery {
 public:
  virtual ~PackageQuery() = default;
  virtual bool IsAndroid() const = 0;
  // Asks the package manager for `packageName`; false when it is not installed or the question
  // fails. Only called on Android; may be slow (it crosses into Java).
  virtual bool HasPackage(const std::string& packageName) = 0;
};

class DesktopPackageQuery : public PackageQuery {
 public:
  bool IsAndroid() const override { return false; }
  bool HasPackage(const std::string&) override { return false; }
};

}  // namespace game
