// Icon theme lookup and PNG reading.
#include "platform/x11/ThemeIcons.h"

#include <png.h>

#include <bit>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace trevlin::x11 {

namespace {

// Files over 4 MiB (4 shifted left by 20) are refused before a buffer is allocated or any byte is
// read.
constexpr std::uintmax_t maximumFileBytes = 4u << 20;
// Cap on each side, so the pixel buffer holds at most 1024 × 1024 cardinals.
constexpr png_uint_32 maximumSide = 1024;

// Splits a colon-separated folder list, or `fallback` when `list` is null or empty, and appends
// each absolute entry joined with `sub`; empty and relative entries are skipped. Example:
// "/a::rel:/b" with sub "icons" gives /a/icons and /b/icons.
void addDataFolders(std::vector<std::filesystem::path>& out, const char* list,
                    const char* fallback, const char* sub) {
    std::string dirs = list && *list ? list : fallback;
    std::size_t start = 0;
    // `<=` lets the entry after the last colon be taken too; `start` passes `size()` only through
    // `end + 1` after that entry.
    while (start <= dirs.size()) {
        // `find` gives npos when no colon follows; `min` turns that into `size()`, so `substr`
        // takes the rest of the string.
        const auto end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/') out.emplace_back(std::filesystem::path(dir) / sub);
        start = end + 1;
    }
}

// "48x48" → 48; anything else (scalable, 48x48@2, 32x16) → nothing.
std::optional<int> squareSize(const std::string& folder) {
    const auto x = folder.find('x');
    if (x == std::string::npos) return std::nullopt;
    int w = 0, h = 0;
    const char* begin = folder.data();
    const char* end = begin + folder.size();
    auto [wEnd, wErr] = std::from_chars(begin, begin + x, w);
    auto [hEnd, hErr] = std::from_chars(begin + x + 1, end, h);
    // Both numbers must parse to exactly their side of the 'x' and be equal and positive:
    // "48x48@2" fails because the height stops at '@', "32x16" because the sides differ, and "0x0"
    // because w <= 0.
    if (wErr != std::errc{} || hErr != std::errc{} || wEnd != begin + x || hEnd != end || w != h ||
        w <= 0)
        return std::nullopt;
    return w;
}

// Refuses anything that could name a path rather than a file inside one folder: empty names, names
// with a slash, "." and "..".
bool isPlainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." &&
           name != "..";
}

} // namespace

IconFolders standardIconFolders() {
    IconFolders folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME counts only when it is absolute; otherwise HOME's .local/share stands in for
    // it.
    if (dataHome && *dataHome == '/') {
        folders.themes.emplace_back(std::filesystem::path(dataHome) / "icons");
    } else if (home && *home == '/') {
        folders.themes.emplace_back(std::filesystem::path(home) / ".local/share/icons");
    }
    // ~/.icons follows the data home and comes before the system data folders, so the user's icons
    // win.
    if (home && *home == '/') folders.themes.emplace_back(std::filesystem::path(home) / ".icons");
    addDataFolders(folders.themes, std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share",
                   "icons");
    folders.pixmaps.emplace_back("/usr/share/pixmaps");
    return folders;
}

std::optional<std::filesystem::path> findThemeIcon(std::string_view name,
                                                   const IconFolders& folders, int pixels) {
    std::error_code ec;
    // An absolute name skips the theme search and is accepted only as an existing regular file
    // ending in .png.
    if (!name.empty() && name.front() == '/') {
        const std::filesystem::path file(name);
        if (file.extension() == ".png" && std::filesystem::is_regular_file(file, ec)) return file;
        return std::nullopt;
    }
    std::string base(name);
    // One trailing ".png" is dropped, so "app" and "app.png" find the same file.
    if (base.size() > 4 && base.ends_with(".png")) base.resize(base.size() - 4);
    if (!isPlainName(base)) return std::nullopt;
    const std::string file = base + ".png";

    // Every size on offer, the first folder winning for a size.
    std::map<int, std::filesystem::path> sizes;
    for (const auto& themes : folders.themes) {
        const auto hicolor = themes / "hicolor";
        // A missing hicolor folder sets `ec` at construction and the loop never runs; clearing
        // `ec` after each theme folder lets the next folder still be scanned.
        for (std::filesystem::directory_iterator it(hicolor, ec), end; !ec && it != end;
             it.increment(ec)) {
            const auto size = squareSize(it->path().filename().string());
            // A size already found in an earlier, more important folder is kept.
            if (!size || sizes.count(*size)) continue;
            const auto candidate = it->path() / "apps" / file;
            if (std::filesystem::is_regular_file(candidate, ec)) sizes.emplace(*size, candidate);
        }
        ec.clear();
    }
    if (!sizes.empty()) {
        // Example: sizes {16, 48, 256}. For pixels 64, upper_bound is 256 and prev gives 48; for
        // pixels 48, it gives 48 as well; for pixels 8, upper_bound is 16 at begin, so 16.
        auto above = sizes.upper_bound(pixels);
        if (above == sizes.begin()) return above->second; // all larger: the smallest
        return std::prev(above)->second;                  // the largest that fits
    }
    // Pixmaps are consulted only when no hicolor size held the file.
    for (const auto& folder : folders.pixmaps) {
        const auto candidate = folder / file;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<AppIcon> readPngIcon(const std::filesystem::path& file) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec || bytes == 0 || bytes > maximumFileBytes) return std::nullopt;
    std::string data(bytes, '\0');
    std::ifstream in(file, std::ios::binary);
    // A short read returns nothing rather than handing libpng a partly filled buffer.
    if (!in.read(data.data(), static_cast<std::streamsize>(bytes))) return std::nullopt;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Begin-read parses only the header, so width and height are known before the pixel buffer is
    // sized.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > maximumSide ||
        image.height > maximumSide) {
        // Once begin-read has succeeded, each early exit releases libpng's state with
        // png_image_free.
        png_image_free(&image);
        return std::nullopt;
    }
    // 0xAARRGGBB cardinals, as _NET_WM_ICON has them: BGRA bytes on a little-endian machine.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    AppIcon icon;
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    // One 32-bit cardinal per pixel; widening to size_t before multiplying keeps the product
    // exact.
    icon.argb.resize(std::size_t{image.width} * image.height);
    // Stride 0 asks for tightly packed rows; the format has alpha and no colormap, so no
    // background or colormap is passed.
    if (!png_image_finish_read(&image, nullptr, icon.argb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return icon;
}

} // namespace trevlin::x11
