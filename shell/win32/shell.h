// The Windows shell of velno: the handles it owns and the steps that
// wWinMain strings together. Everything runs on the one thread of the
// message loop. The shell is a Unicode program: every path, file name, window
// and dialog text goes through the system's wide (UTF-16) calls, so that
// neither the folder's name nor the system's ANSI code page matters.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "shell/win32/shell_logic.h"

// Resource numbers of the dialogs and of the intro dialog's story box.
constexpr int DIALOG_INTRO = 129;
constexpr int DIALOG_COURSE = 146;
constexpr int CONTROL_STORY = 1000;
constexpr int CONTROL_COURSE_DIALUP = 1001;
constexpr int CONTROL_COURSE_ISDN = 1002;
constexpr int CONTROL_COURSE_ADSL = 1003;
constexpr int CONTROL_COURSE_HIKARI = 1004;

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

// Main window (window.cpp).
void registerMainClass(HINSTANCE instance);
HWND createMainWindow(HINSTANCE instance, int showState);
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Pictures (pictures.cpp): loaded shared, never freed.
void loadPicture(HINSTANCE instance, int number);
void loadGamePictures(HINSTANCE instance);
void paintMainWindow(HDC paintContext);

// Dialogs (dialogs.cpp).
INT_PTR CALLBACK introDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK courseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Music and effects (audio.cpp).
void startMusic(HWND window);
void loopMusic(HWND window, WPARAM notifyCode);
void stopMusic();
void stopEffects();

// The message loop (main.cpp): runs until the quit message and returns its
// code. It also sends the game timer's messages, each at the moment the
// game's 36 ms gate opens.
int runMessageLoop(HWND window);

// High-score file (hiscore.cpp).
void setUpHiScorePath();
uint32_t readHiScore(int32_t course);
// False when the file could not be written; then a notice says so.
bool saveHiScore(int32_t course);

// The timing report (timing.cpp), asked for with VELNO_TIMING=1.
void startTimingReport();
// After a timer message: notes the tick if the game processed one.
void noteTimerMessage(uint32_t lastTickTimeBefore);
void writeTimingReport();
