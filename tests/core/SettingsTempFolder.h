// A scratch folder for tests of the settings store and the legacy migration, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace trevlin::testing {

// Owns a newly made, uniquely named folder under the system temporary directory for as long as the
// object lives; copying is deleted so that two owners never remove the same folder.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trevlin-settings-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
        // string passed through data(); path_ is set only once the call succeeds.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps remove_all from throwing out of the destructor; a folder
        // that cannot be removed is left in place.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rest) const {
        return path_ / rest;
    }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    // Missing parent folders are created first, so tests can write nested paths directly; trunc
    // replaces any earlier content.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readFile(const std::filesystem::path& path) {
    // Reads the whole file as raw bytes, without converting newlines.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace trevlin::testing
