// SPDX-License-Identifier: MIT
// The Windows shell of velno: the handles it owns and the steps that
// wWinMain strings together. Everything runs on the one thread of the
// message loop. The game itself (its input source, start-up order, stepping,
// recording and what its end saves) is the shared runner's
// (shell/common/runner.h); this shell gives it the window, the clock, the
// keys and sticks, the sound and the files.
//
// The shell is a Unicode program: every path, file name, window and dialog
// text goes through the system's wide (UTF-16) calls, so that neither the
// folder's name nor the system's ANSI code page matters.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "shell/common/runner.h"
#include "shell/common/texts.h"
#include "shell/win32/shell_logic.h"

// Resource numbers of the dialogs and of the intro dialog's story box.
constexpr int DIALOG_INTRO = 129;
constexpr int DIALOG_COURSE = 146;
constexpr int CONTROL_STORY = 1000;

// The main window's class name and outer size.
constexpr const wchar_t* MAIN_CLASS_NAME = L"VELNO";
constexpr int MAIN_WINDOW_WIDTH = 620;
constexpr int MAIN_WINDOW_HEIGHT = 440;

// The module instance, stored when the main window is created.
extern HINSTANCE appInstance;
// The main window while it exists, else null.
extern HWND mainWindow;

// Drawing resources. The window owns the memory context and the fonts, from
// its creation to its destruction; WinMain takes the pen and the pictures.
extern HDC memoryDC;
extern HPEN blackPen;
extern HFONT bannerFont;
extern HFONT messageFont;
extern HFONT hudFont;

// The game's texts are Shift-JIS (code page 932) byte strings; this is one
// in UTF-16, `length` bytes of it (-1: up to its terminator). Empty if the
// system cannot convert it.
std::wstring fromShiftJis(const char* text, int length = -1);
constexpr UINT SHIFT_JIS_CODE_PAGE = 932;
// UTF-8 to and from UTF-16, as the shared code and the wide calls take text.
std::wstring fromUtf8(const std::string& text);
std::string toUtf8(const std::wstring& text);

// The language of the texts and pictures (language.cpp), Japanese until
// useLanguage() says otherwise, which it does before any window or dialog.
extern velno::Language gameLanguage;
// Takes the language; for English, hands the shared texts the English
// string resources as their catalogue.
void useLanguage(HINSTANCE instance, velno::Language language);
// A text of the shared table in the game's language, in UTF-16.
std::wstring gameText(velno::texts::Id id);
// The text with each bare LF made CR LF, as a multiline edit control breaks.
std::wstring withCrLf(const std::wstring& text);
// The modal dialog `number` in the game's language (Japanese where it has
// none), as DialogBoxParamW runs it; -1 when there is no such dialog.
INT_PTR dialogBoxIn(HINSTANCE instance, int number, DLGPROC procedure, LPARAM parameter);
// Bitmap `number` in the game's language (Japanese where it has none), in
// the screen's format; null when there is none.
HBITMAP loadBitmapIn(HINSTANCE instance, int number);

// Main window (window.cpp). The game's window as the runner sees it: the
// invalidations go to InvalidateRect, its end destroys the window.
void registerMainClass(HINSTANCE instance);
HWND createMainWindow(HINSTANCE instance, int showState);
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
velno::GameScreen& windowScreen();
// True once the window's X window is gone under Wine, destroyed by another X
// client while the window itself stays (see window.cpp).
bool windowDestroyedFromOutside();

// Pictures (pictures.cpp): loaded shared, never freed.
void loadPicture(HINSTANCE instance, int number);
void loadGamePictures(HINSTANCE instance);
void paintMainWindow(HDC paintContext);

// Dialogs (dialogs.cpp): the intro, its refusal and the course dialog. The
// course 0 to 3, or -1 when the story was refused or the course cancelled.
int runDialogs(HINSTANCE instance);

// Music and effects (audio.cpp).
void startMusic(HWND window);
void loopMusic(HWND window, WPARAM notifyCode);
void stopMusic();
void stopEffects();
velno::GameEffects& soundEffects();

// What the player holds now: the keyboard state and the two joysticks
// (input.cpp).
velno::HeldInput readHeldInput();

// The game's timer and keys (main.cpp). A timer message steps the game; one
// from the system timer (SetTimer, which keeps the game going while a modal
// loop runs) moves the loop's own schedule only when it made a tick.
void timerMessage(bool fromSystemTimer);
// A key pressed in the game's window: ends a built-in player's game (any
// key but the game's and Alt) or a replay (Escape), as the close box does.
void keyPressed(int virtualKey);
// The close box, Alt+F4, the desktop, the window destroyed from outside:
// the game ends here.
void endGameFromOutside();

// High-score file and replays (files.cpp), beside the executable.
void setUpHiScorePath();
uint32_t readHiScore(const char* key);
// False when the file could not be written; then a notice says so.
bool saveHiScore(const char* key, uint32_t hiScore);
// Keeps the player's game as the course's latest (and best) replay in the
// folder "replays" beside the high-score file; a notice when it cannot.
void keepReplay(const Replay& recording);

// Messages of the command line and of the game's end (messages.cpp): on the
// standard stream the program was given (a console, a file, a pipe), else in
// a message box. `mistake` picks standard error and the error icon.
void tell(const std::string& utf8, bool mistake);
// To standard error only, where there is one (the timing report).
void writeToStandardError(const std::string& utf8);
