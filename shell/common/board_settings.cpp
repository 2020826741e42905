// SPDX-License-Identifier: MIT
#include "shell/common/board_settings.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "shell/common/ini.h"

namespace velno {
namespace {

// All three keys live in this section of the INI file.
constexpr const char* SECTION = "BOARD";
constexpr std::size_t NAME_MOST_CHARACTERS = 16;

// The code points of a UTF-8 text, or nothing when it is not UTF-8.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text) {
    // The text is walked one lead byte at a time: the lead byte fixes how many continuation bytes
    // follow and supplies the top bits of the code point.
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int more = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            more = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // All continuation bytes must lie inside the text; a lead byte that says 3 more bytes
        // follow at index i needs i+3 to exist.
        if (i + static_cast<std::size_t>(more) >= text.size()) return std::nullopt;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr char32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
        // This rejects overlong forms, values above U+10FFFF, and surrogates. For example, C0 80
        // decodes to 0, which is below the 0x80 a two-byte form needs.
        if (cp < LEAST[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

// These are the spaces a name may not start or end with: ASCII space, ideographic space and
// no-break space.
bool isSpace(char32_t cp) { return cp == U' ' || cp == U'\u3000' || cp == U'\u00A0'; }

}  // namespace

BoardSettings readBoardSettings(std::string_view iniText) {
    BoardSettings settings;
    settings.url = ini::findValue(iniText, SECTION, "URL").value_or("");
    settings.name = ini::findValue(iniText, SECTION, "NAME").value_or("");
    settings.token = ini::findValue(iniText, SECTION, "TOKEN").value_or("");
    return settings;
}

std::string writeBoardSettings(std::string_view iniText, const BoardSettings& settings) {
    std::string text(iniText);
    // An empty field leaves the file's key untouched, so an empty setting never erases one already
    // written.
    if (!settings.url.empty()) text = ini::writeProfileString(text, SECTION, "URL", settings.url);
    if (!settings.name.empty()) text = ini::writeProfileString(text, SECTION, "NAME", settings.name);
    if (!settings.token.empty()) {
        text = ini::writeProfileString(text, SECTION, "TOKEN", settings.token);
    }
    return text;
}

bool isBoardUrl(std::string_view url, std::string& reason) {
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = url[i];
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if (lower != prefix[i]) return false;
        }
        return true;
    };
    std::size_t rest = 0;
    if (startsWith("http://")) {
        rest = 7;
    } else if (startsWith("https://")) {
        rest = 8;
    } else {
        reason = "a board's address begins with http:// or https://";
        return false;
    }
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) {
            reason = "a board's address has no spaces, control or non-ASCII characters";
            return false;
        }
        if (c == '?' || c == '#') {
            reason = "a board's address has no query (?) or fragment (#)";
            return false;
        }
    }
    const std::string_view host = url.substr(rest, url.find('/', rest) - rest);
    if (host.empty() || host.front() == ':' || host.find('@') != std::string_view::npos) {
        reason = "a board's address names its host, e.g. https://board.example";
        return false;
    }
    return true;
}

bool isBoardName(std::string_view name, std::string& reason) {
    const auto codePoints = decodeUtf8(name);
    if (!codePoints) {
        reason = "a name is UTF-8 text";
        return false;
    }
    // The limit counts code points, not bytes, so 16 three-byte characters (48 bytes) are allowed.
    if (codePoints->empty() || codePoints->size() > NAME_MOST_CHARACTERS) {
        reason = "a name has 1 to 16 characters";
        return false;
    }
    for (const char32_t cp : *codePoints) {
        // This rejects C0 controls, DEL and the C1 range.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            reason = "a name has no control characters";
            return false;
        }
    }
    if (isSpace(codePoints->front()) || isSpace(codePoints->back())) {
        reason = "a name has no space at either end";
        return false;
    }
    return true;
}

bool isBoardToken(std::string_view token) {
    // A token needs 16 to 128 characters from this set; the 43 that makeBoardToken produces always
    // pass.
    if (token.size() < 16 || token.size() > 128) return false;
    return std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == '~';
    });
}

std::string defaultBoardName(std::string_view loginName) {
    std::string name;
    std::size_t characters = 0;
    // Each character is its lead byte plus the continuation bytes after it, so the cut falls
    // between characters, after at most 16 of them.
    for (std::size_t i = 0; i < loginName.size() && characters < NAME_MOST_CHARACTERS;) {
        std::size_t length = 1;
        while (i + length < loginName.size() &&
               (static_cast<unsigned char>(loginName[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        name.append(loginName.substr(i, length));
        i += length;
        ++characters;
    }
    std::string reason;
    // An empty login, or one that gives no valid name (a control character, or a space at either
    // end), falls back to "player".
    return isBoardName(name, reason) ? name : "player";
}

}  // namespace velno
