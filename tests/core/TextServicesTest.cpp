// Unicode text services: characters, trimming and lowercase keys.
#include "trevlin/TextServices.h"

#include <gtest/gtest.h>
#include <string>

namespace trevlin {
namespace {

// The name is printed alongside any count that does not match.
struct CountCase {
    const char* name;
    std::string text;
    std::size_t characters;
};

TEST(TextServices, CountsUserPerceivedCharacters) {
    const CountCase cases[] = {
        {"empty", "", 0},
        {"ascii", "mail", 4},
        {"CR LF is one character", "a\r\nb", 3},
        {"precomposed e acute", "caf\xC3\xA9", 4},
        {"e plus combining acute", "cafe\xCC\x81", 4},
        {"stacked combining marks", "a\xCC\x81\xCC\xA3", 1},
        {"family emoji ZWJ sequence",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
         "\xF0\x9F\x91\xA7",
         1},
        {"flag is one", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},
        {"hangul jamo syllable", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 1},
        {"three CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 3},
        {"ill-formed bytes still count", "a\xFF\xC3", 3},
    };
    // The expected counts treat CR LF, a base letter with combining marks, a ZWJ emoji sequence, a
    // flag and a jamo syllable each as one character. Ill-formed bytes are counted one by one
    // rather than dropped.
    for (const auto& c : cases) {
        EXPECT_EQ(TextServices::characterCount(c.text), c.characters) << c.name;
    }
}

struct TrimCase {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(TextServices, TrimsSpaceSeparatorsAndTabsButNotLineBreaks) {
    const TrimCase cases[] = {
        {"nothing to trim", "saf", "saf"},
        {"spaces and tabs", " \t saf\t ", "saf"},
        {"inner blanks kept", "  a b\tc  ", "a b\tc"},
        {"only blanks", " \t \t", ""},
        {"no-break space", "\xC2\xA0saf\xC2\xA0", "saf"},
        {"ideographic space", "\xE3\x80\x80saf\xE3\x80\x80", "saf"},
        {"em space and narrow no-break space", "\xE2\x80\x83saf\xE2\x80\xAF", "saf"},
        {"CR LF stays", "\r\nsaf\r\n", "\r\nsaf\r\n"},
        {"line feed stays inside blanks", " \n ", "\n"},
        {"zero-width space is not a separator", "\xE2\x80\x8Bsaf", "\xE2\x80\x8Bsaf"},
        {"ill-formed bytes are kept", " \xFF ", "\xFF"},
        {"truncated sequence at the end is kept", "saf \xE3\x80", "saf \xE3\x80"},
    };
    // Only blanks at the two ends are removed, and a line break stops the trimming. So " \n "
    // keeps its newline, and CR LF around the text survives. Ill-formed bytes and a truncated
    // trailing sequence are kept rather than stripped.
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(TextServices::trimmed(c.text)), c.expected) << c.name;
    }
}

TEST(TextServices, LowercasesWithTheLocaleIndependentFullMapping) {
    const TrimCase cases[] = {
        {"ascii", "SaF", "saf"},
        {"sharp s stays",
         "STRA\xC3\x9F"
         "E",
         "stra\xC3\x9F"
         "e"},
        {"capital sharp s", "\xE1\xBA\x9E", "\xC3\x9F"},
        {"dotted capital I keeps its dot (root, not Turkish)", "\xC4\xB0", "i\xCC\x87"},
        {"dotless capital I is plain i outside Turkish", "I", "i"},
        {"final sigma", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},
        {"cyrillic", "\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},
        {"not trimmed", " SAF ", " saf "},
        {"ill-formed bytes kept",
         "A\xFF"
         "B",
         "a\xFF"
         "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextServices::lowercased(c.text), c.expected) << c.name;
    }
}

} // namespace
} // namespace trevlin
