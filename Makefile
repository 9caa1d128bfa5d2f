# Entry points for people and CI: each target installs what is missing
# (scripts/install-deps.sh), so that a Debian 12 machine needs nothing but
# this repository, then runs a CMake preset (CMakePresets.json), which holds
# the configuration and its build directory. Make only sequences what one
# preset cannot: the suites in turn, the Windows suite after the native
# build whose checkers it uses, the browser suite after the native programs
# it compares the pages with.
#
# JOBS: parallel jobs (default: every core). CI=1 or CI=true: compiler
# warnings are errors (the presets read it from the environment, where
# make's command line puts it too). NODE: the node that runs the browser
# suite (default: the installed one; a path, or a command on PATH).
JOBS ?= $(shell nproc)
NODE ?= node
# Only the suite's command takes it: the builds, Emscripten among them, keep
# the installed node.
unexport NODE
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)
MAKEFLAGS += --no-print-directory

# The release preset's build directory, whose programs run, bench and the
# browser and Windows suites use. Its configuration's report goes to
# configure.log there and shows only when it fails (warnings and errors
# show), so that make run shows little more than what it rebuilds.
native := $(CURDIR)/build
configure-native = mkdir -p $(native) && { cmake --preset release >$(native)/configure.log || \
	{ cat $(native)/configure.log; exit 1; }; }

.PHONY: all deps build test test-all test-release test-sanitize test-clang test-aarch64 test-wasm \
	test-windows test-web test-web-node18 bench-web windows windows-zip web serve-web run run-glider bench clean

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	@$(configure-native) && cmake --build --preset release

# The native suites: GCC, then GCC with AddressSanitizer and
# UndefinedBehaviorSanitizer (window tests included), then Clang.
test:
	$(MAKE) test-release
	$(MAKE) test-sanitize
	$(MAKE) test-clang

# Those, then the cross suites: Arm64 under emulation, WebAssembly under
# node, Windows under Wine, and the web pages in browsers: all three engines
# under Debian 12's node, which a bare Debian 12 has, then Chromium under the
# installed node when that is another (a newer one). What CI runs.
test-all:
	$(MAKE) test
	$(MAKE) test-aarch64
	$(MAKE) test-wasm
	$(MAKE) test-windows
	$(MAKE) test-web-node18
	@if [ "$$(node --version)" = "$$($(node18) --version)" ]; then \
		echo "The installed node is Debian 12's: the browser suite ran under it."; \
	else \
		echo "WEB_ENGINES=chromium $(MAKE) test-web"; \
		WEB_ENGINES=chromium $(MAKE) test-web; \
	fi

test-release test-sanitize test-clang: deps
	cmake --workflow --preset $(@:test-%=%)

# Cross suites: the headless parts, with GoogleTest and libjpeg-turbo built
# for the target from Debian's source packages on the first run (minutes;
# kept in the build directory's deps/). The WebAssembly build also builds
# the web pages.
test-aarch64 test-wasm:
	./scripts/install-deps.sh native $(@:test-%=%)
	cmake --workflow --preset $(@:test-%=%)

# Windows: the programs and their tests cross-built with MinGW-w64, the zip
# for users, and the suite under Wine, whose window tests take their
# screenshot checkers and reference traces from the native build. The
# suite's preset runs a failed test once more: Wine can drop a program.
windows:
	./scripts/install-deps.sh native windows
	cmake --preset windows
	cmake --build --preset windows --target flag glider simbench

windows-zip:
	./scripts/install-deps.sh native windows
	cmake --preset windows
	cmake --build --preset windows --target windows_zip
	mkdir -p dist && cp build-windows/particle-demos-windows-x64.zip dist/

test-windows: build
	./scripts/install-deps.sh native windows
	cmake --workflow --preset windows

# The web pages in dist/web, from the WebAssembly build without its tests:
# neither GoogleTest nor any test package is needed.
web:
	./scripts/install-deps.sh web
	cmake --workflow --preset web

serve-web:
	@./scripts/web.sh serve

# The pages in Debian's Chromium, Firefox ESR and WebKitGTK (tests/web,
# node's test runner, through run.js, which starts Chromium and Firefox once
# for all files; WEB_ENGINES=chromium,firefox,webkit picks some): the same
# bits as the native simbench, input, terrain files, controls, and the
# picture against the desktop frame renderer (render-frame, under Xvfb).
test-web:
	./scripts/install-deps.sh native web test-web
	@$(configure-native)
	cmake --build --preset release --target simbench simbench_write_test_jpegs render-frame
	cmake --workflow --preset web
	cd tests/web && NATIVE_BUILD=$(native) $(NODE) run.js

# The browser suite under Debian 12's own node (18.x), unpacked into
# build-node18 whatever node is installed: the browsers and Emscripten are
# not touched by it.
node18 := $(CURDIR)/build-node18/usr/bin/node
test-web-node18:
	./scripts/install-deps.sh node18
	$(MAKE) test-web NODE=$(node18)

# Frames per second, processor per frame, page weight, first frame and
# steady-state allocations of each page in headless Chromium.
bench-web: web
	./scripts/install-deps.sh test-web
	node tests/web/bench.js

# The programs in the foreground; Ctrl-C stops them quietly, an error of
# theirs fails (scripts/run-program.sh).
run: build
	@./scripts/run-program.sh $(native)/apps/flag/flag

run-glider: build
	@cd apps/glider/data && exec $(CURDIR)/scripts/run-program.sh $(native)/apps/glider/glider

bench: build
	$(native)/tools/simbench/simbench

# The presets' build directories, Debian 12's node and what the targets put
# in dist/.
clean:
	rm -rf build build-asan build-clang build-aarch64 build-wasm build-windows build-node18 dist
