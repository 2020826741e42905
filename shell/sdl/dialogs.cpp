// SPDX-License-Identifier: MIT
#include "shell/sdl/dialogs.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "render/fonts.h"
#include "shell/common/dialog_logic.h"
#include "shell/sdl/outside_events.h"
#include "shell/sdl/sjis.h"
#include "shell/sdl/text_layout.h"

namespace velno {
namespace {

using dialog::Control;
using dialog::ControlKind;
using dialog::DialogState;
using dialog::Template;

// Colours of the dialogs, close to the usual desktop look.
constexpr SDL_Color FACE = {240, 240, 240, 255};
// All colours are fully opaque RGBA values, used by the drawing helpers of UiWindow and Dialog.
constexpr SDL_Color WHITE = {255, 255, 255, 255};
constexpr SDL_Color TEXT = {0, 0, 0, 255};
constexpr SDL_Color BUTTON_FACE = {225, 225, 225, 255};
constexpr SDL_Color BUTTON_BORDER = {173, 173, 173, 255};
constexpr SDL_Color PRESSED_FACE = {204, 228, 247, 255};
constexpr SDL_Color PRESSED_BORDER = {0, 84, 153, 255};
constexpr SDL_Color ACCENT = {0, 120, 215, 255};
constexpr SDL_Color EDGE = {122, 122, 122, 255};
constexpr SDL_Color SHADOW = {160, 160, 160, 255};
constexpr SDL_Color TRACK = {240, 240, 240, 255};
constexpr SDL_Color THUMB = {205, 205, 205, 255};
constexpr SDL_Color ARROW = {96, 96, 96, 255};

// The face and pixel size of the English dialogs.
constexpr const char* ENGLISH_FACE = "DejaVu Sans";
// Point size passed to TTF_OpenFont, used only when the English face file is found; otherwise the
// default of 12 applies.
constexpr int ENGLISH_SIZE = 11;

// Width of the story's scroll bar and height of each of its arrow buttons. storyText, scrollBar,
// thumb, dragThumb and measureTemplate all subtract it, so changing it moves the text area and the
// click zones together.
constexpr int SCROLLBAR_WIDTH = 17;
// Lines scrolled per wheel notch. A wheel y of 1 scrolls three lines up, because the sign is
// flipped.
constexpr int WHEEL_LINES = 3;

// Scales with rounding to nearest through a double: 7 * 6 / 4 = 10.5 rounds to 11. Dialog units
// become pixels with baseX/4 across and baseY/8 down.
int mulDiv(int value, int numerator, int denominator) {
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// An SDL window with its renderer and a cache of rendered texts.
class UiWindow {
public:
    // Width and height are logical pixels. The window is scale times larger, and the renderer's
    // logical size maps drawing back to unscaled coordinates. A failed window or renderer leaves
    // its pointer null, which ok() reports.
    UiWindow(DialogUi& ui, const std::string& caption, int width, int height, SDL_Window* owner)
        : ui_(ui), width_(width), height_(height) {
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (owner != nullptr) {
            // Centred over the owner, as message boxes are.
            int ox, oy, ow, oh;
            SDL_GetWindowPosition(owner, &ox, &oy);
            SDL_GetWindowSize(owner, &ow, &oh);
            // An owner at x 100, 640 wide, with a dialog 200 wide at scale 2, gives x = 100 + (640
            // - 400) / 2 = 220.
            x = ox + (ow - width * ui.scale()) / 2;
            y = oy + (oh - height * ui.scale()) / 2;
        }
        window_ = SDL_CreateWindow(sjisToUtf8(caption).c_str(), x, y, width * ui.scale(),
                                   height * ui.scale(), SDL_WINDOW_HIDDEN);
        if (window_ == nullptr) return;
        if (owner != nullptr) SDL_SetWindowModalFor(window_, owner);
        // A dialog is drawn once per input event; SDL's software renderer
        // starts at once and needs no graphics driver.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        // If the software renderer cannot be created, any renderer SDL offers is tried instead.
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ != nullptr) {
            SDL_RenderSetLogicalSize(renderer_, width, height);
            // Integer scaling keeps the one-pixel lines and the dotted focus frame sharp at every
            // scale.
            SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        }
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
    }
    // Cached textures belong to the renderer, so they are destroyed before it, and the renderer
    // before its window.
    ~UiWindow() {
        for (auto& entry : texts_) SDL_DestroyTexture(entry.second.texture);
        for (auto& entry : icons_) SDL_DestroyTexture(entry.second);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    UiWindow(const UiWindow&) = delete;
    UiWindow& operator=(const UiWindow&) = delete;

    bool ok() const { return window_ != nullptr && renderer_ != nullptr; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    uint32_t id() const { return SDL_GetWindowID(window_); }
    int width() const { return width_; }
    int height() const { return height_; }
    DialogUi& ui() const { return ui_; }

    void color(SDL_Color c) { SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a); }
    void fill(const SDL_Rect& r, SDL_Color c) {
        color(c);
        SDL_RenderFillRect(renderer_, &r);
    }
    void frame(const SDL_Rect& r, SDL_Color c) {
        color(c);
        SDL_RenderDrawRect(renderer_, &r);
    }
    void line(int x0, int y0, int x1, int y1, SDL_Color c) {
        color(c);
        SDL_RenderDrawLine(renderer_, x0, y0, x1, y1);
    }
    // The dotted rectangle that marks keyboard focus.
    void focusFrame(const SDL_Rect& r) {
        // Sets every other pixel along each edge, starting at the top-left corner.
        color(TEXT);
        for (int x = r.x; x < r.x + r.w; x += 2) {
            SDL_RenderDrawPoint(renderer_, x, r.y);
            SDL_RenderDrawPoint(renderer_, x, r.y + r.h - 1);
        }
        for (int y = r.y; y < r.y + r.h; y += 2) {
            SDL_RenderDrawPoint(renderer_, r.x, y);
            SDL_RenderDrawPoint(renderer_, r.x + r.w - 1, y);
        }
    }

    // Width in pixels of Shift-JIS text after conversion to UTF-8. It returns 0 without a font or
    // for empty text, so an underline at byte 0 starts at the text's left edge.
    int measure(std::string_view sjis) const {
        if (ui_.font() == nullptr || sjis.empty()) return 0;
        int w = 0, h = 0;
        TTF_SizeUTF8(ui_.font(), sjisToUtf8(sjis).c_str(), &w, &h);
        return w;
    }

    // Draws one line of Shift-JIS text with its top-left at (x, y); the
    // character at byte `underlineAt` (or none for -1) is underlined.
    void text(int x, int y, const std::string& sjis, SDL_Color c, int underlineAt = -1) {
        if (ui_.font() == nullptr || sjis.empty()) return;
        const Cached* cached = cachedText(sjis, c);
        if (cached == nullptr) return;
        SDL_Rect dst{x, y, cached->w, cached->h};
        SDL_RenderCopy(renderer_, cached->texture, nullptr, &dst);
        // The underline is drawn only for an index inside the text; -1 or an index past the end
        // draws none.
        if (underlineAt >= 0 && underlineAt < static_cast<int>(sjis.size())) {
            unsigned char lead = static_cast<unsigned char>(sjis[static_cast<std::size_t>(underlineAt)]);
            // A lead byte in 0x81–0x9F or 0xE0–0xFC starts a two-byte Shift-JIS character, so the
            // underline spans both bytes. Any other byte is one character.
            int len = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
            int from = measure(std::string_view(sjis).substr(0, static_cast<std::size_t>(underlineAt)));
            int to = measure(std::string_view(sjis).substr(0, static_cast<std::size_t>(underlineAt + len)));
            // The underline sits one pixel below the font's ascent, just under the baseline.
            int base = y + TTF_FontAscent(ui_.font()) + 1;
            line(x + from, base, x + to - 1, base, c);
        }
    }

    // Icons are built once per kind and cached. A failed build is cached as null too, so it is not
    // retried and nothing is drawn.
    void icon(dialog::Icon which, int x, int y) {
        auto it = icons_.find(which);
        if (it == icons_.end()) it = icons_.emplace(which, makeIcon(which)).first;
        if (it->second == nullptr) return;
        SDL_Rect dst{x, y, 32, 32};
        SDL_RenderCopy(renderer_, it->second, nullptr, &dst);
    }

private:
    struct Cached {
        SDL_Texture* texture;
        int w, h;
    };

    // The key is the text, a NUL, then the colour's bytes, so the same text in another colour gets
    // its own texture. Entries stay until the window is destroyed.
    const Cached* cachedText(const std::string& sjis, SDL_Color c) {
        std::string key = sjis;
        key.push_back('\0');
        key.append(reinterpret_cast<const char*>(&c), sizeof c);
        auto it = texts_.find(key);
        if (it != texts_.end()) return &it->second;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(ui_.font(), sjisToUtf8(sjis).c_str(), c);
        if (surface == nullptr) return nullptr;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
        // The surface's size is copied out before the surface is freed.
        Cached cached{texture, surface->w, surface->h};
        SDL_FreeSurface(surface);
        if (texture == nullptr) return nullptr;
        return &texts_.emplace(key, cached).first->second;
    }

    // The message-box icons, drawn here: a blue disc with a white question
    // mark, and a red disc with a white cross. Edges are smoothed by
    // sampling each pixel 4 x 4 times.
    SDL_Texture* makeIcon(dialog::Icon which) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s == nullptr) return nullptr;
        const bool stop = which == dialog::Icon::Stop;
        // Each sample is tested against a circle of radius 15 centred at (16, 16), that is cx and
        // cy plus 0.5.
        const double cx = 15.5, cy = 15.5, radius = 15.0;
        auto segmentDistance = [](double px, double py, double ax, double ay, double bx, double by) {
            double dx = bx - ax, dy = by - ay;
            double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
        };
        auto* pixels = static_cast<uint32_t*>(s->pixels);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                double disc = 0, mark = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        // Samples sit at offsets 0.125, 0.375, 0.625 and 0.875 within the pixel.
                        double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
                        if (std::hypot(px - cx - 0.5, py - cy - 0.5) > radius) continue;
                        disc += 1;
                        if (stop) {
                            // The cross is two strokes, from (10,10) to (22,22) and from (22,10)
                            // to (10,22). A sample belongs to a stroke when it lies within 2.2 px
                            // of it.
                            if (segmentDistance(px, py, 10, 10, 22, 22) < 2.2 ||
                                segmentDistance(px, py, 22, 10, 10, 22) < 2.2) {
                                mark += 1;
                            }
                        }
                    }
                }
                // Each count becomes the covered fraction, 0 to 1. Disc coverage becomes the
                // alpha; mark coverage blends the colour towards white.
                disc /= 16;
                mark /= 16;
                // Shade the disc from a lighter top to a darker bottom.
                double shade = 1.15 - 0.3 * y / 31.0;
                int r = stop ? 210 : 30, g = stop ? 40 : 100, b = stop ? 40 : 210;
                r = std::min(255, static_cast<int>(r * shade));
                g = std::min(255, static_cast<int>(g * shade));
                b = std::min(255, static_cast<int>(b * shade));
                r = static_cast<int>(r + (255 - r) * mark);
                g = static_cast<int>(g + (255 - g) * mark);
                b = static_cast<int>(b + (255 - b) * mark);
                auto alpha = static_cast<uint32_t>(std::lround(disc * 255));
                // Rows are addressed in 32-bit pixels, so the byte pitch is divided by 4.
                pixels[y * (s->pitch / 4) + x] = (alpha << 24) | (static_cast<uint32_t>(r) << 16) |
                                                 (static_cast<uint32_t>(g) << 8) |
                                                 static_cast<uint32_t>(b);
            }
        }
        if (!stop && ui_.iconFont() != nullptr) {
            // The question mark, from the face in bold.
            SDL_Surface* glyph = TTF_RenderUTF8_Blended(ui_.iconFont(), "?", WHITE);
            if (glyph != nullptr) {
                // The glyph is centred on the 32 by 32 surface; the blit clips whatever overhangs.
                SDL_Rect dst{(32 - glyph->w) / 2, (32 - glyph->h) / 2, glyph->w, glyph->h};
                SDL_BlitSurface(glyph, nullptr, s, &dst);
                SDL_FreeSurface(glyph);
            }
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        return texture;
    }

    DialogUi& ui_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_, height_;
    std::map<std::string, Cached> texts_;
    std::map<dialog::Icon, SDL_Texture*> icons_;
};

// Where a dialog's controls go, in pixels.
struct Layout {
    int width, height;
    std::vector<SDL_Rect> rects;  // one per control of the template
};

// A dialog template's own geometry, from dialog units.
Layout templateLayout(const DialogUi& ui, const Template& tmpl) {
    // The dialog's own size and each control's rectangle use the same unit conversion. With baseX
    // 6, x 100 becomes 150 px.
    Layout layout{mulDiv(tmpl.width, ui.baseX(), 4), mulDiv(tmpl.height, ui.baseY(), 8), {}};
    for (const Control& c : tmpl.controls) {
        layout.rects.push_back({mulDiv(c.x, ui.baseX(), 4), mulDiv(c.y, ui.baseY(), 8),
                                mulDiv(c.width, ui.baseX(), 4), mulDiv(c.height, ui.baseY(), 8)});
    }
    return layout;
}

// A message box: the icon and the text on white, the buttons on a grey strip
// at the foot, laid out from the measured text.
constexpr int BOX_MARGIN = 12;
constexpr int BOX_ICON_TOP = 22;
// The white body: the 32-pixel icon with BOX_ICON_TOP above and below it, 76 px in all.
constexpr int BOX_BODY_HEIGHT = 32 + 2 * BOX_ICON_TOP;

// Control 0 is the text and every later control is a button, and the rectangles are pushed in that
// order so they stay aligned with the controls. With text 150 px wide and two buttons, the width
// is max(12+32+12+150+36, 150+10+24, 200) = 242, and the height is 76 + 23 + 20 = 119.
Layout messageBoxLayout(const DialogUi& ui, const Template& tmpl) {
    const std::string& text = tmpl.controls.front().text;
    int textWidth = 0;
    if (ui.font() != nullptr) {
        int h = 0;
        TTF_SizeUTF8(ui.font(), sjisToUtf8(text).c_str(), &textWidth, &h);
    }
    const int lh = ui.lineHeight();
    const int buttonW = 75, buttonH = 23, gap = 10, margin = BOX_MARGIN;
    const int buttonCount = static_cast<int>(tmpl.controls.size()) - 1;
    Layout layout{std::max({margin + 32 + margin + textWidth + 3 * margin,
                            buttonCount * buttonW + (buttonCount - 1) * gap + 2 * margin, 200}),
                  BOX_BODY_HEIGHT + buttonH + 2 * 10,
                  {}};
    // The text first, then the buttons in a row at the right of the foot.
    layout.rects.push_back({margin + 32 + margin, BOX_ICON_TOP + (32 - lh) / 2, textWidth + margin, lh});
    // Buttons are right-aligned: the row ends one margin from the right edge.
    int x = layout.width - margin - buttonCount * buttonW - (buttonCount - 1) * gap;
    for (int i = 0; i < buttonCount; ++i) {
        layout.rects.push_back({x, BOX_BODY_HEIGHT + 10, buttonW, buttonH});
        x += buttonW + gap;
    }
    return layout;
}

// A dialog on screen: its window, the pixel rectangles of its controls, and
// the template and live state it draws and feeds. Dialog windows are
// stacked; only the top one takes input.
class Dialog;
// Live dialogs in creation order. The constructor adds a dialog and the destructor removes it, and
// redrawAll walks the list.
std::vector<Dialog*> openDialogs;

class Dialog {
public:
    // The template and state are held by reference and must outlive the dialog. window_ is built
    // from the layout's size before rects_ takes its rectangles, following the order of the member
    // declarations.
    Dialog(DialogUi& ui, const Template& tmpl, DialogState& state, Layout layout,
           SDL_Window* owner)
        : tmpl_(tmpl),
          state_(state),
          window_(ui, tmpl.caption, layout.width, layout.height, owner),
          rects_(std::move(layout.rects)) {
        openDialogs.push_back(this);
    }
    virtual ~Dialog() { openDialogs.erase(std::find(openDialogs.begin(), openDialogs.end(), this)); }

    bool ok() const { return window_.ok(); }
    SDL_Window* sdlWindow() const { return window_.window(); }

    // Wraps the story to the inner width of the story box and tells the state how many lines exist
    // and how many fit, which sets the scroll limits. An inner height of 100 with a line height of
    // 15 gives 6 visible lines. Without a story control, only the text is kept.
    void setStory(const std::string& text) {
        story_ = text;
        int index = controlIndex(dialog::ID_STORY);
        if (index < 0) return;
        SDL_Rect inner = storyText(index);
        storyLines_ = wrapText(story_, inner.w,
                               [this](std::string_view s) { return window_.measure(s); });
        int visible = std::max(1, inner.h / window_.ui().lineHeight());
        state_.setStoryLines(static_cast<int>(storyLines_.size()), visible);
    }

    // Repaints the whole window on every call: the face, any background, then each control in
    // template order.
    void draw() {
        if (!ok()) return;
        UiWindow& w = window_;
        w.fill({0, 0, w.width(), w.height()}, FACE);
        drawBackground();
        for (std::size_t i = 0; i < tmpl_.controls.size(); ++i) drawControl(static_cast<int>(i));
        SDL_RenderPresent(w.renderer());
    }

    static void redrawAll() {
        for (Dialog* d : openDialogs) d->draw();
    }

    // Feeds an event to the dialog; returns the command it gives, if any.
    std::optional<int> handle(const SDL_Event& e) {
        const uint32_t id = window_.id();
        switch (e.type) {
            case SDL_WINDOWEVENT:
                // An expose of another dialog's window repaints every open dialog, so an owner
                // uncovered behind a message box is restored.
                if (e.window.windowID != id) {
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) redrawAll();
                    return std::nullopt;
                }
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return state_.close();
                return std::nullopt;
            case SDL_KEYDOWN:
                // Key events with window ID 0, which carry no focused window, still reach the
                // dialog.
                if (e.key.windowID != id && e.key.windowID != 0) return std::nullopt;
                return keyDown(e.key);
            case SDL_KEYUP:
                if (e.key.windowID != id && e.key.windowID != 0) return std::nullopt;
                // Space acts on its release as well as its press, so the state can mirror a button
                // being held and let go.
                if (e.key.keysym.sym == SDLK_SPACE) return state_.key(dialog::Key::SpaceUp);
                return std::nullopt;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
                return mouseDown(e.button.x, e.button.y);
            case SDL_MOUSEBUTTONUP:
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
                // Any left release in this window ends a thumb drag, wherever it happens.
                dragging_ = false;
                return state_.mouseUp(hit(e.button.x, e.button.y));
            case SDL_MOUSEMOTION:
                if (e.motion.windowID == id && dragging_) dragThumb(e.motion.y);
                return std::nullopt;
            case SDL_MOUSEWHEEL:
                if (e.wheel.windowID == id) state_.scrollBy(-e.wheel.y * WHEEL_LINES);
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }

protected:
    UiWindow& window() { return window_; }
    virtual void drawBackground() {}

    // Position of the first control with this id in the template, or -1 when there is none.
    int controlIndex(int id) const {
        for (std::size_t i = 0; i < tmpl_.controls.size(); ++i) {
            if (tmpl_.controls[i].id == id) return static_cast<int>(i);
        }
        return -1;
    }

private:
    // The text area inside the frame: 3 px in from the left and 2 px from top and bottom. Its
    // width leaves room for the frame, the scroll bar and a 2 px gap.
    SDL_Rect storyText(int index) const {
        SDL_Rect r = rects_[static_cast<std::size_t>(index)];
        return {r.x + 3, r.y + 2, r.w - 3 - 1 - SCROLLBAR_WIDTH - 2, r.h - 4};
    }
    // The bar sits inside the frame on the right side, one pixel in from the frame's top, right
    // and bottom edges.
    SDL_Rect scrollBar(int index) const {
        SDL_Rect r = rects_[static_cast<std::size_t>(index)];
        return {r.x + r.w - 1 - SCROLLBAR_WIDTH, r.y + 1, SCROLLBAR_WIDTH, r.h - 2};
    }
    // With a bar 200 px tall the track is 166 px. For 30 lines with 10 visible, the thumb is
    // 166*10/30 = 55 px, the range is 20, and scrollTop 10 places it at 111*10/20 = 55 px down the
    // track. The thumb is never shorter than 8 px.
    SDL_Rect thumb(int index) const {
        SDL_Rect bar = scrollBar(index);
        int track = bar.h - 2 * SCROLLBAR_WIDTH;
        int total = std::max(state_.storyLines(), 1);
        int visible = std::min(state_.storyVisible(), total);
        int size = std::max(8, track * visible / total);
        int range = std::max(1, total - visible);
        int pos = (track - size) * state_.scrollTop() / range;
        return {bar.x + 1, bar.y + SCROLLBAR_WIDTH + pos, bar.w - 2, size};
    }

    // The first rectangle containing the point wins. Labels and etched lines are never hit, and -1
    // means no control was hit.
    int hit(int x, int y) const {
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            const SDL_Rect& r = rects_[i];
            ControlKind kind = tmpl_.controls[i].kind;
            if (kind == ControlKind::Label || kind == ControlKind::EtchedLine) continue;
            int right = r.x + r.w;
            if (kind == ControlKind::Radio) {
                // The text may run past the template's width; so does the click.
                right = std::max(right, r.x + 17 + window_.measure(tmpl_.controls[i].text));
            }
            if (x >= r.x && x < right && y >= r.y && y < r.y + r.h) return static_cast<int>(i);
        }
        return -1;
    }

    // Auto-repeat is ignored for Space, Enter, Escape and letters, so a held key acts once;
    // arrows, paging keys and Tab do repeat.
    std::optional<int> keyDown(const SDL_KeyboardEvent& k) {
        using dialog::Key;
        const bool shift = (k.keysym.mod & KMOD_SHIFT) != 0;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        switch (k.keysym.sym) {
            case SDLK_TAB: return state_.key(Key::Tab, shift);
            case SDLK_LEFT: return state_.key(Key::Left);
            case SDLK_RIGHT: return state_.key(Key::Right);
            case SDLK_UP: return state_.key(Key::Up);
            case SDLK_DOWN: return state_.key(Key::Down);
            case SDLK_PAGEUP: return state_.key(Key::PageUp);
            case SDLK_PAGEDOWN: return state_.key(Key::PageDown);
            case SDLK_HOME: return state_.key(Key::Home);
            case SDLK_END: return state_.key(Key::End);
            case SDLK_SPACE: return k.repeat ? std::nullopt : state_.key(Key::SpaceDown);
            case SDLK_RETURN:
            case SDLK_KP_ENTER: return k.repeat ? std::nullopt : state_.key(Key::Enter);
            case SDLK_ESCAPE: return k.repeat ? std::nullopt : state_.key(Key::Escape);
            case SDLK_F4:
                // Alt+F4 closes the window where no window manager does it.
                if (alt) return state_.close();
                return std::nullopt;
            default:
                if (k.keysym.sym >= SDLK_a && k.keysym.sym <= SDLK_z && !k.repeat) {
                    // A letter goes to the state in upper case with the Alt flag, so 'r' is passed
                    // as 'R'.
                    return state_.letter(static_cast<char>(k.keysym.sym - SDLK_a + 'A'), alt);
                }
                return std::nullopt;
        }
    }

    // A click on the story is handled here for its scroll bar. The state still hears of the click,
    // so it can move focus, but the command it returns is dropped.
    std::optional<int> mouseDown(int x, int y) {
        int index = hit(x, y);
        if (index >= 0 && tmpl_.controls[static_cast<std::size_t>(index)].kind == ControlKind::Story) {
            state_.mouseDown(index);
            SDL_Rect bar = scrollBar(index);
            if (x >= bar.x) {
                if (y < bar.y + SCROLLBAR_WIDTH) {
                    state_.scrollBy(-1);
                } else if (y >= bar.y + bar.h - SCROLLBAR_WIDTH) {
                    state_.scrollBy(1);
                } else {
                    SDL_Rect t = thumb(index);
                    if (y < t.y) {
                        // Paging moves by one line fewer than a page, and by at least one line.
                        state_.scrollBy(-std::max(1, state_.storyVisible() - 1));
                    } else if (y >= t.y + t.h) {
                        state_.scrollBy(std::max(1, state_.storyVisible() - 1));
                    } else {
                        // The grab point within the thumb is kept, so the thumb does not jump
                        // under the pointer while dragged.
                        dragging_ = true;
                        dragOffset_ = y - t.y;
                    }
                }
            }
            return std::nullopt;
        }
        return state_.mouseDown(index);
    }

    // Converts the thumb's pixel position back to a line, rounding to nearest. With 111 px of free
    // track, a range of 20 and a position of 55, it gives (1100 + 55) / 111 = 10.
    void dragThumb(int y) {
        int index = controlIndex(dialog::ID_STORY);
        SDL_Rect bar = scrollBar(index);
        SDL_Rect t = thumb(index);
        int track = bar.h - 2 * SCROLLBAR_WIDTH - t.h;
        // When the thumb fills the whole track there is nothing to drag.
        if (track <= 0) return;
        int range = std::max(0, state_.storyLines() - state_.storyVisible());
        int pos = y - dragOffset_ - (bar.y + SCROLLBAR_WIDTH);
        state_.scrollTo((pos * range + track / 2) / track);
    }

    void drawControl(int index) {
        UiWindow& w = window_;
        const Control& c = tmpl_.controls[static_cast<std::size_t>(index)];
        const SDL_Rect r = rects_[static_cast<std::size_t>(index)];
        const bool focused = state_.focus() == index;
        const int lh = w.ui().lineHeight();
        switch (c.kind) {
            case ControlKind::DefaultButton:
            case ControlKind::Button: {
                const bool pressed = state_.pressed() == index;
                const bool isDefault = state_.defaultButton() == index;
                w.fill(r, pressed ? PRESSED_FACE : BUTTON_FACE);
                // Border priority: a pressed button shows the pressed border, otherwise the
                // default button shows the accent, otherwise the plain border.
                w.frame(r, pressed ? PRESSED_BORDER : isDefault ? ACCENT : BUTTON_BORDER);
                if (isDefault && !pressed) {
                    w.frame({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, ACCENT);
                }
                int underline = -1;
                // stripMnemonic gives the label without its marker and the byte index of the
                // letter to underline.
                std::string label = dialog::stripMnemonic(c.text, &underline);
                int tw = w.measure(label);
                w.text(r.x + (r.w - tw) / 2, r.y + (r.h - lh) / 2, label, TEXT, underline);
                if (focused) w.focusFrame({r.x + 3, r.y + 3, r.w - 6, r.h - 6});
                break;
            }
            case ControlKind::Label: {
                // A one-line label is drawn whole even where its text is wider
                // than its box; taller labels wrap within their width.
                std::vector<std::string> lines;
                if (r.h < 2 * lh) {
                    lines.push_back(c.text);
                } else {
                    lines = wrapText(c.text, r.w, [&w](std::string_view s) { return w.measure(s); });
                }
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    // Drawing stops once a wrapped label's lines pass the bottom of its box. A
                    // one-line label ignores this limit.
                    if (static_cast<int>(i) * lh >= r.h && r.h >= 2 * lh) break;
                    w.text(r.x, r.y + static_cast<int>(i) * lh, lines[i], TEXT);
                }
                break;
            }
            case ControlKind::EtchedLine:
                // An etched line is a grey pixel row with a white row under it.
                w.line(r.x, r.y, r.x + r.w - 1, r.y, SHADOW);
                w.line(r.x, r.y + 1, r.x + r.w - 1, r.y + 1, WHITE);
                break;
            case ControlKind::Radio: {
                const int size = 13;
                const int top = r.y + (r.h - size) / 2;
                // The 13-pixel circle is centred vertically in the control's rectangle.
                drawRadio(r.x, top, state_.checked(index), state_.pressed() == index);
                int tw = w.measure(c.text);
                int ty = r.y + (r.h - lh) / 2;
                w.text(r.x + 17, ty, c.text, TEXT);
                // The focus frame surrounds the text only, not the circle.
                if (focused) w.focusFrame({r.x + 15, ty - 1, tw + 4, lh + 2});
                break;
            }
            case ControlKind::Story:
                drawStory(index, focused);
                break;
        }
    }

    // Three filled discs stacked in order: the border, the face, and, when checked, the dot.
    void drawRadio(int x, int y, bool checked, bool pressed) {
        UiWindow& w = window_;
        // A 13-pixel circle, drawn as spans.
        auto disc = [&](double radius, SDL_Color colour) {
            w.color(colour);
            const double c = 6.0;
            for (int row = 0; row < 13; ++row) {
                double dy = row - c;
                if (std::fabs(dy) > radius) continue;
                double half = std::sqrt(radius * radius - dy * dy);
                // Widening each span by a quarter pixel on both sides fills the rim pixels a
                // strict test would miss.
                int from = static_cast<int>(std::ceil(c - half - 0.25));
                int to = static_cast<int>(std::floor(c + half + 0.25));
                SDL_RenderDrawLine(w.renderer(), x + from, y + row, x + to, y + row);
            }
        };
        disc(6.4, pressed ? PRESSED_BORDER : SDL_Color{51, 51, 51, 255});
        disc(5.4, pressed ? PRESSED_FACE : WHITE);
        if (checked) disc(3.0, SDL_Color{33, 33, 33, 255});
    }

    void drawStory(int index, bool focused) {
        UiWindow& w = window_;
        const SDL_Rect r = rects_[static_cast<std::size_t>(index)];
        w.fill(r, WHITE);
        w.frame(r, focused ? ACCENT : EDGE);
        const SDL_Rect inner = storyText(index);
        const int lh = w.ui().lineHeight();
        // Clipping to the text area cuts the partly visible last line instead of letting it cover
        // the frame.
        SDL_RenderSetClipRect(w.renderer(), &inner);
        // One line more than fits is drawn, so a partial line shows at the bottom.
        for (int i = 0; i < state_.storyVisible() + 1; ++i) {
            int line = state_.scrollTop() + i;
            if (line >= static_cast<int>(storyLines_.size())) break;
            w.text(inner.x, inner.y + i * lh, storyLines_[static_cast<std::size_t>(line)], TEXT);
        }
        SDL_RenderSetClipRect(w.renderer(), nullptr);
        // The vertical scroll bar: two arrow buttons, the track and the thumb.
        const SDL_Rect bar = scrollBar(index);
        w.fill(bar, TRACK);
        SDL_Rect up{bar.x, bar.y, bar.w, SCROLLBAR_WIDTH};
        SDL_Rect down{bar.x, bar.y + bar.h - SCROLLBAR_WIDTH, bar.w, SCROLLBAR_WIDTH};
        for (int dir = 0; dir < 2; ++dir) {
            const SDL_Rect& b = dir == 0 ? up : down;
            const int cx = b.x + b.w / 2, cy = b.y + b.h / 2;
            for (int k = 0; k < 4; ++k) {
                // Each arrow is four rows widening from 1 to 7 pixels. The up arrow's tip is at cy
                // - 2, and the down arrow's tip is at cy - 2 as well, reached by counting rows
                // upward from cy + 1.
                int row = dir == 0 ? cy - 2 + k : cy + 1 - k;
                w.line(cx - k, row, cx + k, row, ARROW);
            }
        }
        // The thumb appears only when there are more lines than fit.
        if (state_.storyLines() > state_.storyVisible()) w.fill(thumb(index), THUMB);
    }

    const Template& tmpl_;
    DialogState& state_;
    UiWindow window_;
    std::vector<SDL_Rect> rects_;
    std::string story_;
    std::vector<std::string> storyLines_;
    bool dragging_ = false;
    int dragOffset_ = 0;
};

// A message box: the icon on white above the foot with the buttons.
class MessageBoxDialog : public Dialog {
public:
    // The layout comes from the measured text, which needs the font of `ui` already open.
    MessageBoxDialog(DialogUi& ui, const Template& tmpl, DialogState& state, dialog::Icon icon,
                     SDL_Window* owner)
        : Dialog(ui, tmpl, state, messageBoxLayout(ui, tmpl), owner), icon_(icon) {}

protected:
    void drawBackground() override {
        UiWindow& w = window();
        // The white body covers the top BOX_BODY_HEIGHT pixels; the grey face below it holds the
        // buttons.
        w.fill({0, 0, w.width(), BOX_BODY_HEIGHT}, WHITE);
        w.icon(icon_, BOX_MARGIN + 6, BOX_ICON_TOP);
    }

private:
    dialog::Icon icon_;
};

// The same measure as UiWindow::measure, for use where no window exists.
int measureWith(const DialogUi& ui, std::string_view sjis) {
    if (ui.font() == nullptr || sjis.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(ui.font(), sjisToUtf8(sjis).c_str(), &w, &h);
    return w;
}

// The texts of one dialog, as drawControl() draws them.
void measureTemplate(const DialogUi& ui, const Template& tmpl, const Layout& layout,
                     std::vector<TextExtent>& out) {
    const int lh = ui.lineHeight();
    const auto measure = [&ui](std::string_view s) { return measureWith(ui, s); };
    for (std::size_t i = 0; i < tmpl.controls.size(); ++i) {
        const Control& c = tmpl.controls[i];
        const SDL_Rect r = layout.rects[i];
        TextExtent e{sjisToUtf8(tmpl.caption), "", 0, lh, r.w, r.h,
                     r.x >= 0 && r.y >= 0 && r.x + r.w <= layout.width && r.y + r.h <= layout.height};
        switch (c.kind) {
            case ControlKind::DefaultButton:
            case ControlKind::Button: {
                const std::string label = dialog::stripMnemonic(c.text, nullptr);
                e.text = sjisToUtf8(label);
                e.width = measure(label);
                // Inside the focus frame, 3 pixels in from each side.
                e.roomWidth = r.w - 8;
                e.roomHeight = r.h - 6;
                break;
            }
            case ControlKind::Label: {
                e.text = sjisToUtf8(c.text);
                std::vector<std::string> lines;
                if (r.h < 2 * lh) {
                    lines.push_back(c.text);
                } else {
                    lines = wrapText(c.text, r.w, measure);
                }
                for (const std::string& line : lines) e.width = std::max(e.width, measure(line));
                e.height = static_cast<int>(lines.size()) * lh;
                break;
            }
            case ControlKind::Radio:
                e.text = sjisToUtf8(c.text);
                // The circle and the gap take 17 pixels, the focus frame 2 more.
                e.width = 17 + measure(c.text) + 2;
                break;
            case ControlKind::Story: {
                const std::string story = dialog::storyText(ui.language());
                // The full story is wrapped and measured, but only its start is kept as the
                // entry's text.
                e.text = sjisToUtf8(story).substr(0, 40);
                const int inner = r.w - 3 - 1 - SCROLLBAR_WIDTH - 2;
                for (const std::string& line : wrapText(story, inner, measure)) {
                    e.width = std::max(e.width, measure(line));
                }
                e.roomWidth = inner;
                break;
            }
            case ControlKind::EtchedLine:
                continue;
        }
        out.push_back(std::move(e));
    }
}

}  // namespace

// Drives a fresh flow through every screen without opening windows: the intro, then Cancel, then
// the refusal's boxes with Yes to each question and OK to each answer, and finally the course
// dialog.
std::vector<TextExtent> measureDialogTexts(const DialogUi& ui) {
    std::vector<TextExtent> out;
    dialog::DialogFlow flow(ui.language());
    using Stage = dialog::DialogFlow::Stage;
    measureTemplate(ui, flow.layout(), templateLayout(ui, flow.layout()), out);
    // The refusal's boxes, each after a Yes to the one before.
    flow.command(dialog::CMD_CANCEL);
    while (flow.stage() == Stage::Question || flow.stage() == Stage::Answer) {
        measureTemplate(ui, flow.layout(), messageBoxLayout(ui, flow.layout()), out);
        flow.command(flow.stage() == Stage::Answer ? dialog::CMD_OK : dialog::CMD_YES);
    }
    const Template& course = dialog::courseTemplate(ui.language());
    measureTemplate(ui, course, templateLayout(ui, course), out);
    return out;
}

DialogUi::~DialogUi() {
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (iconFont_ != nullptr) TTF_CloseFont(iconFont_);
}

// Scale is at least 1. The text engine is started once and left running for later calls.
bool DialogUi::init(int scale, Language language, std::string& error) {
    scale_ = std::max(1, scale);
    language_ = language;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = std::string("cannot start the font engine: ") + TTF_GetError();
        return false;
    }
    std::string path;
    // 9 points at 96 dots per inch: a 12-pixel em. English is drawn in a
    // Latin face at the size of the usual desktop's dialogs, where there is
    // one; the Japanese face has Latin letters too.
    int size = 12;
    // English uses the Latin face when its file is found. Any other case, or a missing Latin face,
    // falls back to the Japanese face at 12, and fails only when that face is missing too.
    if (language == Language::English && findFontFile(ENGLISH_FACE, "en", path)) {
        size = ENGLISH_SIZE;
    } else if (!findFontFile("IPAPGothic", "ja", path)) {
        error = "no Japanese font found (install fonts-ipafont-gothic)";
        return false;
    }
    font_ = TTF_OpenFont(path.c_str(), size);
    if (font_ == nullptr) {
        error = "cannot open the font " + path + ": " + TTF_GetError();
        return false;
    }
    // The 24-point bold face draws the question mark of the icon. If it fails to open, the icon is
    // drawn without its mark.
    iconFont_ = TTF_OpenFont(path.c_str(), 24);
    if (iconFont_ != nullptr) TTF_SetFontStyle(iconFont_, TTF_STYLE_BOLD);
    // Dialog base units as Windows takes them from the dialog font: the
    // average width of the 52 Latin letters, rounded, and the cell height.
    int w = 0, h = 0;
    TTF_SizeUTF8(font_, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
    // w covers the 52 letters, so w/26 is twice their average width, and (w/26 + 1)/2 rounds that
    // average. A width of 312 gives 12, then 6.
    baseX_ = std::max(1, (w / 26 + 1) / 2);
    baseY_ = std::max(1, TTF_FontHeight(font_));
    lineHeight_ = std::max(1, TTF_FontLineSkip(font_));
    return true;
}

// Returns the flow's result, DIALOG_QUIT on a quit event or signal, or DIALOG_FAILED when a
// template window cannot be shown.
int runDialogs(DialogUi& ui) {
    using Stage = dialog::DialogFlow::Stage;
    dialog::DialogFlow flow(ui.language());
    // The window of the flow's stage takes the input: the intro, a message
    // box owned by the intro, or the course dialog.
    const auto templateDialog = [&] {
        return std::make_unique<Dialog>(ui, flow.layout(), flow.state(),
                                        templateLayout(ui, flow.layout()), nullptr);
    };
    std::unique_ptr<Dialog> intro = templateDialog(), box, course;
    if (!intro->ok()) return DIALOG_FAILED;
    intro->setStory(dialog::storyText(ui.language()));
    Dialog* top = intro.get();
    top->draw();
    SDL_Event e;
    for (;;) {
        // A signal is looked at between events and at least every 100 ms.
        if (quitSignalReceived()) return DIALOG_QUIT;
        // A timeout returns 0 and loops back to check for a signal.
        if (SDL_WaitEventTimeout(&e, 100) == 0) continue;
        if (e.type == SDL_QUIT) return DIALOG_QUIT;
        const std::optional<int> command = top->handle(e);
        // Only a command that moves the flow on rebuilds the windows; other events just redraw the
        // top dialog.
        if (command && flow.command(*command)) {
            // The flow moved on: close what it left, open what it shows.
            if (box) {
                box.reset();
                // The owner takes the keyboard back once the box is gone.
                SDL_RaiseWindow(intro->sdlWindow());
                SDL_SetWindowInputFocus(intro->sdlWindow());
            }
            // The loop keeps going while the flow shows a question or an answer, stopping at the
            // first box that opens.
            while (flow.stage() == Stage::Question || flow.stage() == Stage::Answer) {
                box = std::make_unique<MessageBoxDialog>(ui, flow.layout(), flow.state(),
                                                         flow.icon(), intro->sdlWindow());
                if (box->ok()) break;
                // A box that cannot be shown is taken as answered with its
                // default button.
                box.reset();
                flow.command(flow.stage() == Stage::Answer ? dialog::CMD_OK : dialog::CMD_YES);
            }
            // The course dialog replaces the intro, and the intro is destroyed first.
            if (flow.stage() == Stage::Course) {
                intro.reset();
                course = templateDialog();
                if (!course->ok()) return DIALOG_FAILED;
            }
            if (flow.done()) return flow.result();
            // Input goes to the course dialog if there is one, else to the message box, else to
            // the intro.
            top = course ? course.get() : box ? box.get() : intro.get();
            // Every window is repainted after a change, so an owner left behind a closed box is
            // restored.
            Dialog::redrawAll();
        }
        top->draw();
    }
}

}  // namespace velno
