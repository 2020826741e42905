// SPDX-License-Identifier: MIT
// The main window: its class, its creation, its messages, and the screen
// through which the runner invalidates and closes it; and the conversions of
// the game's Shift-JIS and the shared code's UTF-8 texts to the UTF-16 of
// the window and dialog calls.
#include <windows.h>
#include <mmsystem.h>

#include "shell/win32/dialog_texts.h"
#include "shell/win32/shell.h"

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
HDC memoryDC = nullptr;
HPEN blackPen = nullptr;
HFONT bannerFont = nullptr;
HFONT messageFont = nullptr;
HFONT hudFont = nullptr;

namespace {

// Face names: ＭＳ ゴシック and ＭＳ Ｐゴシック.
const char* const FACE_GOTHIC = "\x82l\x82r \x83S\x83V\x83" "b\x83N";
const char* const FACE_P_GOTHIC = "\x82l\x82r \x82o\x83S\x83V\x83" "b\x83N";

// Italic, Shift-JIS, TrueType outlines preferred, pitch-and-family 1.
HFONT createGameFont(int height, int weight, bool italic, const char* face) {
    return CreateFontW(height, 0, 0, 0, weight, italic ? TRUE : FALSE, FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       FIXED_PITCH, fromShiftJis(face).c_str());
}

void onCreate(HWND window) {
    bannerFont = createGameFont(28, FW_BOLD, true, FACE_GOTHIC);
    messageFont = createGameFont(14, FW_BOLD, true, FACE_P_GOTHIC);
    hudFont = createGameFont(12, FW_MEDIUM, false, FACE_P_GOTHIC);
    HDC windowContext = GetDC(window);
    memoryDC = CreateCompatibleDC(windowContext);
    ReleaseDC(window, windowContext);
}

void onDestroy() {
    DeleteDC(memoryDC);
    DeleteObject(bannerFont);
    DeleteObject(messageFont);
    DeleteObject(hudFont);
    memoryDC = nullptr;
    bannerFont = messageFont = hudFont = nullptr;
    mainWindow = nullptr;
    PostQuitMessage(0);
}

// The window as the runner sees it. After the window's destruction nothing
// is left to repaint or close.
class WindowScreen final : public velno::GameScreen {
public:
    void invalidate(const Rect& area) override {
        if (mainWindow != nullptr) {
            const RECT rect{area.left, area.top, area.right, area.bottom};
            InvalidateRect(mainWindow, &rect, TRUE);
        }
    }
    void invalidateAll() override {
        if (mainWindow != nullptr) {
            InvalidateRect(mainWindow, nullptr, TRUE);
        }
    }
    void close() override {
        if (mainWindow != nullptr) {
            DestroyWindow(mainWindow);
        }
    }
};

// A conversion between UTF-8 and UTF-16 by the system's call `convert`
// (MultiByteToWideChar or WideCharToMultiByte with their last arguments).
template <typename To, typename From, typename Convert>
To convertText(const From& text, Convert convert) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = convert(text.data(), length, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    To converted(static_cast<std::size_t>(size), typename To::value_type{});
    convert(text.data(), length, converted.data(), size);
    return converted;
}

}  // namespace

// Under Wine the window is an X window too, and another X client can
// destroy that (xdotool windowclose, a desktop's "kill" of the window). Wine
// then only forgets its X window (its x11drv trace says "destroyed from the
// outside"): the window itself stays, visible, active and in the foreground,
// and no message comes, neither WM_CLOSE, WM_DESTROY, WM_ACTIVATE nor
// WM_KILLFOCUS, so the game would play on unseen. The one sign is the window
// property in which Wine's X11 driver keeps the X window's id, removed with
// it. On Windows the property never exists and this is never true.
bool windowDestroyedFromOutside() {
    static bool hadXWindow = false;
    if (mainWindow == nullptr) {
        return false;
    }
    if (GetPropW(mainWindow, L"__wine_x11_whole_window") != nullptr) {
        hadXWindow = true;
        return false;
    }
    return hadXWindow;
}

velno::GameScreen& windowScreen() {
    static WindowScreen screen;
    return screen;
}

std::wstring fromUtf8(const std::string& text) {
    return convertText<std::wstring>(text, [](const char* in, int length, wchar_t* out, int size) {
        return MultiByteToWideChar(CP_UTF8, 0, in, length, out, size);
    });
}

std::string toUtf8(const std::wstring& text) {
    return convertText<std::string>(text, [](const wchar_t* in, int length, char* out, int size) {
        return WideCharToMultiByte(CP_UTF8, 0, in, length, out, size, nullptr, nullptr);
    });
}

std::wstring fromShiftJis(const char* text, int length) {
    const int size = MultiByteToWideChar(SHIFT_JIS_CODE_PAGE, 0, text, length, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(SHIFT_JIS_CODE_PAGE, 0, text, length, wide.data(), size);
    if (length < 0) {
        wide.pop_back();  // the terminator, converted too
    }
    return wide;
}

void registerMainClass(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(107));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = MAIN_CLASS_NAME;
    RegisterClassW(&windowClass);
}

HWND createMainWindow(HINSTANCE instance, int showState) {
    appInstance = instance;
    HWND window = CreateWindowExW(0, MAIN_CLASS_NAME, gameText(velno::texts::Id::IntroCaption).c_str(),
                                  WS_CAPTION | WS_SYSMENU,
                                  CW_USEDEFAULT, CW_USEDEFAULT, MAIN_WINDOW_WIDTH,
                                  MAIN_WINDOW_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    mainWindow = window;
    ShowWindow(window, showState);
    UpdateWindow(window);
    return window;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The paint and the runner's screen need the handle from the first
        // paint on, which comes before CreateWindowExW returns.
        mainWindow = window;
        onCreate(window);
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC paintContext = BeginPaint(window, &paint);
        paintMainWindow(paintContext);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_TIMER:
        timerMessage(true);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        keyPressed(static_cast<int>(wParam));
        // Alt+F4 goes on to the close box's message.
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE:
        endGameFromOutside();
        return 0;
    case MM_MCINOTIFY:
        loopMusic(window, wParam);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

