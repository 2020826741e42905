# SPDX-License-Identifier: MIT
# Cross-compiling the Windows executable with Debian's mingw-w64 (i686).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELNO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain-common.cmake)
# Doubles in SSE2 registers, rounded to 53 bits after every operation as on
# every other target, instead of the x87 unit's 64-bit intermediates; the
# stack is realigned for SSE where Windows calls in with 4-byte alignment.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
