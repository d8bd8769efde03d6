// Byte normalization: what each rule folds, what it leaves, and that the all-ASCII fast path
// gives exactly the general path's output.
#include "fuzzy/FuzzyTestSupport.h"
#include "fuzzy/TextNormalization.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace trevlin {
namespace {

// The output buffer is sized to the input because normalization may shrink text but never
// lengthens it, which the check below asserts before the output is cut to the returned count.
// isASCII defaults to the general path.
std::string normalize(std::string_view text, bool isASCII = false) {
    std::vector<std::uint8_t> out(text.size());
    const std::size_t count = lowercaseUTF8(asBytes(text), out, isASCII);
    EXPECT_LE(count, text.size());
    out.resize(count);
    return testing::textOf(out);
}

TEST(TextNormalization, FoldsAndKeeps) {
    struct Case {
        const char* input;
        const char* expected;
        const char* what;
    };
    // Each row gives an input, the expected output and a label printed on failure. The last rows
    // show that malformed or truncated sequences are copied through unchanged rather than dropped.
    const Case cases[] = {
        {"\xC3\x89"
         "COLE",
         "ecole", "accented capital folds to ASCII"},
        {"Stra\xC3\x9F"
         "e",
         "stra\xC3\x9F"
         "e",
         "sharp s stays two bytes"},
        {"\xC3\x86r\xC3\xB8", "\xC3\xA6r\xC3\xB8", "AE lowercased, not folded; o-slash stays"},
        {"\xC3\x97\xC3\xB7", "\xC3\x97\xC3\xB7", "multiplication and division signs stay"},
        {"\xC3\x9E\xC3\xBF\xC3\x91", "\xC3\xBEyn", "thorn lowercased; y and n with marks fold"},
        {"e\xCC\x81", "e", "combining acute dropped"},
        {"\xC3\xA9", "e", "precomposed e-acute folds"},
        {"a\xCD\xAF"
         "b\xCD\xB0",
         "ab\xCD\xB0", "U+036F is a mark, U+0370 is not"},
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1",
         "Greek capitals"},
        {"\xCE\x86\xCE\xA2", "\xCE\x86\xCE\xA2", "accented capital and the unassigned A2 stay"},
        {"\xD0\x81\xD0\x96\xD0\x98\xD0\x9A", "\xD1\x91\xD0\xB6\xD0\xB8\xD0\xBA",
         "Cyrillic capitals"},
        {"\xD0\xAF\xD0\x80", "\xD1\x8F\xD1\x90", "Cyrillic capitals that move to D1"},
        {"it\xE2\x80\x99s", "it's", "curly apostrophe"},
        {"it`s", "it's", "backtick"},
        {"it\xC2\xB4s", "it's", "acute accent"},
        {"it\xCA\xBCs", "it's", "modifier-letter apostrophe"},
        {"a\xE2\x80\x93"
         "b",
         "a-b", "en dash"},
        {"a\xE2\x88\x92"
         "b",
         "a-b", "minus sign"},
        {"a\xE2\x80\x90"
         "b\xE2\x80\x94"
         "c",
         "a-b-c", "hyphen and em dash"},
        {"a\xC2\xA0"
         "b",
         "a b", "no-break space"},
        {"\xE2\x80\x9CHi\xE2\x80\x9D", "\"hi\"", "curly double quotes"},
        {"\xE2\x80\xA6", "\xE2\x80\xA6", "other punctuation stays"},
        {"ab\xC3", "ab\xC3", "a lead byte at the very end is copied"},
        {"\xE2\x80", "\xE2\x80", "a truncated triple is copied byte by byte"},
        {"", "", "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize(c.input), c.expected) << c.what;
}

TEST(TextNormalization, RefusesAShortDestination) {
    // 0xAA fills the buffer so that any write would show.
    std::vector<std::uint8_t> out(2, 0xAA);
    // A two-byte destination for three input bytes makes the call return 0 without writing
    // anything.
    EXPECT_EQ(lowercaseUTF8(asBytes("abc"), out, true), 0u);
    EXPECT_EQ(out[0], 0xAA);
}

TEST(TextNormalization, ASCIIFastPathEqualsGeneralPath) {
    // A fixed seed keeps the 4000 inputs reproducible. Bytes 0 to 0x7F include NUL and control
    // bytes, and every input is pure ASCII, so the fast-path flag is always true to the text.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 96);
    std::uniform_int_distribution<int> byte(0, 0x7F);
    for (int round = 0; round < 4000; ++round) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& ch : text)
            ch = static_cast<char>(byte(random));
        // The same text through the flagged fast path and the general path must give identical
        // bytes.
        ASSERT_EQ(normalize(text, true), normalize(text, false)) << "input #" << round;
    }
}

} // namespace
} // namespace trevlin
