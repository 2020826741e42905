# SPDX-License-Identifier: MIT
# Cross-compiling to WebAssembly (wasm32-wasi) with Debian's clang 14 and its
# WebAssembly libraries: wasi-libc, libc++ and libc++abi for wasm32, the
# compiler runtime (libclang-rt-14-dev-wasm32) and lld's wasm-ld.
#
#   cmake -S . -B build-wasm -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-wasm32-wasi.cmake
#
# Executables are WASI commands (`main`, run to the end by the host). A module
# that a host calls into instead, a "reactor", links its target with
# `-mexec-model=reactor`. The C++ library is built without exceptions, so all
# code is compiled with -fno-exceptions; a failed allocation aborts.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Platform/WASI.cmake beside this file: the ".wasm" suffix, no shared libraries.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(VELNO_WASM_TRIPLE wasm32-wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${VELNO_WASM_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${VELNO_WASM_TRIPLE})
# wasm-ld needs an archive index that only LLVM's archiver writes for wasm
# objects.
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "Archiver for wasm32 objects")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "Archive indexer for wasm32 objects")

set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")

# Debian installs the WebAssembly headers and libraries under
# /usr/include/wasm32-wasi and /usr/lib/wasm32-wasi, where clang finds them for
# this target; nothing else is to be found for it.
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
