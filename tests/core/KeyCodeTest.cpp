#include "trevlin/KeyCode.h"

#include <gtest/gtest.h>

using namespace trevlin;

TEST(KeyCode, DigitOnlyForMainRowDigitKeys) {
    struct Case {
        std::uint16_t keyCode;
        std::optional<int> digit;
    };
    const Case cases[] = {{29, 0},
                          {18, 1},
                          {19, 2},
                          {20, 3},
                          {21, 4},
                          {23, 5},
                          {22, 6},
                          {26, 7},
                          {28, 8},
                          {25, 9},
                          {82, std::nullopt} /* keypad 0 */,
                          {83, std::nullopt} /* keypad 1 */,
                          {24, std::nullopt} /* = */,
                          {27, std::nullopt} /* - */,
                          {KeyCode::tab, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyCode::digit(c.keyCode), c.digit) << c.keyCode;
}
