// SPDX-License-Identifier: MIT
// The language of the game's texts and pictures, and the resources in it.
// Every resource is there in Japanese (1041); the dialogs, the texts and the
// pictures with words also in English (1033), written at build time from
// po/en.po. The shell asks for each in the language chosen, whatever the
// system's own choice of language would be (FindResourceExW), so that
// --lang shows the one language and nothing of the other.
#include <windows.h>

#include <cstring>
#include <string>

#include "shell/common/texts.h"
#include "shell/win32/shell.h"

velno::Language gameLanguage = velno::Language::Japanese;

namespace {

namespace texts = velno::texts;

// The English texts, by texts::Id, read from the string resources once.
std::string englishTexts[texts::TEXT_COUNT];

// String resource `number` in `language`, or empty. Strings come in blocks
// of 16, each a length and that many UTF-16 units.
std::wstring loadString(HINSTANCE instance, int number, WORD language) {
    HRSRC found = FindResourceExW(instance, RT_STRING, MAKEINTRESOURCEW(number / 16 + 1), language);
    if (found == nullptr) {
        return {};
    }
    const auto* block = static_cast<const WCHAR*>(LockResource(LoadResource(instance, found)));
    const DWORD units = SizeofResource(instance, found) / sizeof(WCHAR);
    if (block == nullptr) {
        return {};
    }
    DWORD at = 0;
    for (int i = 0; i < number % 16; ++i) {
        if (at >= units) return {};
        at += 1 + block[at];
    }
    if (at >= units || at + 1 + block[at] > units) {
        return {};
    }
    return std::wstring(block + at + 1, block[at]);
}

// The catalogue for the shared texts: the English string of the entry with
// this context and message id, else the message id.
const char* englishFromResources(const char* context, const char* msgid) {
    for (int i = 0; i < texts::TEXT_COUNT; ++i) {
        const texts::Entry& entry = texts::entry(static_cast<texts::Id>(i));
        if (std::strcmp(entry.context, context) == 0 && std::strcmp(entry.utf8, msgid) == 0) {
            return englishTexts[i].empty() ? msgid : englishTexts[i].c_str();
        }
    }
    return msgid;
}

const void* findResource(HINSTANCE instance, LPCWSTR type, int number) {
    HRSRC found = FindResourceExW(instance, type, MAKEINTRESOURCEW(number),
                                  resourceLanguageOf(gameLanguage));
    if (found == nullptr) {
        found = FindResourceExW(instance, type, MAKEINTRESOURCEW(number), JAPANESE_RESOURCES);
    }
    return found != nullptr ? LockResource(LoadResource(instance, found)) : nullptr;
}

}  // namespace

void useLanguage(HINSTANCE instance, velno::Language language) {
    gameLanguage = language;
    if (language != velno::Language::English) {
        return;
    }
    for (int i = 0; i < texts::TEXT_COUNT; ++i) {
        // A text that is not plain ASCII is no translation the shell can
        // show: texts::sjis() then keeps the original.
        englishTexts[i] = toUtf8(loadString(instance, ENGLISH_STRING_BASE + i, ENGLISH_RESOURCES));
    }
    texts::setTranslator(englishFromResources);
}

std::wstring gameText(velno::texts::Id id) {
    return fromShiftJis(texts::sjis(id, gameLanguage).c_str());
}

std::wstring withCrLf(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) {
            out += L'\r';
        }
        out += text[i];
    }
    return out;
}

INT_PTR dialogBoxIn(HINSTANCE instance, int number, DLGPROC procedure, LPARAM parameter) {
    const auto* dialog = static_cast<const DLGTEMPLATE*>(findResource(instance, RT_DIALOG, number));
    if (dialog == nullptr) {
        return -1;
    }
    return DialogBoxIndirectParamW(instance, dialog, nullptr, procedure, parameter);
}

HBITMAP loadBitmapIn(HINSTANCE instance, int number) {
    const auto* info = static_cast<const BITMAPINFO*>(findResource(instance, RT_BITMAP, number));
    if (info == nullptr) {
        return nullptr;
    }
    // A packed DIB: the header, the colour table (or the three masks of
    // BI_BITFIELDS after a 40-byte header), then the pixels.
    const BITMAPINFOHEADER& header = info->bmiHeader;
    DWORD colors = header.biClrUsed;
    if (colors == 0 && header.biBitCount <= 8) {
        colors = 1u << header.biBitCount;
    }
    DWORD tableBytes = colors * sizeof(RGBQUAD);
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) {
        tableBytes = 3 * sizeof(DWORD);
    }
    const BYTE* bits = reinterpret_cast<const BYTE*>(info) + header.biSize + tableBytes;
    // A bitmap of the screen's format, as LoadImage makes one.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}
