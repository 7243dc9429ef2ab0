#include "engine/backend/sdl/picture_decoder.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

std::optional<WebImage> DecodePng(std::string_view bytes, const ImageLimits& limits,
                                  std::string& error) {
  // The simplified reader keeps libpng's messages in `message` instead of printing them.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("unreadable picture (") + png.message + ")";
    return std::nullopt;
  }
  const int width = static_cast<int>(png.width);
  const int height = static_cast<int>(png.height);
  if (png.width > 0x7fffffffu || png.height > 0x7fffffffu || !limits.Allows(width, height)) {
    png_image_free(&png);
    error = ImageTooLargeError(width, height);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  WebImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    error = std::string("unreadable picture (") + png.message + ")";
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// libjpeg ends a failed decode by calling error_exit, which must not return: it jumps back to
// ReadJpeg. Everything ReadJpeg changes lives in this struct, outside its own frame, so
// nothing it holds is left in a stale register by the jump.
struct JpegJob {
  struct Error {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
  };
  jpeg_decompress_struct info{};
  Error error{};
  ImageLimits limits;
  ImageFit fit;
  WebImage image;
  bool tooLarge = false;
};

extern "C" void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegJob::Error*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

extern "C" void OnJpegMessage(j_common_ptr) {}  // warnings are not worth a line

// The smallest n/8 scale at which libjpeg's output still covers the fitted size: decoding at
// 1/8 of the size costs far less time and memory than decoding it all and shrinking.
unsigned JpegScale(int width, int height, ImageFit fit) {
  const auto [fw, fh] = FitWithin(width, height, fit);
  for (unsigned n = 1; n < 8; ++n) {
    const long long w = (static_cast<long long>(width) * n + 7) / 8;
    const long long h = (static_cast<long long>(height) * n + 7) / 8;
    if (w >= fw && h >= fh) return n;
  }
  return 8;
}

bool ReadJpeg(JpegJob& job, std::string_view bytes) {
  jpeg_decompress_struct& info = job.info;
  info.err = jpeg_std_error(&job.error.manager);
  job.error.manager.error_exit = OnJpegError;
  job.error.manager.output_message = OnJpegMessage;
  if (setjmp(job.error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const int width = static_cast<int>(info.image_width);
  const int height = static_cast<int>(info.image_height);
  if (!job.limits.Allows(width, height)) {
    job.tooLarge = true;
    job.image.width = width;
    job.image.height = height;
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.scale_num = JpegScale(width, height, job.fit);
  info.scale_denom = 8;
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  job.image.width = static_cast<int>(info.output_width);
  job.image.height = static_cast<int>(info.output_height);
  const std::size_t row = static_cast<std::size_t>(info.output_width) * 4;
  job.image.rgba.resize(row * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[] = {job.image.rgba.data() + row * info.output_scanline};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<WebImage> DecodeJpeg(std::string_view bytes, const ImageLimits& limits, ImageFit fit,
                                   std::string& error) {
  auto job = std::make_unique<JpegJob>();
  job->limits = limits;
  job->fit = fit;
  if (!ReadJpeg(*job, bytes)) {
    error = job->tooLarge ? ImageTooLargeError(job->image.width, job->image.height)
                          : std::string("unreadable picture (") + job->error.message + ")";
    return std::nullopt;
  }
  return std::move(job->image);
}

}  // namespace

std::optional<WebImage> PictureDecoder::Decode(std::string_view bytes, const ImageLimits& limits,
                                               ImageFit fit, std::string& error) const {
  if (!CheckImageHeader(bytes, limits, error)) return std::nullopt;
  const bool png = bytes[0] == '\x89';
  auto image = png ? DecodePng(bytes, limits, error) : DecodeJpeg(bytes, limits, fit, error);
  if (!image) return std::nullopt;
  return ShrinkToFit(std::move(*image), fit);
}

}  // namespace engine
