// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "shell/common/dialog_logic.h"
#include "shell/win32/dialog_texts.h"
#include "shell/win32/shell_logic.h"

namespace {

// Virtual-key codes of the game's keys.
constexpr int KEY_SHIFT = 0x10;
constexpr int KEY_CONTROL = 0x11;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_LEFT = 0x25;
constexpr int KEY_RIGHT = 0x27;
constexpr int KEY_X = 0x58;
constexpr int KEY_Z = 0x5A;

// A 256-entry key-state table indexed by virtual-key code. hold sets the high bit 0x80 of a held
// key, toggle sets only the low bit, and both return *this so that calls chain.
struct Keys {
    uint8_t table[256] = {};
    Keys& hold(int key) {
        table[key] = 0x80;
        return *this;
    }
    // The toggle bit alone (a lock key that is on but not held).
    Keys& toggle(int key) {
        table[key] = 0x01;
        return *this;
    }
};

constexpr JoyReading NONE{false, 0, 0};  // a failed read: the values are garbage
// A successful reading with the given x position and button mask.
JoyReading stick(uint32_t x, uint32_t buttons = 0) {
    return JoyReading{true, x, buttons};
}

// Input: a key table and two stick readings. Expected output: the folded left, right and fire.
struct InputCase {
    const char* name;
    Keys keys;
    JoyReading joy0;
    JoyReading joy1;
    bool left;
    bool right;
    bool fire;
};

TEST(Win32Input, FoldsKeysAndSticks) {
    // The stick cases trace the thresholds: an x below 30000 steers left, above 34000 steers
    // right, and 30000 to 34000 inclusive steers neither. The right-hand shift and ctrl codes 0xA1
    // and 0xA3 fire on their own, while alt (0x12, 0xA4) and other keys do nothing.
    const InputCase cases[] = {
        {"nothing", Keys{}, NONE, NONE, false, false, false},
        {"left arrow", Keys{}.hold(KEY_LEFT), NONE, NONE, true, false, false},
        {"right arrow", Keys{}.hold(KEY_RIGHT), NONE, NONE, false, true, false},
        {"both arrows", Keys{}.hold(KEY_LEFT).hold(KEY_RIGHT), NONE, NONE, true, true, false},
        {"space", Keys{}.hold(KEY_SPACE), NONE, NONE, false, false, true},
        {"X", Keys{}.hold(KEY_X), NONE, NONE, false, false, true},
        {"Z", Keys{}.hold(KEY_Z), NONE, NONE, false, false, true},
        {"shift", Keys{}.hold(KEY_SHIFT), NONE, NONE, false, false, true},
        {"ctrl", Keys{}.hold(KEY_CONTROL), NONE, NONE, false, false, true},
        {"right shift alone", Keys{}.hold(0xA1), NONE, NONE, false, false, true},
        {"right ctrl alone", Keys{}.hold(0xA3), NONE, NONE, false, false, true},
        {"alt", Keys{}.hold(0x12).hold(0xA4), NONE, NONE, false, false, false},
        {"other key", Keys{}.hold('A').hold(0x26), NONE, NONE, false, false, false},
        {"toggle bit only", Keys{}.toggle(KEY_LEFT).toggle(KEY_SPACE), NONE, NONE, false, false,
         false},
        {"stick 29999", Keys{}, stick(29999), NONE, true, false, false},
        {"stick 30000", Keys{}, stick(30000), NONE, false, false, false},
        {"stick 34000", Keys{}, stick(34000), NONE, false, false, false},
        {"stick 34001", Keys{}, stick(34001), NONE, false, true, false},
        {"second stick left", Keys{}, NONE, stick(0), true, false, false},
        {"second stick right", Keys{}, stick(32767), stick(65535), false, true, false},
        {"sticks disagree, left wins", Keys{}, stick(65535), stick(0), true, false, false},
        {"sticks disagree, arrow still sets right", Keys{}.hold(KEY_RIGHT), stick(65535),
         stick(0), true, true, false},
        {"button on stick 0", Keys{}, stick(32767, 1), NONE, false, false, true},
        {"any button on stick 1", Keys{}, NONE, stick(32767, 0x8), false, false, true},
        {"failed read ignores its values", Keys{}, JoyReading{false, 0, 0xFF},
         JoyReading{false, 65535, 1}, false, false, false},
    };
    for (const InputCase& c : cases) {
        // heldInputFrom turns the raw table and readings into held input, and foldInput gives the
        // game's InputState; only the folded result is checked.
        const InputState input = velno::foldInput(heldInputFrom(c.keys.table, c.joy0, c.joy1));
        EXPECT_EQ(input.left, c.left) << c.name;
        EXPECT_EQ(input.right, c.right) << c.name;
        EXPECT_EQ(input.fire, c.fire) << c.name;
    }
}

// A narrow-string wrapper so the cases can pass plain literals.
std::string hiScorePathOf(const char* modulePath) {
    return hiScorePathFor(std::string(modulePath));
}

// The last three characters become "INI" whatever they are, and the rest keeps its case:
// "C:\A\PLAY" gives "C:\A\PINI", and "ABCD" gives "AINI".
TEST(Win32HiScorePath, ReplacesTheLastThreeCharacters) {
    EXPECT_EQ(hiScorePathOf("C:\\GAMES\\VELNO.EXE"), "C:\\GAMES\\VELNO.INI");
    EXPECT_EQ(hiScorePathOf("C:\\games\\velno.exe"), "C:\\games\\velno.INI");
    EXPECT_EQ(hiScorePathOf("C:\\A\\PLAY"), "C:\\A\\PINI");  // no extension: still the last three
    EXPECT_EQ(hiScorePathOf("ABCD"), "AINI");
    // UTF-16, as on Windows: a folder outside every ANSI code page.
    EXPECT_EQ(hiScorePathFor(std::u16string(u"C:\\V\u00E9lno \U0001F3AE \uAC8C\uC784\\VELNO.EXE")),
              u"C:\\V\u00E9lno \U0001F3AE \uAC8C\uC784\\VELNO.INI");
}

// Three characters or fewer fall back to ".\VELNO.INI"; "EXE" has three, "ABCD" with four does
// not.
TEST(Win32HiScorePath, ShortPathFallsBackToTheCurrentFolder) {
    EXPECT_EQ(hiScorePathOf(""), ".\\VELNO.INI");
    EXPECT_EQ(hiScorePathOf("EXE"), ".\\VELNO.INI");
    EXPECT_EQ(hiScorePathFor(std::u16string(u"EXE")), u".\\VELNO.INI");
}

// GetModuleFileNameW: at most size - 1 characters and a terminator, and the
// result `size` when the path was cut (Windows XP: `size` characters, no
// terminator).
struct ModulePath {
    std::u16string path;
    bool terminates;
    std::size_t operator()(char16_t* buffer, std::size_t size) const {
        // When the path fits with its terminator (size greater than its length), it is copied
        // whole and its length returned.
        if (path.size() < size) {
            std::copy(path.begin(), path.end(), buffer);
            buffer[path.size()] = u'\0';
            return path.size();
        }
        // Otherwise the copy is cut to size − 1 characters plus a terminator, or to size
        // characters without one, and size is returned to mark the cut.
        const std::size_t kept = terminates ? size - 1 : size;
        std::copy(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(kept), buffer);
        if (terminates) {
            buffer[kept] = u'\0';
        }
        return size;
    }
};

TEST(Win32HiScorePath, ModulePathIsReadWholeOrNotAtAll) {
    // Each path is built to exactly `length` characters: 3 for "C:\", length − 13 copies of é, and
    // 10 for "\VELNO.EXE". The lengths sit around 260, the classic MAX_PATH, and reach 32767.
    for (const bool terminates : {true, false}) {
        for (const std::size_t length : {13u, 259u, 260u, 261u, 1000u, 32767u}) {
            const std::u16string path = u"C:\\" + std::u16string(length - 13, u'\u00E9') + u"\\VELNO.EXE";
            const std::u16string read = fetchWholePath<char16_t>(ModulePath{path, terminates});
            EXPECT_TRUE(read == path) << length << " characters, read " << read.size();
        }
        // Longer than any path the system has: nothing rather than a part.
        const std::u16string tooLong(40000, u'a');
        // 40000 characters is more than the longest path tried above, and the result is empty
        // rather than cut.
        EXPECT_TRUE(fetchWholePath<char16_t>(ModulePath{tooLong, terminates}).empty());
    }
    // A failed call.
    EXPECT_TRUE(fetchWholePath<char16_t>([](char16_t*, std::size_t) { return std::size_t{0}; })
                    .empty());
}

// millisecondsUntil(due, now) gives the wait until due, or 0 once now is at or past it. Unsigned
// arithmetic carries it across the wrap: from 0xFFFFFFF0 to 0x14 is 0x10 + 0x14 = 0x24 ms.
TEST(Win32Timer, WaitsUntilTheMessageIsDue) {
    EXPECT_EQ(millisecondsUntil(1036, 1035), 1u);
    EXPECT_EQ(millisecondsUntil(1036, 1036), 0u);
    EXPECT_EQ(millisecondsUntil(1036, 1100), 0u);  // late: at once
    // The clock wraps after 49.7 days.
    EXPECT_EQ(millisecondsUntil(0x14u, 0xFFFFFFF0u), 0x24u);
    EXPECT_EQ(millisecondsUntil(0x14u, 0xFFFFFFFFu), 0x15u);
    EXPECT_EQ(millisecondsUntil(0x14u, 0x14u), 0u);
    EXPECT_EQ(millisecondsUntil(0x14u, 0x30u), 0u);
}

// Every entry of VIRTUAL_KEYS is a game key and none is alt. The listed other keys are neither,
// and 0x12, 0xA4 and 0xA5 all count as alt.
TEST(Win32Keys, OnlyTheGamesKeysAndAltAreKnown) {
    for (const VirtualKeyPlace& place : VIRTUAL_KEYS) {
        EXPECT_TRUE(isGameVirtualKey(place.code)) << place.code;
        EXPECT_FALSE(isAltVirtualKey(place.code)) << place.code;
    }
    for (const int code : {0x1B, 0x0D, 0x26, 0x28, 0x41, 0x70, 0x73}) {  // Esc, Enter, Up, Down, A, F1, F4
        EXPECT_FALSE(isGameVirtualKey(code)) << code;
        EXPECT_FALSE(isAltVirtualKey(code)) << code;
    }
    for (const int code : {0x12, 0xA4, 0xA5}) {
        EXPECT_TRUE(isAltVirtualKey(code)) << code;
    }
}

TEST(Win32Replays, KeptInAFolderBesideTheHighScoreFile) {
    // Replaces the file name after the last '\' or '/' with "replays", joined by a backslash:
    // "D:/velno/VELNO.INI" gives "D:/velno\replays". A bare file name gives ".\replays".
    EXPECT_EQ(replaysFolderFor(std::string("C:\\GAMES\\VELNO.INI")), "C:\\GAMES\\replays");
    EXPECT_EQ(replaysFolderFor(std::string("D:/velno/VELNO.INI")), "D:/velno\\replays");
    EXPECT_EQ(replaysFolderFor(std::string(".\\VELNO.INI")), ".\\replays");
    EXPECT_EQ(replaysFolderFor(std::string("VELNO.INI")), ".\\replays");
    EXPECT_TRUE(replaysFolderFor(std::u16string(u"C:\\V\u00E9lno \U0001F3AE\\VELNO.INI")) ==
                u"C:\\V\u00E9lno \U0001F3AE\\replays");
}

// Converts CP932 to UTF-8 with iconv. A missing converter or a bad sequence gives a marker string,
// which EXPECT_EQ then shows.
std::string fromShiftJis(const char* text) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return "<no CP932 converter>";
    }
    std::string in = text;
    // Three output bytes per input byte, plus one, is enough: a one- or two-byte CP932 character
    // becomes at most three UTF-8 bytes.
    std::string out(in.size() * 3 + 1, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) {
        return "<invalid Shift-JIS>";
    }
    // Keeps only the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Win32DialogTexts, AreTheStoryAndQuestionsInShiftJis) {
    EXPECT_EQ(fromShiftJis(velno::dialog::storyText()),
              "　時は２０ｘｘ年。\r\n\r\n"
              "　世界的な悪徳企業zuzerid社は、悪徳ダイレクトメールを簡単に大量に送信するための"
              "ソフトウェア「MassPoster API」を開発した。\r\n"
              "　このMassPoster APIによって大量に送信された悪徳ダイレクトメールにより、"
              "インターネットの世界は混乱した。\r\n\r\n"
              "　そこで、悪徳ダイレクトメールを除去し、正しいメールを保護するワクチンソフトウェア"
              "「zavi」が開発された。\r\n"
              "　あなたはワクチンソフトウェア「zavi」となり、インターネットの世界に蔓延する"
              "悪徳ダイレクトメールを除去してください。\r\n\r\n"
              "　同意されますか？");
    // The refusal's boxes, as the Windows dialogs take them from the shared
    // sequence: the text is the first control.
    velno::dialog::DialogFlow flow;
    // Reads the first control's text of the flow's current layout, converted to UTF-8.
    const auto box = [&flow] { return fromShiftJis(flow.layout().controls.front().text.c_str()); };
    // Cancel opens the question box, each YES goes one question deeper, and the third YES gives
    // the answer box with its own caption.
    flow.command(velno::dialog::CMD_CANCEL);
    EXPECT_EQ(fromShiftJis(flow.layout().caption.c_str()), "質問");
    EXPECT_EQ(box(), "えー？　それは本当？");
    flow.command(velno::dialog::CMD_YES);
    EXPECT_EQ(box(), "本当に本当？");
    flow.command(velno::dialog::CMD_YES);
    EXPECT_EQ(box(), "本当に本当に本当？");
    flow.command(velno::dialog::CMD_YES);
    EXPECT_EQ(box(), "ケチ!!");
    EXPECT_EQ(fromShiftJis(flow.layout().caption.c_str()), "回答");
    EXPECT_EQ(fromShiftJis(GAME_TITLE), "模造MassPoster");
    EXPECT_EQ(fromShiftJis(SAVE_FAILED_TEXT),
              "ハイスコアを保存できませんでした。\r\nThe high score could not be saved.");
}

}  // namespace

namespace {

// The language of the texts: --lang wins; else Japanese for a Japanese UI
// language whatever its sublanguage, English for any other.
TEST(Win32Language, FromTheUiLanguageOrTheCommandLine) {
    using velno::Language;
    // The UI language id, the optional --lang choice, and the language expected.
    struct Case {
        uint16_t ui;
        std::optional<Language> chosen;
        Language want;
    };
    const Case cases[] = {
        {0x0411, std::nullopt, Language::Japanese},        // ja-JP
        {0x0011, std::nullopt, Language::Japanese},        // Japanese, neutral
        {0x0409, std::nullopt, Language::English},         // en-US
        {0x0809, std::nullopt, Language::English},         // en-GB
        {0x0407, std::nullopt, Language::English},         // de-DE: a language the game lacks
        {0x0804, std::nullopt, Language::English},         // zh-CN
        {0x0000, std::nullopt, Language::English},         // neutral
        {0x0411, Language::English, Language::English},   // --lang en on a Japanese UI
        {0x0409, Language::Japanese, Language::Japanese},  // --lang ja on an English UI
    };
    // A chosen language wins. Otherwise only the primary language counts: 0x0411 and 0x0011 share
    // the Japanese primary 0x11, and every other id, 0x0000 among them, gives English.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ui);
        EXPECT_EQ(languageForUi(c.ui, c.chosen), c.want);
    }
    // Each language maps to its own resource set.
    EXPECT_EQ(resourceLanguageOf(Language::Japanese), JAPANESE_RESOURCES);
    EXPECT_EQ(resourceLanguageOf(Language::English), ENGLISH_RESOURCES);
}

}  // namespace
