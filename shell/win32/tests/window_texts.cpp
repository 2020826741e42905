// SPDX-License-Identifier: MIT
// velno-wintext.exe, a helper of the Wine smoke test (not shipped): prints the
// system's ANSI code page ("codepage N"), then the texts of the visible
// top-level windows of the session and of their controls, as the system holds
// them in UTF-16, written out in UTF-8. Each window is one line,
// "window CLASS|TEXT", followed by one line per control,
// "  control ID CLASS|TEXT"; a CR in a text is written as \r and an LF as \n.
// The test compares them with the texts the game should show, which a
// screenshot alone could not tell from look-alike characters.
#include <windows.h>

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

BOOL CALLBACK onControl(HWND control, LPARAM) {
    output += "  control " + std::to_string(GetDlgCtrlID(control)) + " " + utf8(classOf(control)) +
              "|" + utf8(textOf(control)) + "\n";
    return TRUE;
}

BOOL CALLBACK onWindow(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    output += "window " + utf8(classOf(window)) + "|" + utf8(textOf(window)) + "\n";
    EnumChildWindows(window, onControl, 0);
    return TRUE;
}

}  // namespace

int main() {
    output = "codepage " + std::to_string(GetACP()) + "\n";
    EnumWindows(onWindow, 0);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output.data(), static_cast<DWORD>(output.size()),
              &written, nullptr);
    return 0;
}
