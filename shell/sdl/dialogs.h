// SPDX-License-Identifier: MIT
// The intro and course dialogs and their message boxes as SDL windows, run
// before the game window exists. Their behaviour is the shared DialogFlow
// (dialog_logic.h); this is their drawing and the event loop.
#pragma once

#include <string>
#include <vector>

#include "render/language.h"

typedef struct _TTF_Font TTF_Font;

namespace velno {

// What all dialogs share: the 9-point gothic face and the pixel scale.
class DialogUi {
public:
    DialogUi() = default;
    ~DialogUi();
    DialogUi(const DialogUi&) = delete;
    DialogUi& operator=(const DialogUi&) = delete;

    // Opens the dialog face for the language: IPA P Gothic (else any
    // Japanese face) for Japanese, DejaVu Sans (else any Latin face, else
    // the Japanese one) for English. Without one the dialogs still work,
    // without text; `error` says why.
    bool init(int scale, Language language, std::string& error);
    Language language() const { return language_; }
    TTF_Font* font() const { return font_; }
    TTF_Font* iconFont() const { return iconFont_; }
    int scale() const { return scale_; }
    // Dialog base units in pixels, from the face as Windows computes them.
    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }
    int lineHeight() const { return lineHeight_; }

private:
    TTF_Font* font_ = nullptr;
    TTF_Font* iconFont_ = nullptr;
    Language language_ = Language::Japanese;
    int scale_ = 1;
    int baseX_ = 6;
    int baseY_ = 12;
    int lineHeight_ = 12;
};

// Results of the dialogs; QUIT when the program was asked to end (a signal
// or the session closing) while a dialog was open.
constexpr int DIALOG_QUIT = -100;
// The dialog's window could not be made (SDL_GetError() says why).
constexpr int DIALOG_FAILED = -101;

// Runs the intro, the refusal's questions and the course dialog: the course
// 0..3, -1 when the intro was refused or the course dialog cancelled, or
// DIALOG_QUIT or DIALOG_FAILED.
int runDialogs(DialogUi& ui);

// Where each text of the dialogs of `ui`'s language goes, as they are laid
// out and drawn: the pixel size the text takes (wrapped where the control
// wraps it) and the room its control gives it, the dialog's own size for a
// caption-less control's box. No window is needed, only the face.
struct TextExtent {
    std::string dialog;   // the dialog's caption, UTF-8
    std::string text;     // UTF-8, without the mnemonic markers
    int width, height;    // the text
    int roomWidth, roomHeight;  // the room for it
    bool insideDialog;    // the control lies inside its dialog
};
std::vector<TextExtent> measureDialogTexts(const DialogUi& ui);

}  // namespace velno
