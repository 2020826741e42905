// SPDX-License-Identifier: MIT
// Every text of the dialogs fits the room its control gives it, in English
// with the catalogue the build makes and the face the game draws with; the
// Japanese dialogs keep the original's geometry, and with it its one known
// overflow. Measured with the real fonts, without a display.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <string>

#include "shell/common/texts.h"
#include "shell/sdl/catalogue.h"
#include "shell/sdl/dialogs.h"

namespace {

using velno::Language;

std::string describe(const velno::TextExtent& e) {
    return "\"" + e.text + "\" in \"" + e.dialog + "\": " + std::to_string(e.width) + "x" +
           std::to_string(e.height) + " in " + std::to_string(e.roomWidth) + "x" +
           std::to_string(e.roomHeight);
}

TEST(DialogTexts, EnglishFitsEveryBox) {
    std::string error;
    ASSERT_TRUE(velno::openEnglishCatalogueIn(VELNO_LOCALE_BUILD_DIR, error)) << error;
    velno::DialogUi ui;
    ASSERT_TRUE(ui.init(1, Language::English, error)) << error;
    const auto extents = velno::measureDialogTexts(ui);
    // Intro 5, four boxes of 2 or 3, course 7.
    ASSERT_EQ(extents.size(), 5u + 3 * 3 + 2 + 7);
    for (const velno::TextExtent& e : extents) {
        SCOPED_TRACE(describe(e));
        std::printf("%s\n", describe(e).c_str());
        // Every text is the catalogue's: plain ASCII.
        for (char c : e.text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
        EXPECT_GT(e.width, 0);
        EXPECT_LE(e.width, e.roomWidth);
        EXPECT_LE(e.height, e.roomHeight);
        EXPECT_TRUE(e.insideDialog);
    }
    velno::texts::setTranslator(nullptr);
}

TEST(DialogTexts, JapaneseAsTheOriginal) {
    std::string error;
    velno::DialogUi ui;
    ASSERT_TRUE(ui.init(1, Language::Japanese, error)) << error;
    for (const velno::TextExtent& e : velno::measureDialogTexts(ui)) {
        SCOPED_TRACE(describe(e));
        std::printf("%s\n", describe(e).c_str());
        EXPECT_TRUE(e.insideDialog);
        EXPECT_LE(e.height, e.roomHeight);
        // The original's radio buttons are narrower than some of their
        // texts, which run on past them; every other text fits.
        if (e.text.find("コース") == std::string::npos || e.text.find("……") == std::string::npos) {
            EXPECT_LE(e.width, e.roomWidth);
        }
    }
}

}  // namespace
