# SPDX-License-Identifier: MIT
# Writes the site's service worker: SITE/sw.js from TEMPLATE (shell/web/sw.js)
# with its two build lines filled in, FILES = every file of the site (but
# sw.js itself and the .gz and .br copies, which a server sends in a file's
# place) and VERSION = a hash of their names and contents, so that a build
# that changes any file is a new sw.js, which browsers take as an update.
#
#   cmake -DSITE=<site folder> -DTEMPLATE=<shell/web/sw.js> [-DFILES=a,b,...] -P precache.cmake
foreach(var SITE TEMPLATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "usage: cmake -DSITE=<site> -DTEMPLATE=<sw.js> -P precache.cmake")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${SITE}")
  message(FATAL_ERROR "precache: no site folder ${SITE}")
endif()

# FILES, when given, is the build's own list (comma-separated); else every
# file in the folder.
if(DEFINED FILES)
  string(REPLACE "," ";" files "${FILES}")
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
endif()
list(FILTER files EXCLUDE REGEX "(^sw\\.js|\\.gz|\\.br|\\.new)$")
list(SORT files)
set(listing "")
set(names "")
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" hash)
  string(APPEND listing "${f} ${hash}\n")
  string(APPEND names "\n  '${f}',")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING "${version}" 0 16 version)

file(READ "${TEMPLATE}" text)
foreach(line "const VERSION = [^\n]*;" "const FILES = \\[[^]]*\\];")
  if(NOT text MATCHES "${line}")
    message(FATAL_ERROR "precache: ${TEMPLATE} has no line ${line}")
  endif()
endforeach()
string(REGEX REPLACE "const VERSION = [^\n]*;" "const VERSION = '${version}';" text "${text}")
string(REGEX REPLACE "const FILES = \\[[^]]*\\];" "const FILES = [${names}\n];" text "${text}")
file(WRITE "${SITE}/sw.js.new" "${text}")
file(RENAME "${SITE}/sw.js.new" "${SITE}/sw.js")
