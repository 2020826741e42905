// SPDX-License-Identifier: MIT
// The program's messages: what the command line asks for (the usage, the
// version, a mistake), a replay that cannot be read or that plays
// differently, a replay that cannot be kept, and the timing report. A
// program started from a console or with its output redirected writes them
// there, as the Linux game does; one started from the desktop has no such
// stream, and shows them in a message box.
#include <windows.h>

#include "shell/win32/dialog_texts.h"
#include "shell/win32/shell.h"

namespace {

// The stream the program was given, or null.
HANDLE standardStream(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        GetFileType(handle) == FILE_TYPE_UNKNOWN) {
        return nullptr;
    }
    return handle;
}

// Writes the text to a console as characters, to a file or pipe as UTF-8.
void writeTo(HANDLE stream, const std::string& utf8) {
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring wide = fromUtf8(utf8);
        WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

void tell(const std::string& utf8, bool mistake) {
    HANDLE stream = standardStream(mistake ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (stream != nullptr) {
        writeTo(stream, utf8);
        return;
    }
    std::wstring text = fromUtf8(utf8);
    while (!text.empty() && text.back() == L'\n') {
        text.pop_back();
    }
    MessageBoxW(nullptr, text.c_str(), gameText(velno::texts::Id::IntroCaption).c_str(),
                MB_OK | MB_SETFOREGROUND | (mistake ? MB_ICONERROR : MB_ICONINFORMATION));
}

void writeToStandardError(const std::string& utf8) {
    HANDLE stream = standardStream(STD_ERROR_HANDLE);
    if (stream != nullptr && !utf8.empty()) {
        writeTo(stream, utf8);
    }
}
