// SPDX-License-Identifier: MIT
#include "shell/common/ini.h"

#include <vector>

namespace velno::ini {
namespace {

// Leaves out '\n' because lines are already split on it; parseProfileInt checks its own set, which
// includes '\n'.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII letters only; bytes of Shift-JIS or UTF-8 names must match exactly.
char foldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

enum class LineKind { Blank, Section, Key };

// One line of the file: where it lies and what it holds. `end` is the end of
// its content, before any CR LF or LF; `next` is where the next line starts.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
    LineKind kind;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed; empty without '='
    std::size_t nameBegin;   // offset of the key name in the text
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    // Skipped only at the very start, so the first line begins at offset 3 and its name is not
    // prefixed by the mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a UTF-8 byte-order mark is not content
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        // Dropping a trailing CR makes CR LF and LF files parse alike; `next` still lies past the
        // '\n'.
        if (end > pos && text[end - 1] == '\r') --end;
        // nameBegin defaults to the line start for blank and section lines, where it is not used.
        Line line{pos, end, next, LineKind::Blank, {}, {}, pos};
        std::string_view content = text.substr(pos, end - pos);
        std::string_view trimmed = trim(content);
        if (!trimmed.empty()) {
            std::size_t close = trimmed.rfind(']');
            // rfind takes the last ']', so "[a]b]" names the section "a]b"; a '[' line with no ']'
            // falls through and becomes a key line.
            if (trimmed.front() == '[' && close != std::string_view::npos) {
                line.kind = LineKind::Section;
                line.name = trim(trimmed.substr(1, close - 1));
            } else {
                line.kind = LineKind::Key;
                // Without '=' the whole trimmed line becomes the name, and the value stays empty.
                std::size_t eq = trimmed.find('=');
                line.name = trim(trimmed.substr(0, eq));
                if (eq != std::string_view::npos) line.value = trim(trimmed.substr(eq + 1));
                // The name is a view into `text`, so its offset comes from the pointer difference;
                // writeProfileString keeps everything before it.
                line.nameBegin = static_cast<std::size_t>(line.name.data() - text.data());
            }
        }
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

// Index range [first, last) of the lines of the first section named `section`
// (the header excluded), or first == npos when there is none.
struct SectionSpan {
    std::size_t header = std::string_view::npos;
    std::size_t first = std::string_view::npos;
    std::size_t last = 0;
};

// Only the first section of that name counts: on reaching it, the next header closes the span, and
// any later section of the same name is never searched.
SectionSpan findSection(const std::vector<Line>& lines, std::string_view section) {
    SectionSpan span;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section) continue;
        if (span.first != std::string_view::npos) {
            span.last = i;
            return span;
        }
        if (sameName(lines[i].name, section)) {
            span.header = i;
            span.first = i + 1;
        }
    }
    if (span.first != std::string_view::npos) span.last = lines.size();
    return span;
}

// The first matching key in the span wins; a later duplicate is neither read nor rewritten.
std::size_t findKey(const std::vector<Line>& lines, const SectionSpan& span, std::string_view key) {
    if (span.first == std::string_view::npos) return std::string_view::npos;
    for (std::size_t i = span.first; i < span.last; ++i) {
        if (lines[i].kind == LineKind::Key && sameName(lines[i].name, key)) return i;
    }
    return std::string_view::npos;
}

// Only the first newline decides; a text with no newline gets LF.
std::string_view lineEnding(std::string_view text) {
    std::size_t nl = text.find('\n');
    return (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

}  // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    std::vector<Line> lines = splitLines(text);
    std::size_t at = findKey(lines, findSection(lines, section), key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = lines[at].value;
    // One pair of matching quotes is stripped: "'500'" gives 500, while a lone '"' (size 1) or
    // "'5\"" stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// Skips leading whitespace, takes one sign, then digits up to the first non-digit: " 12ab" gives
// 12, "abc" gives 0. Large numbers wrap modulo 2^32 and "-1" gives 4294967295.
uint32_t parseProfileInt(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\r' ||
                                value[i] == '\n' || value[i] == '\v' || value[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    uint32_t result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        result = result * 10u + static_cast<uint32_t>(value[i] - '0');
    }
    return negative ? 0u - result : result;
}

uint32_t readProfileInt(std::string_view text, std::string_view section, std::string_view key,
                        uint32_t fallback) {
    std::optional<std::string> value = findValue(text, section, key);
    // A key written as "key=" with nothing after it gives the fallback, as a missing key does.
    if (!value || value->empty()) return fallback;
    return parseProfileInt(*value);
}

std::string writeProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value) {
    std::vector<Line> lines = splitLines(text);
    SectionSpan span = findSection(lines, section);
    std::string_view eol = lineEnding(text);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

    std::size_t at = findKey(lines, span, key);
    if (at != std::string_view::npos) {
        // Rewrite the key's own line: keep what comes before the key name and
        // the line's ending, replace the rest.
        const Line& line = lines[at];
        // With "  Course1 = 500\r\n", the indent and the name's own case are kept, the spaces
        // around '=' go, and the line ending is copied from line.end on.
        out.append(text.substr(0, line.nameBegin));
        out.append(line.name);
        out.push_back('=');
        out.append(value);
        out.append(text.substr(line.end));
        return out;
    }

    std::string entry = std::string(key) + "=" + std::string(value);
    if (span.first != std::string_view::npos) {
        // Insert after the section's last non-blank line (its header if empty).
        std::size_t after = span.header;
        for (std::size_t i = span.first; i < span.last; ++i) {
            if (lines[i].kind != LineKind::Blank) after = i;
        }
        const Line& line = lines[after];
        out.append(text.substr(0, line.next));
        // When the section's last line is the file's last and has no ending, one is added so that
        // the entry starts a line of its own.
        if (line.next == 0 || text[line.next - 1] != '\n') out.append(eol);  // last line had no ending
        out.append(entry);
        out.append(eol);
        out.append(text.substr(line.next));
        return out;
    }

    out.append(text);
    // The new section follows the text directly, with no blank line between them.
    if (!text.empty() && text.back() != '\n') out.append(eol);
    out.push_back('[');
    out.append(section);
    out.push_back(']');
    out.append(eol);
    out.append(entry);
    out.append(eol);
    return out;
}

namespace {

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

// One to four bytes by range; callers pass values up to U+10FFFF.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One 16-bit unit in the chosen byte order; `unit` is below 0x10000 at every call.
void appendUnit(std::string& out, uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

// The next code point of UTF-8 text from `at`; a byte that starts no well
// formed sequence stands for itself (U+0080 to U+00FF), so that any text the
// game wrote goes back out whole.
uint32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
    // continuation byte or 0xF8 and up gives 0 and is taken as one byte.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4 : 0;
    if (length > 1 && at + static_cast<std::size_t>(length) <= text.size()) {
        // 0x7F >> length keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        uint32_t c = lead & (0x7F >> length);
        bool ok = true;
        for (int i = 1; i < length; ++i) {
            const unsigned char next = byte(at + static_cast<std::size_t>(i));
            ok = ok && (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        // Rejects overlong forms (C0 80 for U+0000), values above U+10FFFF and surrogates; their
        // lead byte then stands alone.
        if (ok && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
            at += static_cast<std::size_t>(length);
            return c;
        }
    }
    // A lone 0xE9 gives U+00E9 and advances one byte; the following bytes are read afresh.
    ++at;
    return lead;
}

}  // namespace

bool decodeFile(std::string_view bytes, std::string& text, Encoding& encoding) {
    text.clear();
    // The text after a UTF-8 mark is taken as it is, without checking that it is well formed.
    if (bytes.substr(0, 3) == UTF8_MARK) {
        encoding = Encoding::Utf8Mark;
        text.assign(bytes.substr(3));
        return true;
    }
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    const bool big = bytes.substr(0, 2) == "\xFE\xFF";
    // Without a mark any bytes are accepted as they are, Shift-JIS included, so this path never
    // fails.
    if (!little && !big) {
        encoding = Encoding::Bytes;
        text.assign(bytes);
        return true;
    }
    encoding = little ? Encoding::Utf16Le : Encoding::Utf16Be;
    // The count includes the two-byte mark, so an odd total leaves a half unit.
    if (bytes.size() % 2 != 0) return false;
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return little ? static_cast<uint32_t>(first | (second << 8))
                      : static_cast<uint32_t>((first << 8) | second);
    };
    text.reserve(bytes.size() / 2);
    // Starting at 2 skips the byte order mark.
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        uint32_t c = unitAt(i);
        // A low surrogate with no high one before it is not well formed.
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return false;
            const uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(text, c);
    }
    return true;
}

std::string encodeFile(std::string_view text, Encoding encoding) {
    // Bytes and Utf8Mark return at once; both UTF-16 forms fall through to the loop below.
    switch (encoding) {
        case Encoding::Bytes:
            return std::string(text);
        case Encoding::Utf8Mark:
            return std::string(UTF8_MARK) + std::string(text);
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            break;
    }
    const bool bigEndian = encoding == Encoding::Utf16Be;
    std::string out;
    out.reserve(2 + text.size() * 2);
    // The mark is always written first, so decodeFile recognises the file and its byte order
    // again.
    appendUnit(out, 0xFEFF, bigEndian);
    for (std::size_t at = 0; at < text.size();) {
        const uint32_t c = nextCodePoint(text, at);
        if (c >= 0x10000) {
            // The reverse of decodeFile: 0x1F600 gives 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 =
            // DE00.
            appendUnit(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
            appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
        } else {
            appendUnit(out, c, bigEndian);
        }
    }
    return out;
}

}  // namespace velno::ini
