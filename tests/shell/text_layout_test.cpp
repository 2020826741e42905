// SPDX-License-Identifier: MIT
// Word wrapping of Shift-JIS text with a fixed-width measure: single-byte
// characters 1 unit, full-width characters 2 units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/sdl/text_layout.h"

namespace {

// Width of a Shift-JIS string in this test's units. A lead byte in 0x81–0x9F or 0xE0–0xFC that has
// a byte after it counts the pair as 2. Any other byte counts 1, including a lead byte at the very
// end. For example "a\x82\xA0" measures 1 + 2 = 3.
int measure(std::string_view s) {
    int w = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The i + 1 check keeps a trailing lead byte from pairing with a byte past the end, so it
        // counts as one narrow unit.
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < s.size()) {
            ++i;
            w += 2;
        } else {
            w += 1;
        }
    }
    return w;
}

using Lines = std::vector<std::string>;

// One wrapping case: a label that names the test and marks failures, the input text, the line
// width in measure units, and the lines wrapText must return.
struct WrapCase {
    const char* name;
    const char* text;
    int width;
    Lines expected;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksWhereAllowed) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(velno::wrapText(c.text, c.width, measure), c.expected) << c.name;
}

// あ = 82A0, い = 82A2, 。= 8142, 「 = 8175, 」 = 8176
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrap,
    ::testing::Values(
        WrapCase{"fits", "abc def", 10, {"abc def"}},
        WrapCase{"breaks at the blank and drops it", "abc def", 5, {"abc", "def"}},
        WrapCase{"hard breaks and empty lines", "a\r\n\r\nb", 10, {"a", "", "b"}},
        WrapCase{"wide characters break anywhere", "\x82\xA0\x82\xA2\x82\xA0\x82\xA2", 4,
                 {"\x82\xA0\x82\xA2", "\x82\xA0\x82\xA2"}},
        WrapCase{"a closing mark stays with its character", "\x82\xA0\x82\xA2\x81\x42", 4,
                 {"\x82\xA0", "\x82\xA2\x81\x42"}},
        WrapCase{"an opening mark goes with the next character",
                 "\x82\xA0\x81\x75\x82\xA2\x81\x76", 6, {"\x82\xA0", "\x81\x75\x82\xA2\x81\x76"}},
        WrapCase{"a latin word is not split", "\x82\xA0MassPoster", 11,
                 {"\x82\xA0", "MassPoster"}},
        WrapCase{"a word wider than the line is cut", "abcdefgh", 3, {"abc", "def", "gh"}},
        WrapCase{"empty", "", 5, {""}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character of the label becomes '_'. For example, "breaks at the blank and drops it"
        // becomes "breaks_at_the_blank_and_drops_it".
        std::string name = info.param.name;
        for (char& c : name) {
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
