// Writing a solid-colour PNG file, for tests of icons read from the icon theme.
#pragma once

#include <png.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace trevlin::testing {

inline bool writePng(const std::filesystem::path& file, int width, int height,
                     std::uint32_t argb) {
    std::filesystem::create_directories(file.parent_path());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    return png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

} // namespace trevlin::testing
