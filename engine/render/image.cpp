/*
 * Decodes picture files into RGBA memory, writes such pictures out as PNG and turns their rows
 * upside down. loadImage reads a whole file and hands the bytes to decodeImage, which checks the
 * size in the header before it decodes. On failure the functions return false with a reason in
 * `why`.
 */
#include "engine/render/image.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/text.hpp"

namespace eng {

namespace {
// Larger pictures are refused rather than decoded: a damaged header must not eat the memory.
constexpr int kMaxSide = 16384;
}

bool decodeImage(const std::uint8_t* bytes, std::size_t size, Image& out, std::string& why) {
  if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
    why = "empty file";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // Reads the header alone, so the size limit is applied before memory for the pixels is taken. At
  // the limit, 16384 x 16384 x 4 bytes is already 1 GiB.
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
    why = std::string("not a picture (") + stbi_failure_reason() + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    why = eng::format("{0}x{1} pixels is out of range", w, h);
    return false;
  }
  // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
  // `out` is written after this succeeds, so a failed decode leaves it as it was.
  stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (!data) {
    why = std::string("cannot decode (") + stbi_failure_reason() + ")";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

bool loadImage(const std::filesystem::path& file, Image& out, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open " + file.string();
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!decodeImage(bytes.data(), bytes.size(), out, why)) {
    why = file.string() + ": " + why;
    return false;
  }
  return true;
}

bool writePng(const std::filesystem::path& file, const Image& image, std::string& why) {
  // stb reads height rows of width * 4 bytes from the pointer, so the vector must hold exactly
  // that many.
  if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    why = "no picture to write";
    return false;
  }
  std::error_code ec;
  // A bare file name has no parent folder to create.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    why = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    why = "cannot write " + file.string();
    return false;
  }
  return true;
}

// Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays.
// Doing it twice restores the picture.
void flipRows(Image& image) {
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < image.height / 2; ++y) {
    std::uint8_t* a = image.rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = image.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace eng
