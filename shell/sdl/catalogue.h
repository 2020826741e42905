// SPDX-License-Identifier: MIT
// The English texts of the game through GNU gettext: the catalogue velno.mo
// (built from po/en.po), found installed under share/locale or, in the build
// tree, in the locale folder beside the program.
#pragma once

#include <string>

namespace velno {

// Opens the English catalogue and hands it to the shared texts (texts.h),
// whatever the locale of the process: gettext is made to look for English
// alone (LANGUAGE=en, messages in the C.UTF-8 locale). Returns false, with
// `error` naming where it looked, when there is none: the texts then stay
// Japanese.
bool openEnglishCatalogue(std::string& error);

// The same with the catalogue in `folder`/en/LC_MESSAGES/velno.mo.
bool openEnglishCatalogueIn(const std::string& folder, std::string& error);

// The first folder with the catalogue of those it is looked for in:
// `programDir`/locale (the build tree), the installed one relative to
// `programDir`, and the installed one; empty when none has it.
std::string catalogueFolder(const std::string& programDir);

}  // namespace velno
