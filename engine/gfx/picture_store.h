// Pictures made at run time from downloaded images, drawn by Image components like art: an
// Image whose sprite is a Picture's source() draws its pixels. The store holds the pixels, all
// of them together within a memory budget; the renderer makes one texture per picture and lets
// it go once nothing draws it.
//
//   engine::Picture picture = engine::Picture::Make(engine, std::move(webImage));
//   image->SetSprite(picture.source());   // "picture:7"
//   // destroying `picture` releases the pixels; the Image then draws nothing
//
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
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

  // Forty-two video thumbnails at their slot's size take 22 MB.
  static constexpr std::size_t kDefaultBudgetBytes = 48u << 20;

  static bool IsPictureSource(std::string_view source) {
    return source.substr(0, kPrefix.size()) == kPrefix;
  }

  explicit PictureStore(std::size_t budgetBytes = kDefaultBudgetBytes) : budget_(budgetBytes) {}

  // Keeps `image` under a source name never used before in this store; "" (and the picture
  // dropped) when it would take the store past its budget.
  std::string Add(WebImage image) {
    const std::size_t size = image.rgba.size();
    if (size > budget_ || bytes_ > budget_ - size) {
      if (!full_)
        std::fprintf(stderr,
                     "gfx: downloaded pictures would take more than %zu MB; leaving some out\n",
                     (budget_ + (1u << 20) - 1) >> 20);
      full_ = true;
      return {};
    }
    std::string source = std::string(kPrefix) + std::to_string(++lastId_);
    bytes_ += size;
    pictures_.emplace(source, std::move(image));
    return source;
  }
  void Remove(const std::string& source) {
    const auto it = pictures_.find(source);
    if (it == pictures_.end()) return;
    bytes_ -= it->second.rgba.size();
    pictures_.erase(it);
    full_ = false;  // say so again if it fills up again
  }
  // nullptr once removed, or for a name the store never gave.
  const WebImage* Find(const std::string& source) const {
    const auto it = pictures_.find(source);
    return it == pictures_.end() ? nullptr : &it->second;
  }
  std::size_t Count() const { return pictures_.size(); }
  // The pixels held, in bytes.
  std::size_t Bytes() const { return bytes_; }

 private:
  std::unordered_map<std::string, WebImage> pictures_;
  std::uint64_t lastId_ = 0;
  std::size_t budget_;
  std::size_t bytes_ = 0;
  bool full_ = false;  // the budget turned a picture away and nothing has gone since
};

// Owns one picture in a store; move-only. Empty when made without a store or from no pixels.
// It may outlive the store (then releasing does nothing).
class Picture {
 public:
  Picture() = default;
  // The picture of `image` in `engine`'s PictureStore service (empty when there is none, or
  // when the store's budget has no room for it).
  static Picture Make(Engine& engine, WebImage image) {
    auto* store = engine.Service<PictureStore>();
    if (!store || image.empty()) return {};
    Picture p;
    p.width_ = image.width;
    p.height_ = image.height;
    p.source_ = store->Add(std::move(image));
    if (p.source_.empty()) return {};
    p.store_ = store->weak_from_this();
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
