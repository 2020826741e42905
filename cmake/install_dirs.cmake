# SPDX-License-Identifier: MIT
# Where `make install` puts things, after Debian's layout for games:
# programs in <prefix>/games, their data in <prefix>/share/games/velno, the
# rest (desktop entry, metainfo, icons, manual pages) where GNUInstallDirs says.
include(GNUInstallDirs)
set(VELNO_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the programs, under the prefix")
set(VELNO_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/velno" CACHE STRING
  "Folder of the game's data (the music), under the prefix")
