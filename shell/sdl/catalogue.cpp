// SPDX-License-Identifier: MIT
#include "shell/sdl/catalogue.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <vector>

#include "shell/common/texts.h"

namespace velno {
namespace {

constexpr const char* TEXT_DOMAIN = "velno";
constexpr const char* CATALOGUE = "/en/LC_MESSAGES/velno.mo";

// pgettext: the context and the message, joined by EOT as msgfmt stores them.
const char* translate(const char* context, const char* msgid) {
    // The lookup key is the context, the byte 0x04, then the message. Context "menu" with message
    // "Open" looks up "menu\004Open".
    const std::string key = std::string(context) + '\004' + msgid;
    const char* text = ::dgettext(TEXT_DOMAIN, key.c_str());
    // dgettext hands back the very pointer it was given when it finds no translation, so comparing
    // pointers detects a miss. The bare msgid is returned in that case rather than the joined key.
    return text == key.c_str() ? msgid : text;
}

// Takes the executable's path from /proc and cuts it at the last slash. A failed read or a path
// without a slash gives an empty string, and catalogueFolder then skips the folders relative to
// the program.
std::string programFolder() {
    std::vector<char> buffer(4096);
    // readlink adds no terminator, so the string is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "";
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace

// Candidates are tried in order and the first with a readable catalogue wins. The program-relative
// ones are tried only when programDir is known; the installed folder is always tried last.
std::string catalogueFolder(const std::string& programDir) {
    std::vector<std::string> folders;
    if (!programDir.empty()) {
        folders.push_back(programDir + "/locale");
        folders.push_back(programDir + "/" VELNO_LOCALE_DIR_FROM_BIN);
    }
    folders.push_back(VELNO_LOCALE_DIR);
    for (const std::string& folder : folders) {
        if (readable(folder + CATALOGUE)) return folder;
    }
    return "";
}

bool openEnglishCatalogue(std::string& error) {
    const std::string folder = catalogueFolder(programFolder());
    if (folder.empty()) {
        error = std::string("no English catalogue (velno.mo) beside the program or in ") +
                VELNO_LOCALE_DIR + "; the texts stay Japanese";
        return false;
    }
    return openEnglishCatalogueIn(folder, error);
}

bool openEnglishCatalogueIn(const std::string& folder, std::string& error) {
    // gettext takes the language from LANGUAGE unless the messages' locale
    // is C; the C.UTF-8 locale keeps the system's own messages in English.
    ::setenv("LANGUAGE", "en", 1);
    // When the C.UTF-8 locale is unavailable, the environment's own locale is used for messages
    // instead.
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) std::setlocale(LC_MESSAGES, "");
    ::bindtextdomain(TEXT_DOMAIN, folder.c_str());
    ::bind_textdomain_codeset(TEXT_DOMAIN, "UTF-8");
    texts::setTranslator(translate);
    // The translator is tried on one known text. If that text comes back untranslated, the
    // translator is removed again so every text stays in its default language.
    if (!texts::translated(texts::Id::IntroCaption)) {
        texts::setTranslator(nullptr);
        error = "the English catalogue " + folder + CATALOGUE + " does not translate the texts";
        return false;
    }
    return true;
}

}  // namespace velno
