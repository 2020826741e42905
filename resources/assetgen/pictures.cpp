// SPDX-License-Identifier: MIT
// The catalogue of pictures: number, name, size, colour depth and how each is
// drawn.
#include <algorithm>
#include <functional>
#include <iterator>

#include "assets.h"

namespace assetgen {

namespace {

// One catalogue row: the picture's number and name, its canvas size, the bit depth handed to
// quantise, the callback that paints it, and the colours quantise must keep exactly.
struct Entry {
    int number;
    const char* name;
    int width, height, bits;
    std::function<void(Canvas&)> draw;
    std::vector<Rgb> fixed;  // colours kept exactly, white first where the background is white
};

// Each picture starts as a white canvas of the entry's size, so any pixel the callback leaves
// untouched stays white.
Canvas drawn(const Entry& e) {
    Canvas c(e.width, e.height, WHITE);
    e.draw(c);
    return c;
}

}  // namespace

// Pictures come out in the order of the entries table, each one painted and then quantised to its
// own depth and fixed colours.
std::vector<Picture> makePictures(Lang lang) {
    // These factories capture their argument by value, so each stored std::function keeps its own
    // kind, lane or size after the factory returns.
    auto envelope = [](Envelope kind) {
        return [kind](Canvas& c) { drawEnvelope(c, 0, 0, kind); };
    };
    auto mailbox = [](Lane lane) { return [lane](Canvas& c) { drawMailbox(c, 0, 0, lane); }; };
    auto fireball = [](int size, int age) {
        return [size, age](Canvas& c) { drawFireball(c, 0, 0, size, age); };
    };
    // A page is drawn whole by a function of the language and pasted at the origin, so the
    // language chosen here reaches every worded picture.
    auto page = [lang](Canvas (*make)(Lang)) {
        return [make, lang](Canvas& c) { c.paste(make(lang), 0, 0); };
    };
    // Used by the sprites drawn only in white and black plus blended shades.
    const std::vector<Rgb> plain = {WHITE, BLACK};
    const std::vector<Entry> entries = {
        {130, "BMP_MISSILE", 8, 8, 4, [](Canvas& c) { drawMissile(c, 0, 0); }, plain},
        {131, "BMP_MISFIRE_0", 640, 480, 4, page(drawNewsPage),
         {WHITE, BLACK, {46, 139, 66}, {18, 64, 30}, {255, 140, 0}, {214, 0, 0}, {212, 208, 200}}},
        {132, "BMP_MISFIRE_1", 640, 480, 4, page(drawNewspaperPage),
         {WHITE, BLACK, {220, 20, 20}, {255, 222, 24}}},
        {133, "BMP_MISFIRE_2", 640, 480, 4, page(drawBoardPage),
         {WHITE, BLACK, {255, 210, 255}, {0, 0, 238}, {255, 0, 0}, {0, 128, 0}}},
        {134, "BMP_PLAYER", 32, 32, 8, [](Canvas& c) { drawPlayer(c, 0, 0); }, plain},
        {135, "BMP_MAIL_YELLOW", 24, 16, 4, envelope(Envelope::Yellow), envelopeColours(Envelope::Yellow)},
        {136, "BMP_MAIL_RED", 24, 16, 4, envelope(Envelope::Red), envelopeColours(Envelope::Red)},
        {137, "BMP_MAIL_PURPLE", 24, 16, 4, envelope(Envelope::Purple), envelopeColours(Envelope::Purple)},
        {138, "BMP_MAIL_CYAN", 24, 16, 4, envelope(Envelope::Cyan), envelopeColours(Envelope::Cyan)},
        {139, "BMP_MAILBOX_2", 24, 24, 4, mailbox(Lane::Blue), mailboxColours(Lane::Blue)},
        {140, "BMP_MAILBOX_3", 24, 24, 4, mailbox(Lane::Green), mailboxColours(Lane::Green)},
        {141, "BMP_MAILBOX_4", 24, 24, 4, mailbox(Lane::Cyan), mailboxColours(Lane::Cyan)},
        {142, "BMP_MAILBOX_5", 24, 24, 4, mailbox(Lane::Yellow), mailboxColours(Lane::Yellow)},
        {143, "BMP_MAILBOX_1", 24, 24, 4, mailbox(Lane::Red), mailboxColours(Lane::Red)},
        {144, "BMP_SHOT", 3, 16, 4, [](Canvas& c) { drawShot(c, 0, 0); }, plain},
        {145, "BMP_VIRUS", 24, 24, 4, [](Canvas& c) { drawVirus(c, 0, 0); },
         {WHITE, BLACK, {222, 16, 16}, {0, 128, 128}}},
        {147, "BMP_BANNER", 620, 78, 4, [lang](Canvas& c) { c.paste(drawBanner(lang), 0, 0); },
         {WHITE, BLACK, {0, 0, 128}, {128, 128, 128}}},
        {152, "BMP_BURST_64", 64, 64, 8, fireball(64, 0), {WHITE, {255, 255, 208}}},
        {153, "BMP_BURST_60", 60, 60, 8, fireball(60, 1), {WHITE, {255, 255, 208}}},
        {154, "BMP_BURST_48", 48, 48, 8, fireball(48, 2), {WHITE, {255, 255, 208}}},
        {155, "BMP_BURST_32", 32, 32, 8, fireball(32, 3), {WHITE, {255, 255, 208}}},
        {156, "BMP_BURST_16", 16, 16, 8, fireball(16, 4), {WHITE, {255, 255, 208}}},
        {157, "BMP_MAILBOX_DESTROYED", 24, 24, 4, [](Canvas& c) { drawWreck(c, 0, 0); }, plain},
    };
    // The pictures with words, which have an English variant.
    const int worded[] = {131, 132, 133, 147};
    // For Lang::English only the four worded pictures are kept. For example, an English run
    // returns just 131, 132, 133 and 147, while any other language returns every entry.
    std::vector<Picture> out;
    for (const Entry& e : entries) {
        if (lang == Lang::English && std::find(std::begin(worded), std::end(worded), e.number) ==
                                         std::end(worded))
            continue;
        // The canvas from drawn is reduced to 1 << bits colours; the fixed list passes through
        // unchanged.
        out.push_back({e.number, e.name, quantise(drawn(e), e.bits, e.fixed)});
    }
    return out;
}

}  // namespace assetgen
