#include "trevlin/TextCompare.h"

#include <gtest/gtest.h>

using namespace trevlin;

TEST(TextCompare, CanonicalEquivalence) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"Caf\u00e9", "Cafe\u0301", true},        // composed vs decomposed
        {"\u212b", "\u00c5", true},               // Angstrom sign vs A with ring
        {"q\u0307\u0323", "q\u0323\u0307", true}, // combining marks reordered
        {"Cafe", "Caf\u00e9", false},
        {"abc", "ABC", false},   // not case-insensitive
        {"\uFB01", "fi", false}, // compatibility only, not canonical
        {"", "", true},
        {"\xff", "\xff", true},  // same bytes, even if malformed
        {"\xff", "\xfe", false}, // malformed never collapses to U+FFFD
        {"\xff", "\uFFFD", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
        EXPECT_EQ(canonicalForm(c.a) == canonicalForm(c.b), c.equal) << c.a << " / " << c.b;
        if (c.equal) {
            EXPECT_EQ(canonicalHash(c.a), canonicalHash(c.b)) << c.a;
        }
    }
}

TEST(TextCompare, CanonicalFormIsComposed) {
    EXPECT_EQ(canonicalForm("Cafe\u0301"), "Caf\u00e9");
    EXPECT_EQ(canonicalForm("plain"), "plain");
    EXPECT_EQ(canonicalForm("\xc3"), "\xc3"); // truncated sequence kept as is
}

TEST(TextCompare, Utf8Validity) {
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("\u00e9\U0001F600"));
    EXPECT_FALSE(isValidUtf8("\xc3"));
    EXPECT_FALSE(isValidUtf8("\xed\xa0\x80")); // encoded surrogate
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));     // overlong
}
