// SPDX-License-Identifier: MIT
// Whole frames from the real pictures and fonts, compared pixel for pixel with
// the committed PNGs, in Japanese and (NAME-en.png) in English. `make goldens`
// rewrites them (VELNO_UPDATE_GOLDENS=1) together with the fingerprints of the
// pictures they were made from, one per language.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "render/canvas.h"
#include "scenes.h"

namespace {

using velno::Language;

// One golden frame: the PNG's base name, the function that fills gameState with the scene, and the
// language of the canvas that paints it.
struct GoldenFrame {
    const char* name;
    void (*setUp)();
    Language language = Language::Japanese;
};

// Lets googletest name a failing parameter by its frame name instead of dumping its bytes.
void PrintTo(const GoldenFrame& frame, std::ostream* out) {
    *out << frame.name;
}

const GoldenFrame FRAMES[] = {
    {"ready", scenes::ready},
    {"play", scenes::play},
    {"misfire", scenes::misfire},
    {"gameover", scenes::gameOver},
    // The English banner, newspaper page and misfire text.
    {"misfire-en", scenes::misfire, Language::English},
};

// A fingerprint of every picture the frames use (FNV-1a over sizes and
// pixels). The golden frames record the one they were made with, so that new
// art reads as "make goldens" rather than as a fault of the renderer.
std::string picturesFingerprint(const PictureSet& pictures) {
    uint64_t hash = 1469598103934665603ull;
    // Each 32-bit value is mixed a byte at a time, lowest byte first, so the fingerprint does not
    // depend on the host's byte order.
    auto mix = [&hash](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    for (int number = PictureSet::FIRST_NUMBER;
         number < PictureSet::FIRST_NUMBER + PictureSet::SLOT_COUNT; ++number) {
        const Picture* picture = pictures.find(number);
        // The slot number is mixed even for an empty slot, so a picture that appears or disappears
        // changes the hash.
        mix(static_cast<uint32_t>(number));
        if (picture == nullptr) {
            continue;
        }
        mix(static_cast<uint32_t>(picture->width));
        mix(static_cast<uint32_t>(picture->height));
        for (uint32_t pixel : picture->pixels) {
            mix(pixel);
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string fingerprintPath(Language language) {
    return std::string(VELNO_GOLDEN_DIR) +
           (language == Language::English ? "/pictures-en.fingerprint" : "/pictures.fingerprint");
}

// A missing file yields an empty line, which never equals a 16-digit fingerprint, so the test
// fails and asks for `make goldens`.
std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Only a value whose first character is '1' turns updating on.
bool updating() {
    const char* update = std::getenv("VELNO_UPDATE_GOLDENS");
    return update != nullptr && *update == '1';
}

class GoldenTest : public ::testing::TestWithParam<GoldenFrame> {
protected:
    static void SetUpTestSuite() {
        ready = true;
        for (Language language : {Language::Japanese, Language::English}) {
            const int i = static_cast<int>(language);
            canvases[i] = new SoftwareCanvas;
            std::string error;
            // init is called before the &&, so the second language is still set up and its error
            // collected when the first fails. ready ends true only if both succeed.
            ready = canvases[i]->init(error, language) && ready;
            initError += error;
            fingerprints[i] = picturesFingerprint(canvases[i]->pictures());
        }
        for (Language language : {Language::Japanese, Language::English}) {
            // Fingerprint files are rewritten only after both canvases were set up successfully.
            if (ready && updating()) {
                std::ofstream(fingerprintPath(language))
                    << fingerprints[static_cast<int>(language)] << "\n";
            }
        }
    }
    static void TearDownTestSuite() {
        for (SoftwareCanvas*& canvas : canvases) {
            delete canvas;
            canvas = nullptr;
        }
    }

    // Indexed by static_cast<int>(language), so the two languages must have the values 0 and 1.
    static SoftwareCanvas* canvases[2];  // by language
    static bool ready;
    static std::string initError;
    static std::string fingerprints[2];
};
SoftwareCanvas* GoldenTest::canvases[2] = {nullptr, nullptr};
bool GoldenTest::ready = false;
std::string GoldenTest::initError;
std::string GoldenTest::fingerprints[2];

TEST_P(GoldenTest, FrameMatchesTheCommittedPicture) {
    if (!ready) {
        GTEST_SKIP() << "pictures or fonts missing: " << initError;
    }
    const GoldenFrame& frame = GetParam();
    SoftwareCanvas* canvas = canvases[static_cast<int>(frame.language)];
    frame.setUp();
    canvas->invalidateAll();
    canvas->paint();
    // The scene wrote the global gameState. It is cleared after painting so that the next frame
    // starts from defaults.
    gameState = GameState{};
    const std::string path = std::string(VELNO_GOLDEN_DIR) + "/" + frame.name + ".png";
    if (updating()) {
        // While updating, the PNG is rewritten and nothing is compared.
        ASSERT_TRUE(canvas->savePng(path.c_str())) << path;
        return;
    }
    if (readFirstLine(fingerprintPath(frame.language)) !=
        fingerprints[static_cast<int>(frame.language)]) {
        FAIL() << "the pictures have changed since the golden frames were made; "
                  "`make goldens` makes them anew (look at them before committing)";
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
    // After conversion to RGB888 every pixel is one 32-bit word whose top byte is unused, hence
    // the 0xFFFFFF mask below.
    SDL_Surface* golden = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(golden, nullptr);
    ASSERT_EQ(golden->w, SoftwareCanvas::WIDTH);
    ASSERT_EQ(golden->h, SoftwareCanvas::HEIGHT);
    int differences = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < golden->h; ++y) {
        // Rows are stepped by pitch in bytes, which may be larger than the width times four.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(
                                                                golden->pixels) +
                                                            y * golden->pitch);
        for (int x = 0; x < golden->w; ++x) {
            if ((row[x] & 0xFFFFFFu) != canvas->pixel(x, y)) {
                if (differences++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    SDL_FreeSurface(golden);
    if (differences != 0) {
        const std::string actual = std::string(frame.name) + ".actual.png";
        // The differing frame is written to the working directory under NAME.actual.png so that it
        // can be inspected.
        canvas->savePng(actual.c_str());
        ADD_FAILURE() << differences << " pixels differ from " << path << ", the first at ("
                      << firstX << ", " << firstY << "); this frame is in " << actual;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, GoldenTest, ::testing::ValuesIn(FRAMES),
                         [](const ::testing::TestParamInfo<GoldenFrame>& info) {
                             // googletest parameter names allow only letters, digits and
                             // underscores, so "misfire-en" becomes "misfire_en".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
