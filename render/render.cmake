# The frame renderer, in three libraries:
#
# velno_render_core: the frame, the bitmap decoder, the pixel surface, the
#   frame canvas and the baked-glyph source. Standard library only, no SDL,
#   SDL_ttf or fontconfig headers: it builds for any target, WebAssembly too.
# velno_baked_glyphs: the glyph table that velno-glyph-baker renders with the
#   live fonts at build time. A cross build (CMAKE_CROSSCOMPILING) runs the
#   baker of a native build: VELNO_NATIVE_BUILD names that build's folder
#   (or VELNO_GLYPH_BAKER the program itself).
# velno_render: the native part, the live fonts (SDL_ttf, fontconfig) and PNG
#   saving (SDL_image) in SoftwareCanvas; built where SDL2_ttf is found.
add_library(velno_render_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixel_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/baked_glyphs.cpp
)
target_include_directories(velno_render_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(velno_render_core PUBLIC velno_core)
# The pictures come from the catalogue; until it exists, hosts link their own.
if(TARGET velno_catalogue)
  target_link_libraries(velno_render_core PUBLIC velno_catalogue)
endif()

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
  set(_velno_glyph_baker $<TARGET_FILE:velno-glyph-baker>)
  set(_velno_glyph_baker_depends velno-glyph-baker)
else()
  set(VELNO_NATIVE_BUILD "" CACHE PATH "A native build folder whose velno-glyph-baker bakes the glyphs")
  set(VELNO_GLYPH_BAKER "${VELNO_NATIVE_BUILD}/render/velno-glyph-baker" CACHE FILEPATH
      "The native velno-glyph-baker program")
  if(NOT EXISTS "${VELNO_GLYPH_BAKER}")
    message(FATAL_ERROR "No native glyph baker at '${VELNO_GLYPH_BAKER}': build the native "
                        "velno-glyph-baker first (make build) and pass -DVELNO_NATIVE_BUILD=<its build folder>")
  endif()
  set(_velno_glyph_baker ${VELNO_GLYPH_BAKER})
  set(_velno_glyph_baker_depends ${VELNO_GLYPH_BAKER})
endif()

set(_velno_glyph_table ${CMAKE_CURRENT_BINARY_DIR}/baked_glyph_table.cpp)
add_custom_command(
  OUTPUT ${_velno_glyph_table}
  COMMAND ${_velno_glyph_baker} ${_velno_glyph_table}
  DEPENDS ${_velno_glyph_baker_depends}
  COMMENT "Baking the glyphs of the frame's texts"
  VERBATIM)
add_library(velno_baked_glyphs STATIC ${_velno_glyph_table})
target_link_libraries(velno_baked_glyphs PUBLIC velno_render_core)
