# SPDX-License-Identifier: MIT
# velno: the quick start is `make play` and `make test` on a Debian machine.

# Debian packages, by what needs them. Each target installs the lists it
# needs (through its deps-* target) and nothing more; `make deps` installs
# what every target needs.

# Building, playing and installing the game (`make build`, `make play`,
# `make install`, `make bench`, `make assets`, `make goldens`): GCC, CMake and
# Ninja, the SDL2 family, fontconfig, FluidSynth (whose messages the game
# keeps short) and Xlib, GoogleTest and Google Benchmark (the build makes
# the unit tests and the benchmarks too), scdoc for the manual pages; the
# IPA fonts (the build bakes the frame's glyphs from them, the Japanese
# dialogs draw with them), DejaVu Sans (the English dialogs) and a General
# MIDI soundfont, which SDL_mixer's FluidSynth plays the tune with (and
# velno-sim --video renders it with, through FluidSynth's library); FFmpeg's
# libraries (libavformat, libavcodec, libavutil, libswscale), with which
# velno-sim --video encodes a replay as WebM, MP4 or Matroska; libcurl
# (OpenSSL's flavour, for https too), with which the game sends finished
# games to a high-score board (it reads the board's answers with
# nlohmann-json, of PACKAGES_BOARD below); GNU gettext's tools (msgfmt builds
# the English catalogue; xgettext, msgattrib and msgcmp check it in the
# tests, and `make pot` writes its template). (bench/web and the
# game_timing.sh scripts, run by hand, need Node.js, chromium and Xvfb too:
# `make deps-test`.)
PACKAGES_PLAY := cmake ninja-build g++ pkg-config \
	libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev \
	libfontconfig-dev libfluidsynth-dev libx11-dev libgtest-dev libbenchmark-dev scdoc \
	libcurl4-openssl-dev gettext \
	libavformat-dev libavcodec-dev libavutil-dev libswscale-dev \
	fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core timgm6mb-soundfont
# Clang with its sanitizer and libFuzzer runtimes (`make build-asan`, `make fuzz`).
PACKAGES_CLANG := clang libclang-rt-dev
# The Debian package (`make deb`): dpkg-buildpackage and debhelper; the other
# build dependencies in debian/control are in PACKAGES_PLAY and, for the
# velno-board package, PACKAGES_BOARD.
PACKAGES_DEB := build-essential dpkg-dev debhelper
# WebAssembly (`make wasm`, `make web`): Debian's clang 14, its wasm32 C and
# C++ libraries and compiler runtime, and lld's wasm-ld. The web site also
# has the tune rendered to Ogg Vorbis, by fluidsynth and oggenc, its module
# optimized by binaryen's wasm-opt, and brotli (with gzip) compresses its
# files for servers that send them compressed as they are; npm installs the
# page's muxer (shell/web/package-lock.json).
PACKAGES_WASM := clang-14 llvm-14 lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 \
	libclang-rt-14-dev-wasm32
PACKAGES_WEB := fluidsynth vorbis-tools binaryen brotli nodejs $(if $(shell command -v npm 2>/dev/null),,npm)
# Windows (`make win32`, `make dist-win`): mingw-w64's cross compilers; zip
# for the players' zips (unzip and file to check them); Python writes the
# English resources from the catalogue.
PACKAGES_WIN32 := cmake ninja-build mingw-w64 zip unzip file python3
# Wine, which runs the Windows build in the tests, 64-bit and, on amd64
# machines, 32-bit from Debian's i386 architecture (added to dpkg for it),
# with the locales it is run under (Japanese, for code page 932).
PACKAGES_WINE = wine wine64 $(if $(filter amd64,$(DEB_ARCH)),wine32:i386) locales
# What the tests run besides the programs of the lists above: a virtual X
# server (xvfb-run needs xauth), xdotool, ImageMagick, Python, the desktop
# entry's and the metainfo's validators, lintian, Node.js and chromium for
# the web build and the WebAssembly runner, ffmpeg (its ffprobe too) to
# check the videos of velno-sim and of the page. Debian's nodejs comes
# without npm (its own package), which the browser tests install
# playwright-core with; other builds of nodejs carry their npm along.
PACKAGES_TEST_TOOLS = xvfb xauth xdotool imagemagick python3 desktop-file-utils appstream \
	lintian nodejs chromium ffmpeg $(if $(shell command -v npm 2>/dev/null),,npm)
# The high-score board's server, velno-board (the native build makes it
# with the game, so every target that configures $(BUILD) installs these;
# `make board` runs it): Boost's headers (Beast and Asio), nlohmann-json,
# SQLite, libpqxx, ICU (names) and OpenSSL (token hashes). Its tests and
# `make bench-board` also need PostgreSQL's server, for throwaway clusters.
PACKAGES_BOARD := libboost1.81-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev libicu-dev \
	libssl-dev
PACKAGES_BOARD_TEST := postgresql
# Everything `make test` builds and runs, and `make deps`.
PACKAGES_TEST = $(sort $(PACKAGES_PLAY) $(PACKAGES_CLANG) $(PACKAGES_DEB) $(PACKAGES_WASM) \
	$(PACKAGES_WEB) $(PACKAGES_WIN32) $(PACKAGES_WINE) $(PACKAGES_TEST_TOOLS) $(PACKAGES_BOARD) \
	$(PACKAGES_BOARD_TEST))

BUILD      := build
BUILD_ASAN := build-asan
BUILD_FUZZ := build-fuzz
BUILD_WASM := build-wasm
BUILD_WEB  := build-web
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
# The builds below treat warnings as errors (a plain CMake build does not,
# so that a newer compiler's new warning stops no one else's build). The
# GCC build is a Release one, as a packager's is, so `make test` builds
# every target with full optimization.
WERROR     := VELNO_WERROR:BOOL=ON
RELEASE    := CMAKE_BUILD_TYPE:STRING=Release

# $(call settle,DIR,NAME:TYPE=VALUE ...) gives an existing build folder the
# cache entries it lacks (one configured before they were set here).
settle = @for e in $(2); do grep -qxF "$$e" $(1)/CMakeCache.txt || { \
	  echo "Re-configuring $(1) with $(2)"; cmake -S . -B $(1) $(addprefix -D,$(2)) >/dev/null; \
	  break; }; done

.PHONY: all deps build build-asan test play pot bench assets goldens fuzz clean win32 test-win32 wasm \
	test-wasm web web-test-deps install deb dist-win test-dist-win board bench-board bench-video \
	deps-play deps-clang deps-deb deps-wasm deps-web deps-win32 deps-test deps-board

# The version of the programs and of everything made for others (package, zips).
VERSION := $(shell sed -n 's/^set(VELNO_VERSION \([0-9.]*\))/\1/p' cmake/version.cmake)
# Where `make install` puts the game (DESTDIR, if set, is put in front).
PREFIX  ?= /usr/local

all: build

# $(call apt-install,PACKAGES) installs whichever of PACKAGES are missing
# with apt-get (as root, or through sudo), without questions or recommended
# packages, and nothing else; a name with an architecture (wine32:i386) has
# dpkg take that architecture first. With DEPS=check (as the tests run make)
# it installs nothing: it names what is missing and fails.
DEPS ?= install
define apt-install
	@missing=$$(for p in $(sort $(1)); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	[ -n "$$missing" ] || exit 0; \
	if [ "$(DEPS)" = check ]; then \
	  echo "Missing packages:" $$missing "(\`make $@\` installs them)"; exit 1; \
	fi; \
	SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	for arch in $$(printf '%s\n' $$missing | sed -n 's/^[^:]*://p' | sort -u); do \
	  dpkg --print-foreign-architectures | grep -qx "$$arch" || { \
	    echo "Adding the $$arch architecture to dpkg"; $$SUDO dpkg --add-architecture "$$arch" || exit 1; }; \
	done; \
	echo "Installing missing packages:" $$missing; \
	$$SUDO apt-get update -qq && \
	DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends \
	  -o DPkg::Lock::Timeout=600 $$missing
endef

deps: deps-test
deps-play:
	$(call apt-install,$(PACKAGES_PLAY) $(PACKAGES_BOARD))
deps-board:
	$(call apt-install,$(PACKAGES_PLAY) $(PACKAGES_BOARD) $(PACKAGES_BOARD_TEST))
deps-clang:
	$(call apt-install,$(PACKAGES_PLAY) $(PACKAGES_BOARD) $(PACKAGES_CLANG))
deps-deb:
	$(call apt-install,$(PACKAGES_PLAY) $(PACKAGES_BOARD) $(PACKAGES_DEB))
deps-wasm:
	$(call apt-install,$(PACKAGES_PLAY) $(PACKAGES_BOARD) $(PACKAGES_WASM))
deps-web:
	$(call apt-install,$(PACKAGES_PLAY) $(PACKAGES_BOARD) $(PACKAGES_WASM) $(PACKAGES_WEB))
deps-win32:
	$(call apt-install,$(PACKAGES_WIN32))
deps-test:
	$(call apt-install,$(PACKAGES_TEST))

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -D$(RELEASE) -D$(WERROR) \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++

$(BUILD_ASAN)/build.ninja:
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVELNO_SANITIZE=ON \
	  -DVELNO_BENCH=OFF -D$(WERROR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

build: deps-play $(BUILD)/build.ninja
	$(call settle,$(BUILD),$(RELEASE) $(WERROR))
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps-clang $(BUILD_ASAN)/build.ninja
	$(call settle,$(BUILD_ASAN),$(WERROR))
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# Every test, in stages: CTest in each build (Linux, sanitizers, the two
# Windows ones, WebAssembly) and the check of the Windows zips. A stage that
# fails does not stop the others; tools/test-stages times each, keeps CTest's
# JUnit reports in $(TEST_RESULTS), and ends with a table of the stages and
# one line of totals ("N passed, N failed"), then fails if anything failed.
# The test-* targets run alone print the same for their own stages.
TEST_RESULTS := $(BUILD)/test-results
STAGES       := tools/test-stages $(TEST_RESULTS)
# Set (to 1) by `make test` for the test-* targets it runs: it sums them up.
IN_MAKE_TEST :=
stages_begin  = $(if $(IN_MAKE_TEST),,$(STAGES) begin)
stages_end    = $(if $(IN_MAKE_TEST),,$(STAGES) end)

test: deps-test build build-asan web web-test-deps
	@$(STAGES) begin
	@$(STAGES) ctest linux $(BUILD) --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(STAGES) ctest sanitizers $(BUILD_ASAN) --output-on-failure -j $(JOBS) -LE no-sanitizer
	@for t in test-win32 test-dist-win test-wasm; do \
	  $(MAKE) $$t IN_MAKE_TEST=1 || $(STAGES) failed "make $$t"; \
	done
	@$(STAGES) end

play: build
	cd resources && ../$(BUILD)/shell/sdl/velno

# Writes the catalogue's template, po/velno.pot, from the sources (a test
# says when it is out of date); then brings each translation up to it, for
# its translator to fill in what is new.
pot: deps-play
	po/make-pot.sh
	@for po in po/*.po; do msgmerge --quiet --update --backup=none --add-location=file "$$po" po/velno.pot; done

# The high-score board with the web page, on one address: velno-board with
# its SQLite file in $(BUILD)/board.db and the site of `make web`.
BOARD_LISTEN ?= 127.0.0.1:8080
board: build web
	@echo "The board and the page: http://$(BOARD_LISTEN)/ (Ctrl+C stops it)"
	$(BUILD)/server/velno-board --listen $(BOARD_LISTEN) --db sqlite:$(BUILD)/board.db \
	  --site $(BUILD_WEB)/site

# The board's load bench (bench/board): verified runs and board reads a
# second on 127.0.0.1, SQLite and PostgreSQL, one and two server processes.
bench-board: deps-board build
	bench/board/run.sh $(BUILD)

# velno-sim --video's export speed (bench/video): a 3-minute bot game written
# as WebM, MP4 and lossless Matroska at scales 1 and 2, as multiples of real time.
bench-video: build
	bench/video/video_export.sh $(BUILD)/shell/sim/velno-sim

bench: build
	@for b in $$(find $(BUILD)/bench -type f -name 'bench_*' -perm -u+x | sort); do \
	  echo "== $$b"; "$$b" || exit 1; \
	done
	@if [ -f $(BUILD_WEB)/site/velno.wasm ] && [ -d tests/web/node_modules/playwright-core ]; then \
	  echo "== bench/web/delivery_bench.mjs"; \
	  node bench/web/delivery_bench.mjs $(BUILD_WEB)/site $(BUILD_WEB)/shell/web/velno.wasm || exit 1; \
	else \
	  echo "(no web figures: \`make web web-test-deps\` first)"; \
	fi

assets: build
	cmake --build $(BUILD) --target velno-assetgen
	$(BUILD)/resources/velno-assetgen resources

# Rewrites the renderer's golden frames (tests/render/golden/*.png) from the current build.
goldens: build
	VELNO_UPDATE_GOLDENS=1 $(BUILD)/tests/render/test_render --gtest_filter='Frames/GoldenTest.*'

# Runs every libFuzzer target (or those named in FUZZERS, e.g.
# `make fuzz FUZZERS=fuzz_music`) for FUZZ_SECONDS each, keeping its corpus in
# build-fuzz/corpus/<target> and starting from the seeds the build made in
# build-fuzz/seeds/<target>, if any.
FUZZERS ?=
fuzz: deps-clang
	cmake -S . -B $(BUILD_FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNO_FUZZ=ON \
	  -DVELNO_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzzers
	@for f in $$(find $(BUILD_FUZZ) -type f -name 'fuzz_*' -perm -u+x | sort); do \
	  name=$$(basename $$f); \
	  case " $(or $(FUZZERS),$$name) " in *" $$name "*) ;; *) continue ;; esac; \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$name; \
	  seeds=$(BUILD_FUZZ)/seeds/$$name; [ -d $$seeds ] || seeds=; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(BUILD_FUZZ)/corpus/$$name $$seeds \
	    || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-fuzz $(BUILD_WASM) $(BUILD_WEB) build-deb build-dist

# Installs the game under $(PREFIX) (default /usr/local), Debian's way for
# games: programs in games/, the music in share/games/velno/, with the desktop
# entry, metainfo, icons and manual pages; and the board's server in bin/ with
# its manual page (when the build has it). DESTDIR stages it elsewhere.
install: deps-play $(BUILD)/build.ninja
	@grep -qxF 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target velno-installed
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# build-deb/velno_$(VERSION)_amd64.deb, built by dpkg-buildpackage from
# debian/ in a copy of the source tree (without build folders).
DEB_ARCH := $(shell dpkg --print-architecture 2>/dev/null)
deb: deps-deb
	rm -rf build-deb && mkdir -p build-deb/velno-$(VERSION)
	tar -C . --exclude=./.git --exclude=./build --exclude='./build-*' --exclude=node_modules \
	  -cf - . | tar -C build-deb/velno-$(VERSION) -xf -
	cd build-deb/velno-$(VERSION) && \
	  DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" dpkg-buildpackage -b -us -uc
	@test -f build-deb/velno_$(VERSION)_$(DEB_ARCH).deb || \
	  { echo "no build-deb/velno_$(VERSION)_$(DEB_ARCH).deb: does debian/changelog say $(VERSION)?"; exit 1; }
	@ls -l build-deb/*.deb

# build-dist/velno-$(VERSION)-win64.zip and -win32.zip for Windows players:
# VELNO.EXE, velno-sim.exe (the replay checker) and VELNO.MID of the zip's
# machine, and a read-me in Japanese and English (UTF-8 with a byte order
# mark and CR LF line ends, so that Notepad shows it right).
dist-win: win32
	rm -rf build-dist && mkdir -p build-dist
	@set -e; for pair in win64:$(WIN32_X64) win32:$(WIN32_I686); do \
	  name=velno-$(VERSION)-$${pair%%:*}; dir=build-dist/$$name; mkdir -p $$dir; \
	  cp $${pair#*:}/VELNO.EXE $${pair#*:}/velno-sim.exe resources/VELNO.MID $$dir/; \
	  { printf '\357\273\277'; sed 's/$$/\r/' shell/win32/README-dist.txt; } > $$dir/README.TXT; \
	  touch -d @$$(git log -1 --format=%ct 2>/dev/null || date +%s) $$dir $$dir/*; \
	  (cd build-dist && zip -X -q -r $$name.zip $$name); \
	  rm -rf $$dir; \
	done
	@ls -l build-dist/*.zip

test-dist-win: deps-test dist-win
	@$(stages_begin)
	@$(STAGES) run dist-win-zips \
	  tests/dist/check_win_zips.sh build-dist $(VERSION) $(WIN32_X64) $(WIN32_I686) resources/VELNO.MID
	@$(stages_end)

# VELNO.EXE and velno-sim.exe for Windows, cross-compiled with mingw-w64,
# 32-bit and 64-bit: the project's own CMake build with a toolchain file.
WIN32_I686 := build-win32-i686
WIN32_X64  := build-win32-x64

$(WIN32_I686)/build.ninja:
	cmake -S . -B $(WIN32_I686) $(CMAKE_GEN) -DVELNO_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/shell/win32/toolchain-i686-w64-mingw32.cmake \
	  -DVELNO_NATIVE_BUILD=$(CURDIR)/$(BUILD)

$(WIN32_X64)/build.ninja:
	cmake -S . -B $(WIN32_X64) $(CMAKE_GEN) -DVELNO_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/shell/win32/toolchain-x86_64-w64-mingw32.cmake \
	  -DVELNO_NATIVE_BUILD=$(CURDIR)/$(BUILD)

win32: deps-win32 $(WIN32_I686)/build.ninja $(WIN32_X64)/build.ninja
	cmake --build $(WIN32_I686) -j $(JOBS)
	cmake --build $(WIN32_X64) -j $(JOBS)
	@ls -l $(WIN32_I686)/VELNO.EXE $(WIN32_X64)/VELNO.EXE

# Checks both executables' headers, imports and resources, and plays each
# under Wine: the 64-bit one in a 64-bit prefix, the 32-bit one in a 32-bit
# prefix (Debian's 32-bit Wine, from `make deps-test`).
# The two builds' tests run at once: each is mostly Wine starting and the
# game's timer running in its own prefix and Xvfb display, so together they
# take little longer than one. Each stage's output is shown when both end.
test-win32: deps-test win32 build
	@$(stages_begin)
	@mkdir -p $(TEST_RESULTS)
	@$(STAGES) ctest win32-i686 $(WIN32_I686) --output-on-failure \
	  >$(TEST_RESULTS)/win32-i686.log 2>&1 & \
	$(STAGES) ctest win32-x64 $(WIN32_X64) --output-on-failure \
	  >$(TEST_RESULTS)/win32-x64.log 2>&1; \
	wait; cat $(TEST_RESULTS)/win32-i686.log $(TEST_RESULTS)/win32-x64.log
	@$(stages_end)

# velno-sim.wasm, a WASI command for WebAssembly, built with Debian's clang and
# its wasm32 libraries; tools/velno-sim-wasm runs it on Node.js. The glyphs of
# the frame's texts are baked by the native build's velno-glyph-baker.
$(BUILD_WASM)/build.ninja: | $(BUILD)/build.ninja
	cmake -S . -B $(BUILD_WASM) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -D$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-wasm32-wasi.cmake \
	  -DVELNO_NATIVE_BUILD=$(CURDIR)/$(BUILD)

wasm: deps-wasm $(BUILD_WASM)/build.ninja
	$(call settle,$(BUILD_WASM),$(WERROR))
	cmake --build $(BUILD_WASM) -j $(JOBS)
	@ls -l $(BUILD_WASM)/velno-sim.wasm

# The game in a browser: build-web/site, a static folder any web server
# serves (python3 -m http.server -d build-web/site). velno.wasm is built with
# the WebAssembly toolchain; the native build bakes the glyphs and renders
# the music to Ogg Vorbis and draws the installed page's icons.
$(BUILD_WEB)/build.ninja: | $(BUILD)/build.ninja
	cmake -S . -B $(BUILD_WEB) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELNO_WEB=ON -D$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-wasm32-wasi.cmake \
	  -DVELNO_NATIVE_BUILD=$(CURDIR)/$(BUILD) \
	  -DVELNO_MUSIC_OGG=$(CURDIR)/$(BUILD)/resources/VELNO.ogg \
	  -DVELNO_ICON_PNG=$(CURDIR)/$(BUILD)/tools/velno-icon-png

web: deps-web $(BUILD_WEB)/build.ninja
	$(call settle,$(BUILD_WEB),$(WERROR))
	cmake --build $(BUILD) -j $(JOBS) --target velno-glyph-baker velno-music-ogg velno-icon-png
	cmake --build $(BUILD_WEB) -j $(JOBS) --target site
	@echo "The site is in $(BUILD_WEB)/site: python3 -m http.server -d $(BUILD_WEB)/site"

# playwright-core for the browser tests, from npm at the version of
# tests/web/package-lock.json; it drives Debian's chromium. axe-core checks
# the page's accessibility.
web-test-deps: deps-test
	cd tests/web && { [ -d node_modules/playwright-core ] && [ -d node_modules/axe-core ] || \
	  npm ci --no-audit --no-fund; }

# The launcher's test, and the cross-platform check: the same games, byte for
# byte, on Linux, under Wine (64-bit and 32-bit) and under Node.js, and each
# platform's replays played back on the other three; the frames painted in
# wasm against native ones.
test-wasm: deps-test wasm win32 build
	@$(stages_begin)
	@$(STAGES) ctest wasm $(BUILD_WASM) --output-on-failure
	@$(stages_end)
