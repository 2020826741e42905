# SPDX-License-Identifier: MIT
# The frame renderer, in three libraries:
#
# velno_render_core: over the frame (velno_frame), the bitmap decoder, the
#   pixel surface, the frame canvas and the baked-glyph source. Standard library only, no SDL,
#   SDL_ttf or fontconfig headers: it builds for any target, WebAssembly too.
# velno_baked_glyphs: the glyph table that velno-glyph-baker renders with the
#   live fonts at build time. A cross build (CMAKE_CROSSCOMPILING, such as the
#   WebAssembly one) has no fonts of its own and runs the baker of a native
#   build, whose folder VELNO_NATIVE_BUILD names (normally build/).
# velno_render: the native part, the live fonts (SDL_ttf, fontconfig) and PNG
#   saving (SDL_image) in SoftwareCanvas; built where SDL2_ttf is found.
add_library(velno_render_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixel_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/baked_glyphs.cpp
)
target_include_directories(velno_render_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(velno_render_core PUBLIC velno_frame velno_core)
# The pictures come from the catalogue; until it exists, hosts link their own.
if(TARGET velno_catalogue)
  target_link_libraries(velno_render_core PUBLIC velno_catalogue)
endif()

set(_velno_glyph_table ${CMAKE_CURRENT_BINARY_DIR}/baked_glyph_table.cpp)
if(TARGET PkgConfig::SDL2_TTF AND TARGET PkgConfig::FONTCONFIG AND NOT CMAKE_CROSSCOMPILING)
  add_library(velno_render STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp
  )
  target_link_libraries(velno_render PUBLIC
    velno_render_core
    PkgConfig::SDL2
    PkgConfig::SDL2_TTF
    PkgConfig::SDL2_IMAGE
    PkgConfig::FONTCONFIG
  )
  add_executable(velno-glyph-baker ${CMAKE_CURRENT_LIST_DIR}/glyph_baker.cpp)
  target_link_libraries(velno-glyph-baker PRIVATE velno_render)
  add_custom_command(
    OUTPUT ${_velno_glyph_table}
    COMMAND velno-glyph-baker ${_velno_glyph_table}
    DEPENDS velno-glyph-baker
    COMMENT "Baking the glyphs of the frame's texts"
    VERBATIM)
  add_library(velno_baked_glyphs STATIC ${_velno_glyph_table})
else()
  set(VELNO_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH
      "The Linux build, whose velno-glyph-baker bakes the glyphs")
  if(NOT EXISTS "${VELNO_NATIVE_BUILD}/CMakeCache.txt")
    message(FATAL_ERROR "The glyphs are baked by a native build's velno-glyph-baker: configure "
                        "a native build first (make build) and pass "
                        "-DVELNO_NATIVE_BUILD=<its folder>")
  endif()
  # The native baker is brought up to date first; the table is copied here
  # only when it has changed.
  add_custom_target(velno_glyph_table
    COMMAND ${CMAKE_COMMAND} --build ${VELNO_NATIVE_BUILD} --target velno-glyph-baker
    COMMAND ${VELNO_NATIVE_BUILD}/render/velno-glyph-baker ${_velno_glyph_table}.new
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_velno_glyph_table}.new ${_velno_glyph_table}
    BYPRODUCTS ${_velno_glyph_table}
    COMMENT "Baking the glyphs of the frame's texts with the native build"
    VERBATIM)
  add_library(velno_baked_glyphs STATIC ${_velno_glyph_table})
  add_dependencies(velno_baked_glyphs velno_glyph_table)
endif()
target_link_libraries(velno_baked_glyphs PUBLIC velno_render_core)
# Made only for what links it (the WebAssembly programs, tests, benchmarks),
# so that a build of the game alone does not need the fonts at build time.
set_target_properties(velno_baked_glyphs PROPERTIES EXCLUDE_FROM_ALL TRUE)
