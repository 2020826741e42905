// SPDX-License-Identifier: MIT
// Background music through the media control interface, and the sound
// effects from the executable's "WAVE" resources. No result is examined: the
// game runs silent without a MIDI file or a sound device.
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "shell/win32/shell.h"

namespace {

// Adapts the calls that return the length written, or the size needed when
// the buffer is too small, to fetchWholePath.
template <typename Call>
std::wstring wholePath(Call call) {
    return fetchWholePath<wchar_t>([&](wchar_t* buffer, std::size_t size) {
        const DWORD result = call(buffer, static_cast<DWORD>(size));
        return result >= size ? size : static_cast<std::size_t>(result);
    });
}

// True when every character of `text` has a form in the system's ANSI code
// page.
bool fitsAnsiCodePage(const std::wstring& text) {
    BOOL defaulted = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr,
                        &defaulted);
    return defaulted == FALSE;
}

// "open" for VELNO.MID of the current folder, by its full path, with the file
// name as the device's alias, so that every other command names it as
// before. Some sequencers (Wine's) open the file through its ANSI name, which
// a folder whose name lies outside the ANSI code page does not have; then
// the path's short form, plain ASCII where the volume keeps short names.
std::wstring openMusicCommand() {
    std::wstring path = wholePath([](wchar_t* buffer, DWORD size) {
        return GetCurrentDirectoryW(size, buffer);
    });
    if (path.empty()) {
        return L"open VELNO.MID";
    }
    if (path.back() != L'\\') {
        path += L'\\';
    }
    path += L"VELNO.MID";
    if (!fitsAnsiCodePage(path)) {
        const std::wstring shortPath = wholePath([&](wchar_t* buffer, DWORD size) {
            return GetShortPathNameW(path.c_str(), buffer, size);
        });
        if (!shortPath.empty()) {
            path = shortPath;
        }
    }
    return L"open \"" + path + L"\" alias VELNO.MID";
}

}  // namespace

void startMusic(HWND window) {
    mciSendStringW(openMusicCommand().c_str(), nullptr, 0, nullptr);
    mciSendStringW(L"play VELNO.MID notify", nullptr, 0, window);
}

void loopMusic(HWND window, WPARAM notifyCode) {
    // Only a play that ran to its end restarts; aborted, superseded or failed
    // plays leave the music stopped.
    if (notifyCode != MCI_NOTIFY_SUCCESSFUL) {
        return;
    }
    mciSendStringW(L"seek VELNO.MID to start", nullptr, 0, nullptr);
    mciSendStringW(L"play VELNO.MID notify", nullptr, 0, window);
}

void stopMusic() {
    mciSendStringW(L"stop VELNO.MID", nullptr, 0, nullptr);
    mciSendStringW(L"close VELNO.MID", nullptr, 0, nullptr);
}

void stopEffects() {
    PlaySoundW(nullptr, nullptr, 0);
}

namespace {

// The effects from the executable's "WAVE" resources, played without waiting;
// the shot sound (noStop) never cuts another short.
class SoundEffects final : public velno::GameEffects {
public:
    void play(int number, bool noStop) override {
        DWORD flags = SND_RESOURCE | SND_ASYNC | SND_NOWAIT;
        if (noStop) {
            flags |= SND_NOSTOP;
        }
        PlaySoundW(MAKEINTRESOURCEW(number), appInstance, flags);
    }
};

}  // namespace

velno::GameEffects& soundEffects() {
    static SoundEffects effects;
    return effects;
}
