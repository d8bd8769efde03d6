/*
 * Passes whenever the test binary builds and links its libraries.
 */
#include <gtest/gtest.h>

TEST(Build, LinksTheLibraries) {
    SUCCEED();
}
