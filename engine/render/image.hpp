#pragma once
// 8-bit RGBA pictures: PNG in through stb_image, out through stb_image_write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;   // rows top to bottom, 4 bytes a pixel
  bool empty() const { return width <= 0 || height <= 0; }
};

// False with a one-line reason (missing file, not a picture, too large).
bool loadImage(const std::filesystem::path& file, Image& out, std::string& why);
bool decodeImage(const std::uint8_t* bytes, std::size_t size, Image& out, std::string& why);
// Writes a PNG, creating missing folders. False with a reason.
bool writePng(const std::filesystem::path& file, const Image& image, std::string& why);
// Turns rows read bottom-up from the GPU into top-down rows, in place.
void flipRows(Image& image);

}  // namespace eng
