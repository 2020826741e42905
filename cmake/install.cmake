# SPDX-License-Identifier: MIT
# `make install`: the programs, the music, the desktop entry, the AppStream
# metainfo, the icons in the hicolor theme and the manual pages. The icons
# are icon 107 scaled with nearest-neighbour sampling; the manual pages are
# written by scdoc from docs/*.scd. The board's server, when the build has
# it, installs itself (server/CMakeLists.txt) and its page velno-board(1).
find_program(SCDOC scdoc REQUIRED)

set(VELNO_DATA_BUILD ${CMAKE_BINARY_DIR}/data)
set(VELNO_ICON_SIZES 32 48 64 128 256)
set(velno_generated_data)

foreach(size ${VELNO_ICON_SIZES})
  set(png ${VELNO_DATA_BUILD}/icons/${size}x${size}/velno.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELNO_DATA_BUILD}/icons/${size}x${size}
    COMMAND velno-icon-png ${PROJECT_SOURCE_DIR}/resources/icon.ico ${size} ${png}
    DEPENDS velno-icon-png ${PROJECT_SOURCE_DIR}/resources/icon.ico
    COMMENT "Icon ${size}x${size}")
  list(APPEND velno_generated_data ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(velno_pages velno.6 velno-sim.6)
if(TARGET velno-board)
  list(APPEND velno_pages velno-board.1)
endif()
foreach(page ${velno_pages})
  set(out ${VELNO_DATA_BUILD}/man/${page})
  string(REGEX REPLACE ".*\\." "" section ${page})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELNO_DATA_BUILD}/man
    COMMAND ${SCDOC} < ${PROJECT_SOURCE_DIR}/docs/${page}.scd > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.scd
    COMMENT "Manual page ${page}")
  list(APPEND velno_generated_data ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

add_custom_target(velno-data ALL DEPENDS ${velno_generated_data})

# Everything `cmake --install` copies, built (`make install` builds this).
add_custom_target(velno-installed)
add_dependencies(velno-installed velno-data)
foreach(program velno velno-sim velno-board)
  if(TARGET ${program})
    add_dependencies(velno-installed ${program})
  endif()
endforeach()

foreach(program velno velno-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${VELNO_INSTALL_GAMESDIR})
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/VELNO.MID DESTINATION ${VELNO_INSTALL_GAMEDATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/velno.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.velno.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
