// SPDX-License-Identifier: MIT
// velno-wintext.exe, a helper of the Wine smoke test (not shipped): prints the
// system's ANSI code page ("codepage N"), then the texts of the visible
// top-level windows of the session and of their controls, as the system holds
// them in UTF-16, written out in UTF-8. Each window is one line,
// "window CLASS|TEXT", followed by one line per control,
// "  control ID CLASS|TEXT"; a CR in a text is written as \r and an LF as \n.
// The test compares them with the texts the game should show, which a
// screenshot alone could not tell from look-alike characters.
//
// `velno-wintext.exe --fit FACE POINTS` prints instead, for each text of a
// button or static control of those windows, whether it fits its control
// drawn in that face and size in the ANSI character set (the English dialog
// template's font): one line
// "fits|ID|TEXT|W x H in W x H" or "overflow|ID|...", the text's measure
// (wrapped to the control's width for a static) and the room the control
// gives it (a radio button's box and gap taken off).
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    std::string out;
    std::size_t start = 0;
    // Runs between line breaks are converted whole, surrogate pairs and all.
    auto convert = [&](std::size_t end) {
        const int length = static_cast<int>(end - start);
        if (length > 0) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, text.data() + start, length, nullptr,
                                                 0, nullptr, nullptr);
            std::string run(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
            if (size > 0) {
                WideCharToMultiByte(CP_UTF8, 0, text.data() + start, length, run.data(), size,
                                    nullptr, nullptr);
            }
            out += run;
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            convert(i);
            out += text[i] == L'\r' ? "\\r" : "\\n";
            start = i + 1;
        }
    }
    convert(text.size());
    return out;
}

std::wstring textOf(HWND window) {
    // WM_GETTEXT reaches the controls of another process too; a window that
    // does not answer within a second counts as empty.
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length) == 0) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, 1000, &copied) == 0) {
        return {};
    }
    text.resize(copied);
    return text;
}

std::wstring classOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::string output;
HFONT fitFont = nullptr;

// The text without its '&' markers ("&&" is one '&').
std::wstring withoutMnemonics(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

void measure(HWND control) {
    const std::wstring kind = classOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const std::wstring text = textOf(control);
    if (text.empty() || (kind != L"Button" && kind != L"Static")) {
        return;
    }
    RECT box{};
    GetClientRect(control, &box);
    int roomWidth = box.right - box.left;
    const int roomHeight = box.bottom - box.top;
    const LONG buttonType = style & BS_TYPEMASK;
    const bool check = kind == L"Button" &&
                       (buttonType == BS_AUTORADIOBUTTON || buttonType == BS_RADIOBUTTON ||
                        buttonType == BS_AUTOCHECKBOX || buttonType == BS_CHECKBOX);
    if (check) {
        roomWidth -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
    } else if (kind == L"Button") {
        roomWidth -= 2 * GetSystemMetrics(SM_CXEDGE) + 2;
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fitFont);
    const std::wstring shown = withoutMnemonics(text);
    RECT measured{0, 0, kind == L"Static" ? roomWidth : 32767, 0};
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &measured,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (kind == L"Static" ? DT_WORDBREAK : 0));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int width = measured.right - measured.left;
    const int height = measured.bottom - measured.top;
    const bool fits = width <= roomWidth && height <= roomHeight;
    output += std::string(fits ? "fits|" : "overflow|") + std::to_string(GetDlgCtrlID(control)) +
              "|" + utf8(text) + "|" + std::to_string(width) + " x " + std::to_string(height) +
              " in " + std::to_string(roomWidth) + " x " + std::to_string(roomHeight) + "\n";
}

BOOL CALLBACK onControl(HWND control, LPARAM) {
    if (fitFont != nullptr) {
        measure(control);
        return TRUE;
    }
    output += "  control " + std::to_string(GetDlgCtrlID(control)) + " " + utf8(classOf(control)) +
              "|" + utf8(textOf(control)) + "\n";
    return TRUE;
}

BOOL CALLBACK onWindow(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    if (fitFont == nullptr) output += "window " + utf8(classOf(window)) + "|" + utf8(textOf(window)) + "\n";
    EnumChildWindows(window, onControl, 0);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--fit") {
        wchar_t face[LF_FACESIZE] = {};
        MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, face, LF_FACESIZE);
        HDC dc = GetDC(nullptr);
        const int height = -MulDiv(std::atoi(argv[3]), GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(nullptr, dc);
        fitFont = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, face);
    }
    output = "codepage " + std::to_string(GetACP()) + "\n";
    EnumWindows(onWindow, 0);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output.data(), static_cast<DWORD>(output.size()),
              &written, nullptr);
    return 0;
}
