// SPDX-License-Identifier: MIT
#include "server/names.h"

#include <openssl/evp.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace velno::board {

// Returns at the first failed check, in this order: empty, over 256 bytes, ill-formed UTF-8, NFC
// unavailable, normalization, character count, then each character. `normalized` is written only
// when every check passes.
bool checkName(const std::string& name, std::string& normalized, std::string& reason) {
    if (name.empty()) {
        reason = "a name is needed (name=...)";
        return false;
    }
    // This cap counts bytes, not characters, and is applied before any ICU work; 16 code points
    // take at most 64 bytes of UTF-8.
    if (name.size() > 256) {
        reason = "the name is longer than 16 characters";
        return false;
    }
    // Well-formed UTF-8 first: ICU would replace what is not.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A preflight with no buffer. For well-formed input ICU reports U_BUFFER_OVERFLOW_ERROR with
    // the needed length, which is why that status is not a refusal; ill-formed input gives a
    // different failure.
    u_strFromUTF8(nullptr, 0, &length, name.data(), static_cast<int32_t>(name.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        reason = "the name is not valid UTF-8";
        return false;
    }
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        reason = "the server cannot check names";
        return false;
    }
    const icu::UnicodeString norm = nfc->normalize(text, status);
    if (U_FAILURE(status)) {
        reason = "the name cannot be normalized";
        return false;
    }
    // Counted after NFC, so a letter followed by a combining accent counts as one character once
    // the two compose.
    const int32_t characters = norm.countChar32();
    if (characters < 1 || characters > NAME_MOST_CHARACTERS) {
        reason = "a name has 1 to 16 characters";
        return false;
    }
    int32_t index = 0;
    int32_t position = 0;
    // Walks code points, not UTF-16 units: moveIndex32 steps over a surrogate pair as one, and
    // `position` is the 1-based code point number shown in the reason.
    while (index < norm.length()) {
        const UChar32 c = norm.char32At(index);
        ++position;
        switch (u_charType(c)) {
            case U_CONTROL_CHAR:
            case U_FORMAT_CHAR:
            case U_UNASSIGNED:
            case U_PRIVATE_USE_CHAR:
            case U_SURROGATE:
            case U_LINE_SEPARATOR:
            case U_PARAGRAPH_SEPARATOR:
                reason = "the name has a character that cannot be shown (character " +
                         std::to_string(position) + ")";
                return false;
            default: break;
        }
        // Only the ends are checked, so a space between words passes; with one character, position
        // 1 is also the last.
        if (u_isUWhiteSpace(c) && (position == 1 || position == characters)) {
            reason = "a name cannot begin or end with a space";
            return false;
        }
        index = norm.moveIndex32(index, 1);
    }
    // Cleared first because toUTF8String appends to the string.
    normalized.clear();
    norm.toUTF8String(normalized);
    return true;
}

// Only length and alphabet are checked here; the board keeps hashToken's result, not the token.
bool checkToken(const std::string& token) {
    if (token.size() < 16 || token.size() > 128) return false;
    for (char c : token) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.' || c == '~';
        if (!ok) return false;
    }
    return true;
}

std::string hashToken(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // SHA-256 gives 32 bytes, so `size` becomes 32 and the result is 64 lowercase hex digits, high
    // nibble first.
    EVP_Digest(token.data(), token.size(), digest, &size, EVP_sha256(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 15]);
    }
    return hex;
}

}  // namespace velno::board
