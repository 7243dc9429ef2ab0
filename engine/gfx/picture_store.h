// Pictures made at run time from downloaded images, drawn by Image components like art: an
// Image whose sprite is a Picture's source() draws its pixels. The store holds the pixels; the
// renderer makes one texture per picture and lets it go once nothing draws it.
//
//   engine::Picture picture = engine::Picture::Make(engine, std::move(webImage));
//   image->SetSprite(picture.source());   // "picture:7"
//   // destroying `picture` releases the pixels; the Image then draws nothing
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/core/engine.h"
#include "engine/gfx/web_image.h"

namespace engine {

class PictureStore : public std::enable_shared_from_this<PictureStore> {
 public:
  static constexpr std::string_view kPrefix = "picture:";

  static bool IsPictureSource(std::string_view source) {
    return source.substr(0, kPrefix.size()) == kPrefix;
  }

  // Keeps `image` under a source name never used before in this store.
  std::string Add(WebImage image) {
    std::string source = std::string(kPrefix) + std::to_string(++lastId_);
    pictures_.emplace(source, std::move(image));
    return source;
  }
  void Remove(const std::string& source) { pictures_.erase(source); }
  // nullptr once removed, or for a name the store never gave.
  const WebImage* Find(const std::string& source) const {
    const auto it = pictures_.find(source);
    return it == pictures_.end() ? nullptr : &it->second;
  }
  std::size_t Count() const { return pictures_.size(); }

 private:
  std::unordered_map<std::string, WebImage> pictures_;
  std::uint64_t lastId_ = 0;
};

// Owns one picture in a store; move-only. Empty when made without a store or from no pixels.
// It may outlive the store (then releasing does nothing).
class Picture {
 public:
  Picture() = default;
  // The picture of `image` in `engine`'s PictureStore service (empty when there is none).
  static Picture Make(Engine& engine, WebImage image) {
    auto* store = engine.Service<PictureStore>();
    if (!store || image.empty()) return {};
    Picture p;
    p.width_ = image.width;
    p.height_ = image.height;
    p.store_ = store->weak_from_this();
    p.source_ = store->Add(std::move(image));
    return p;
  }
  Picture(Picture&& other) noexcept { *this = std::move(other); }
  Picture& operator=(Picture&& other) noexcept {
    if (this != &other) {
      Release();
      store_ = std::exchange(other.store_, {});
      source_ = std::exchange(other.source_, {});
      width_ = std::exchange(other.width_, 0);
      height_ = std::exchange(other.height_, 0);
    }
    return *this;
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() { Release(); }

  explicit operator bool() const { return !source_.empty(); }
  const std::string& source() const { return source_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Gives the pixels back to the store now; the picture reads empty afterwards.
  void Release() {
    // The store is an engine service: when the engine is gone, so are the pixels.
    if (auto store = store_.lock()) store->Remove(source_);
    store_.reset();
    source_.clear();
    width_ = height_ = 0;
  }

 private:
  std::weak_ptr<PictureStore> store_;
  std::string source_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
