// SPDX-License-Identifier: MIT
#include "canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace assetgen {

namespace {

// Clamps a channel to 0..255 and rounds to the nearest integer. The negated test also sends NaN to
// 0. For example, 127.5 gives 128, -3 gives 0 and 300 gives 255.
uint8_t toByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(std::lround(v));
}

}  // namespace

// t is not clamped, so values past either end are limited only by toByte. With a.r = 100 and b.r =
// 200, t = 1.5 gives 250 and t = 2 gives 300, which becomes 255.
Rgb mix(Rgb a, Rgb b, double t) {
    return Rgb{toByte(a.r + (b.r - a.r) * t), toByte(a.g + (b.g - a.g) * t),
               toByte(a.b + (b.b - a.b) * t)};
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int width, int height, Rgb background)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 3) {
    // The pixel store holds three doubles per pixel (r, g, b, row-major) and starts at zero. This
    // full-opacity fill is what gives every pixel its starting colour.
    fillRect(0, 0, width, height, background);
}

// Reads outside the canvas return WHITE. Inside, the stored doubles may be fractional after
// partial blends, so they are rounded here.
Rgb Canvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return WHITE;
    const double* p = &px_[(static_cast<size_t>(y) * w_ + x) * 3];
    return Rgb{toByte(p[0]), toByte(p[1]), toByte(p[2])};
}

// With opacity 1, blend computes p += (c - p), which leaves the pixel exactly c.
void Canvas::set(int x, int y, Rgb c) { blend(x, y, c, 1.0); }

// Moves each channel the fraction a of the way toward c. For example, p = 100, c = 200 and a =
// 0.25 give 125. Values stay in double, so repeated partial blends build up without rounding until
// get.
void Canvas::blend(int x, int y, Rgb c, double a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0) return;
    if (a > 1.0) a = 1.0;
    double* p = &px_[(static_cast<size_t>(y) * w_ + x) * 3];
    p[0] += (c.r - p[0]) * a;
    p[1] += (c.g - p[1]) * a;
    p[2] += (c.b - p[2]) * a;
}

// The box is clipped to the canvas, and the loops do nothing when x1 <= x0 or y1 <= y0.
void Canvas::fillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) set(x, y, c);
}

// Each pixel of the clipped box tests n x n sample points at offsets (s + 0.5) / n. The share of
// hits is the blend opacity, and paint is sampled once at the pixel centre. With n = 4, 6 hits
// give 0.375. Pixels with no hits are left untouched, and n <= 0 draws nothing.
void Canvas::fill(const Shape& inside, const Paint& paint, int x0, int y0, int x1, int y1,
                  int n) {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w_, x1);
    y1 = std::min(h_, y1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                    if (inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n)) ++hits;
            if (hits > 0) blend(x, y, paint(x + 0.5, y + 0.5), double(hits) / (n * n));
        }
    }
}

void Canvas::fill(const Shape& inside, Rgb c, int x0, int y0, int x1, int y1, int n) {
    // Wraps the constant colour as a Paint so both overloads share one coverage loop.
    fill(inside, [c](double, double) { return c; }, x0, y0, x1, y1, n);
}

// Each source pixel becomes a scale x scale block. set drops destinations outside the canvas, so a
// paste that hangs off an edge is clipped. A scale of 0 or less draws nothing.
void Canvas::paste(const Canvas& src, int x, int y, int scale) {
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    set(x + sx * scale + dx, y + sy * scale + dy, src.get(sx, sy));
}

// ---------------------------------------------------------------- shapes

Shape circle(double cx, double cy, double r) {
    // Compares squared distances, which avoids a square root; points on the edge count as inside.
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape ellipse(double cx, double cy, double rx, double ry) {
    // Dividing the offsets by the radii maps the ellipse onto the unit circle.
    return [=](double x, double y) {
        double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
}

Shape ring(double cx, double cy, double rOuter, double rInner) {
    return [=](double x, double y) {
        double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // The outer edge is included and the inner edge excluded, so rInner = 0 leaves out only
        // the exact centre.
        return d <= rOuter * rOuter && d > rInner * rInner;
    };
}

Shape rect(double x0, double y0, double x1, double y1) {
    // Half-open on the right and bottom, so two rects sharing an edge never both claim a sample
    // point.
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape polygon(std::vector<std::pair<double, double>> pts) {
    // An even-odd crossing test. A ray goes toward +x, and in flips once for each edge it crosses.
    // j trails i, so the closing edge from the last point back to the first is included.
    return [pts = std::move(pts)](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            // The half-open test (yi > y) != (yj > y) skips horizontal edges, so yj - yi is never
            // zero in the division. It also counts a shared vertex only once.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}

Shape segment(double x0, double y0, double x1, double y1, double width) {
    // Projects the point onto the segment and clamps the parameter to [0, 1]. Points beyond an end
    // are then measured to that endpoint, which gives the round caps. The result is inside when
    // the distance is at most width / 2, compared squared.
    return [=](double x, double y) {
        double dx = x1 - x0, dy = y1 - y0;
        double len2 = dx * dx + dy * dy;
        // A zero-length segment uses t = 0, so it becomes a disc at (x0, y0).
        double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        double px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= width * width / 4;
    };
}

Shape unite(Shape a, Shape b) {
    // Each combinator copies both shapes into its closure, so the result does not depend on the
    // caller keeping them alive.
    return [=](double x, double y) { return a(x, y) || b(x, y); };
}
Shape subtract(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}
Shape intersect(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && b(x, y); };
}

double hashNoise(int x, int y, uint32_t seed) {
    // Combines the seed and the coordinates with multiplies and xors, then runs xor-shift and
    // multiply rounds. The same inputs always give the same value.
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
                 static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps the low 24 bits and divides by 2^24, so the result lies in [0, 1) in steps of 1 /
    // 16777216.
    return (h & 0xFFFFFF) / double(0x1000000);
}

double periodicNoise(double t, int period, uint32_t seed) {
    // Only the fractional part of t is used, so t and t + 1 give the same value. For example, with
    // period 4 and t = 2.3: f = 0.3, p = 1.2, i = 1 and u = 0.2.
    double f = t - std::floor(t);
    double p = f * period;
    int i = static_cast<int>(p) % period;
    double u = p - std::floor(p);
    // Smoothstep easing makes the slope zero at each lattice point. In the example, u = 0.2
    // becomes 0.104.
    u = u * u * (3 - 2 * u);
    // The right neighbour wraps with % period, so the last cell blends back into point 0 and the
    // curve closes.
    double a = hashNoise(i, 0, seed), b = hashNoise((i + 1) % period, 0, seed);
    return a + (b - a) * u;
}

// ---------------------------------------------------------------- text

namespace {

// fontFiles maps each face to the path found by initFonts. openFonts caches one open font per face
// and size until closeFonts.
std::map<Face, std::string> fontFiles;
std::map<std::tuple<Face, int>, TTF_Font*> openFonts;

// The cached handle is shared by bold and regular text, so the wanted style is reasserted on every
// call. A font that cannot be opened ends the process.
TTF_Font* fontFor(const TextStyle& style) {
    auto key = std::make_tuple(style.face, style.size);
    auto it = openFonts.find(key);
    TTF_Font* font = nullptr;
    if (it != openFonts.end()) {
        font = it->second;
    } else {
        font = TTF_OpenFont(fontFiles[style.face].c_str(), style.size);
        if (!font) {
            std::fprintf(stderr, "velno-assetgen: cannot open font: %s\n", TTF_GetError());
            std::exit(1);
        }
        TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
        TTF_SetFontKerning(font, 1);
        openFonts[key] = font;
    }
    int want = style.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    if (TTF_GetFontStyle(font) != want) TTF_SetFontStyle(font, want);
    return font;
}

// Applies the config and default substitutions, then takes fontconfig's best match. That match may
// be a fallback face, so it is accepted only when its family equals the request exactly. Otherwise
// the result is an empty string. Both patterns are destroyed either way.
std::string findFontFile(const char* family) {
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* got = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(got)) == family &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

// Renders a line to an alpha mask.
struct Mask {
    // A row-major alpha value per pixel, w by h.
    int w = 0, h = 0;
    std::vector<uint8_t> a;
    // Returns 0 outside the mask, so callers can read neighbouring columns without bounds checks.
    uint8_t at(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : a[static_cast<size_t>(y) * w + x];
    }
};

// Renders the text in white with blending and converts it to ARGB8888, which puts alpha in the top
// byte of each 32-bit pixel. Only that alpha is kept. Empty text or any failure gives a 0 x 0
// mask.
Mask renderMask(const TextStyle& style, const std::string& utf8) {
    Mask m;
    if (utf8.empty()) return m;
    TTF_Font* font = fontFor(style);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return m;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) return m;
    m.w = c->w;
    m.h = c->h;
    m.a.resize(static_cast<size_t>(m.w) * m.h);
    for (int y = 0; y < m.h; ++y) {
        // Rows are addressed through pitch, because surface rows may be padded beyond w * 4 bytes.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) +
                                                      static_cast<size_t>(y) * c->pitch);
        for (int x = 0; x < m.w; ++x) m.a[static_cast<size_t>(y) * m.w + x] = row[x] >> 24;
    }
    SDL_FreeSurface(c);
    return m;
}

// Input (x, y) goes to output column in.h - 1 - y, row x. For a 3-wide, 2-tall input, (0, 0) goes
// to (1, 0) and (2, 1) goes to (0, 2).
Mask rotateClockwise(const Mask& in) {
    Mask out;
    out.w = in.h;
    out.h = in.w;
    out.a.resize(in.a.size());
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            out.a[static_cast<size_t>(x) * out.w + (in.h - 1 - y)] = in.at(x, y);
    return out;
}

void blendMask(Canvas& canvas, const Mask& m, const TextStyle& style, int x, int y,
               const Shape& clip) {
    // Italic is a shear of 0.2 pixel per row around the font ascent. Rows above it shift right,
    // rows below it shift left.
    double slant = style.italic ? 0.2 : 0.0;
    int baseline = style.italic ? TTF_FontAscent(fontFor(style)) : 0;
    for (int my = 0; my < m.h; ++my) {
        double shift = (baseline - my) * slant;
        int whole = static_cast<int>(std::floor(shift));
        // The fractional shift is split linearly between columns mx and mx - 1. For example, with
        // ascent 10, row 12 has shift -0.4, whole -1 and frac 0.6.
        double frac = shift - whole;
        // Starting at -1 covers the extra column that the fractional spill reaches.
        for (int mx = -1; mx < m.w; ++mx) {
            double a = (m.at(mx, my) * (1 - frac) + m.at(mx - 1, my) * frac) / 255.0;
            if (slant == 0.0) a = m.at(mx, my) / 255.0;
            if (a <= 0.0) continue;
            // With ascent 10, row 5 has shift 1.0, so column mx lands at x + mx + 2.
            int px = x + mx + (slant == 0.0 ? 0 : whole + 1), py = y + my;
            // The clip is tested at the centre of the destination pixel.
            if (clip && !clip(px + 0.5, py + 0.5)) continue;
            canvas.blend(px, py, style.colour, a);
        }
    }
}

}  // namespace

// Must succeed before any text call. It resolves the four family names to file paths and stops at
// the first one missing. Fonts themselves are opened lazily by fontFor.
bool initFonts() {
    if (TTF_Init() != 0) return false;
    if (!FcInit()) return false;
    const std::pair<Face, const char*> families[] = {{Face::Gothic, "IPAGothic"},
                                                     {Face::PGothic, "IPAPGothic"},
                                                     {Face::Mincho, "IPAMincho"},
                                                     {Face::PMincho, "IPAPMincho"}};
    for (auto [face, family] : families) {
        std::string path = findFontFile(family);
        if (path.empty()) {
            std::fprintf(stderr, "velno-assetgen: font %s not found\n", family);
            return false;
        }
        fontFiles[face] = path;
    }
    return true;
}

void closeFonts() {
    // Cached fonts are closed before TTF_Quit. Clearing the map means a later fontFor would reopen
    // them; fontFiles is kept.
    for (auto& [key, font] : openFonts) TTF_CloseFont(font);
    openFonts.clear();
    TTF_Quit();
    FcFini();
}

int textWidth(const TextStyle& style, const std::string& utf8) {
    int w = 0, h = 0;
    // Empty text returns 0 without touching any font.
    if (utf8.empty()) return 0;
    TTF_SizeUTF8(fontFor(style), utf8.c_str(), &w, &h);
    return w;
}

int drawText(Canvas& canvas, const TextStyle& style, const std::string& utf8, int x, int y,
             const Shape& clip) {
    Mask m = renderMask(style, utf8);
    blendMask(canvas, m, style, x, y, clip);
    // The returned advance comes from textWidth rather than the mask width, so slanted text may
    // paint a little past it.
    return textWidth(style, utf8);
}

void drawTextCentred(Canvas& canvas, const TextStyle& style, const std::string& utf8, int cx,
                     int y) {
    // Integer halving puts odd widths half a pixel left. For example, width 41 at cx 100 starts at
    // x 80.
    drawText(canvas, style, utf8, cx - textWidth(style, utf8) / 2, y);
}

std::vector<std::string> splitChars(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The byte count comes from the lead byte: below 0x80 one, below 0xE0 two, below 0xF0
        // three, otherwise four. substr stops at the end of the string.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(utf8.substr(i, n));
        i += n;
    }
    return out;
}

void drawVertical(Canvas& canvas, const TextStyle& style, const std::string& utf8, int cx, int y,
                  int pitch) {
    static const std::string turned[] = {"ー", "「", "」", "（", "）", "…", "〜", "―", "－"};
    static const std::string corner[] = {"、", "。"};
    static const std::string small[] = {"ゃ", "ゅ", "ょ", "っ", "ャ", "ュ", "ョ", "ッ",
                                        "ァ", "ィ", "ゥ", "ェ", "ォ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ"};
    // Where the em box starts within a rendered line.
    const int lineTop = std::max(0, (TTF_FontHeight(fontFor(style)) - style.size) / 2);
    for (const std::string& ch : splitChars(utf8)) {
        Mask m = renderMask(style, ch);
        // Each character is rendered alone and centred on cx; y moves down one pitch per
        // character.
        int dx = cx - m.w / 2, dy = y - lineTop;
        if (std::find(std::begin(turned), std::end(turned), ch) != std::end(turned)) {
            // After the rotation the width and height swap, so the character is re-centred on cx
            // and centred vertically within its cell.
            m = rotateClockwise(m);
            dx = cx - m.w / 2;
            dy = y + (pitch - m.h) / 2;
        } else if (std::find(std::begin(corner), std::end(corner), ch) != std::end(corner)) {
            // Moves the mark right and up by 0.6 em; size 12 gives 7 pixels.
            dx += style.size * 6 / 10;
            dy -= style.size * 6 / 10;
        } else if (std::find(std::begin(small), std::end(small), ch) != std::end(small)) {
            // Small kana move an eighth of an em toward the upper right; size 12 gives 1 pixel.
            dx += style.size / 8;
            dy -= style.size / 8;
        }
        blendMask(canvas, m, style, dx, dy, nullptr);
        y += pitch;
    }
}

std::vector<std::string> wrapText(const TextStyle& style, const std::string& utf8, int width) {
    static const std::string noStart[] = {"、", "。", "」", "）", "！", "？", "ー", "っ",
                                          "ッ", "ゃ", "ゅ", "ょ", "ャ", "ュ", "ョ", "…",
                                          "・", "，", "．", ",", ".", "!", "?", ")"};
    std::vector<std::string> lines;
    std::string line;
    // Works one code point at a time by measuring the line with the next character added.
    for (const std::string& ch : splitChars(utf8)) {
        // A newline ends the line and keeps empty lines. For example, "a\n\nb" gives "a", "" and
        // "b", and a final empty line is not pushed.
        if (ch == "\n") {
            lines.push_back(line);
            line.clear();
            continue;
        }
        // The first character on a line is always taken. A character from noStart is appended even
        // past width, so such a line can be wider than width.
        if (!line.empty() && textWidth(style, line + ch) > width &&
            std::find(std::begin(noStart), std::end(noStart), ch) == std::end(noStart)) {
            lines.push_back(line);
            line.clear();
        }
        line += ch;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> wrapWords(const TextStyle& style, const std::string& utf8, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= makes a trailing newline give a final empty line, and empty input gives one empty
    // line. For example, "a\n" gives "a" and "".
    while (start <= utf8.size()) {
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        const std::string text = utf8.substr(start, end - start);
        std::string line;
        size_t at = 0;
        while (at < text.size()) {
            // Splits on single spaces; two spaces in a row make an empty word, which still adds a
            // space when joined.
            const size_t space = std::min(text.find(' ', at), text.size());
            const std::string word = text.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // The first word on a line is always taken, which is how an overlong word gets a line
            // of its own.
            if (!line.empty() && textWidth(style, longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------- palette

namespace {

// Packs r, g and b into 24 bits as a map key. fromKey reverses the packing.
uint32_t key(Rgb c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
Rgb fromKey(uint32_t k) { return Rgb{uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)}; }

// A weighted squared distance with green weighted most, then blue, then red. No square root is
// taken, so it only ranks colours.
double distance(double r0, double g0, double b0, double r1, double g1, double b1) {
    double dr = r0 - r1, dg = g0 - g1, db = b0 - b1;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// The first index wins on ties, and an empty palette returns 0.
int nearest(const std::vector<Rgb>& palette, Rgb c) {
    int best = 0;
    double bestD = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        double d = distance(c.r, c.g, c.b, palette[i].r, palette[i].g, palette[i].b);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

// Counts each exact colour. If the fixed colours plus the rest fit, every colour is kept exactly;
// otherwise centres are seeded and refined by weighted k-means with the fixed centres pinned. The
// palette is then sorted, each distinct colour mapped once to its nearest entry, and the palette
// padded to size.
Indexed quantise(const Canvas& canvas, int bitsPerPixel, const std::vector<Rgb>& fixed) {
    // Gives 16 entries for 4 bits and 256 for 8 bits.
    const size_t size = size_t(1) << bitsPerPixel;
    std::map<uint32_t, double> histogram;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) histogram[key(canvas.get(x, y))] += 1;

    std::vector<Rgb> palette = fixed;
    std::vector<std::pair<Rgb, double>> colours;  // the picture's colours not in `fixed`
    for (auto [k, n] : histogram)
        if (std::find(fixed.begin(), fixed.end(), fromKey(k)) == fixed.end())
            colours.push_back({fromKey(k), n});

    if (palette.size() + colours.size() <= size) {
        for (auto& [c, n] : colours) palette.push_back(c);
    } else {
        // k-means over the histogram with the fixed colours as pinned centres.
        struct Centre {
            double r, g, b;
        };
        std::vector<Centre> centres;
        for (Rgb c : fixed) centres.push_back({double(c.r), double(c.g), double(c.b)});
        const size_t pinned = centres.size();
        std::vector<double> nearestD(colours.size());
        auto refresh = [&](const Centre& c) {
            for (size_t i = 0; i < colours.size(); ++i) {
                Rgb p = colours[i].first;
                nearestD[i] = std::min(nearestD[i], distance(p.r, p.g, p.b, c.r, c.g, c.b));
            }
        };
        // nearestD holds each colour's distance to its closest centre so far; refresh lowers it as
        // each centre is added.
        std::fill(nearestD.begin(), nearestD.end(), 1e18);
        for (const Centre& c : centres) refresh(c);
        // Seeds the next centre at the colour with the largest sqrt(count) x distance. The square
        // root damps big flat areas: count 100 at distance 50 scores 500, but count 4 at distance
        // 400 scores 800 and wins.
        while (centres.size() < size) {
            size_t best = 0;
            double bestScore = -1;
            for (size_t i = 0; i < colours.size(); ++i) {
                double s = std::sqrt(colours[i].second) * nearestD[i];
                if (s > bestScore) {
                    bestScore = s;
                    best = i;
                }
            }
            Rgb p = colours[best].first;
            centres.push_back({double(p.r), double(p.g), double(p.b)});
            refresh(centres.back());
        }
        // Each round assigns every colour to its nearest centre, ties going to the lower index.
        // Unpinned centres then move to their weighted mean, and a centre with no colours stays
        // where it is.
        for (int iteration = 0; iteration < 16; ++iteration) {
            std::vector<Centre> sum(centres.size(), Centre{0, 0, 0});
            std::vector<double> weight(centres.size(), 0);
            for (auto& [p, n] : colours) {
                size_t best = 0;
                double bestD = 1e18;
                for (size_t c = 0; c < centres.size(); ++c) {
                    double d = distance(p.r, p.g, p.b, centres[c].r, centres[c].g, centres[c].b);
                    if (d < bestD) {
                        bestD = d;
                        best = c;
                    }
                }
                sum[best].r += p.r * n;
                sum[best].g += p.g * n;
                sum[best].b += p.b * n;
                weight[best] += n;
            }
            for (size_t c = pinned; c < centres.size(); ++c)
                if (weight[c] > 0)
                    centres[c] = {sum[c].r / weight[c], sum[c].g / weight[c], sum[c].b / weight[c]};
        }
        // Centres are rounded to bytes and duplicates of entries already present are dropped, so
        // the palette can hold fewer than size entries before padding.
        for (size_t c = pinned; c < centres.size(); ++c) {
            Rgb p{toByte(centres[c].r), toByte(centres[c].g), toByte(centres[c].b)};
            if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
        }
    }
    // The entries after the fixed ones in order of brightness.
    std::sort(palette.begin() + static_cast<long>(fixed.size()), palette.end(),
              [](Rgb a, Rgb b) {
                  // Sorts by r x 3 + g x 6 + b, with ties broken by key so the order is fixed. The
                  // fixed entries keep their given order and indices.
                  int la = a.r * 3 + a.g * 6 + a.b, lb = b.r * 3 + b.g * 6 + b.b;
                  return la != lb ? la < lb : key(a) < key(b);
              });

    Indexed out;
    out.width = canvas.width();
    out.height = canvas.height();
    out.bitsPerPixel = bitsPerPixel;
    // Caches the index for each exact colour, so nearest runs once per distinct colour.
    std::map<uint32_t, uint8_t> lookup;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            Rgb c = canvas.get(x, y);
            auto it = lookup.find(key(c));
            if (it == lookup.end())
                it = lookup.emplace(key(c), static_cast<uint8_t>(nearest(palette, c))).first;
            out.pixels[static_cast<size_t>(y) * out.width + x] = it->second;
        }
    }
    // Padding comes after mapping, so no pixel ever refers to a BLACK filler entry.
    palette.resize(size, BLACK);
    out.palette = palette;
    return out;
}

Canvas expand(const Indexed& picture) {
    // The canvas starts white, and then every pixel is set from the palette.
    Canvas c(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            c.set(x, y, picture.palette[picture.pixels[static_cast<size_t>(y) * picture.width + x]]);
    return c;
}

// ---------------------------------------------------------------- files

void put16(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Two little-endian halves, the low half first.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> encodeDib(const Indexed& p) {
    const uint32_t colours = 1u << p.bitsPerPixel;
    // Rows are rounded up to a multiple of 32 bits. Width 5 at 4 bits is 20 bits, so 4 bytes; at 8
    // bits it is 5 bytes, so 8.
    const uint32_t rowBytes = ((uint32_t(p.width) * p.bitsPerPixel + 31) / 32) * 4;
    const uint32_t imageBytes = rowBytes * uint32_t(p.height);
    // The offset is the 14-byte file header plus the 40-byte info header plus 4 bytes per palette
    // entry.
    const uint32_t offset = 14 + 40 + colours * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The total file size, followed by the reserved field and the offset of the pixel data.
    put32(out, offset + imageBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, uint32_t(p.width));
    // A positive height marks rows stored bottom-up, which is why the rows are written from y =
    // height - 1.
    put32(out, uint32_t(p.height));
    put16(out, 1);
    put16(out, uint32_t(p.bitsPerPixel));
    put32(out, 0);  // uncompressed
    put32(out, imageBytes);
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    // The count of colours used, then 0 for important colours.
    put32(out, colours);
    put32(out, 0);
    // Each palette entry is written as blue, green, red and a zero byte. Missing entries are
    // written as BLACK.
    for (uint32_t i = 0; i < colours; ++i) {
        Rgb c = i < p.palette.size() ? p.palette[i] : BLACK;
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < p.width; ++x) {
            uint8_t v = p.pixels[static_cast<size_t>(y) * p.width + x];
            // At 8 bits each pixel is one byte. Otherwise two pixels share a byte, the even x in
            // the high nibble.
            if (p.bitsPerPixel == 8)
                row[x] = v;
            else
                row[x / 2] |= (x % 2 == 0) ? uint8_t(v << 4) : v;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool savePng(const Canvas& canvas, const std::string& path) {
    // Copies get values into an RGB24 surface row by row through its pitch.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, canvas.width(), canvas.height(), 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    for (int y = 0; y < canvas.height(); ++y) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb c = canvas.get(x, y);
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Succeeds only if every byte is written and the close succeeds; fclose runs even after a
    // short write.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace assetgen
