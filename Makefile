# Entry points for people and CI. Every target first installs what is
# missing (scripts/install-deps.sh), so a Debian 12 machine needs nothing
# but this repository and that script; see the README.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
CLANG_BUILD_DIR ?= build-clang
JOBS ?= $(shell nproc)
# CI builds turn every compiler warning into an error.
WERROR = -DCMAKE_COMPILE_WARNING_AS_ERROR=$(if $(CI),ON,OFF)
CTEST = ctest --output-on-failure -j $(JOBS)

.PHONY: all deps configure build test test-all test-release test-sanitize test-clang \
	test-aarch64 test-wasm test-windows test-web bench-web windows windows-zip web serve-web run run-glider bench clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(WERROR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The native suites: GCC, then GCC with AddressSanitizer and
# UndefinedBehaviorSanitizer (window tests included), then Clang.
test:
	$(MAKE) test-release
	$(MAKE) test-sanitize
	$(MAKE) test-clang

# Those, then the cross suites: Arm64 under emulation, WebAssembly under
# node, Windows under Wine, and the web pages in Chromium. What CI runs.
test-all:
	$(MAKE) test
	$(MAKE) test-aarch64
	$(MAKE) test-wasm
	$(MAKE) test-windows
	$(MAKE) test-web

test-release: build
	cd $(BUILD_DIR) && $(CTEST)

# The sanitizers' options and suppressions are built into the programs of
# this build, so a bare ctest in it applies them too.
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON $(WERROR)
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && $(CTEST)

test-clang: deps
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(WERROR)
	cmake --build $(CLANG_BUILD_DIR) -j $(JOBS)
	cd $(CLANG_BUILD_DIR) && $(CTEST)

test-aarch64:
	./scripts/install-deps.sh aarch64
	JOBS=$(JOBS) ./scripts/cross.sh aarch64

test-wasm:
	./scripts/install-deps.sh wasm
	JOBS=$(JOBS) ./scripts/cross.sh wasm

# Windows: the programs cross-built with MinGW-w64 (build-windows), a zip
# for users (dist/), and their tests under Wine, which compare simbench's
# traces with the native build's.
windows:
	./scripts/install-deps.sh windows
	JOBS=$(JOBS) ./scripts/windows.sh build

windows-zip:
	./scripts/install-deps.sh windows
	JOBS=$(JOBS) ./scripts/windows.sh zip

test-windows: build
	./scripts/install-deps.sh windows
	JOBS=$(JOBS) ./scripts/windows.sh test $(BUILD_DIR)

# The web pages in dist/web (scripts/web.sh): the install step fetches
# what the build needs, the build itself is offline.
web:
	./scripts/install-deps.sh web
	JOBS=$(JOBS) ./scripts/web.sh build

serve-web:
	./scripts/web.sh serve

# The pages in Debian's Chromium (tests/web, node's test runner): the same
# bits as the native simbench, input, terrain files, controls, and the
# picture against the desktop frame renderer (render-frame, under Xvfb).
test-web: configure web
	cmake --build $(BUILD_DIR) -j $(JOBS) --target simbench simbench_write_test_jpegs render-frame
	cd tests/web && NATIVE_BUILD=$(abspath $(BUILD_DIR)) node --test

# Frames per second, processor per frame, page weight, first frame and
# steady-state allocations of each page in headless Chromium.
bench-web: web
	node tests/web/bench.js

run: build
	./$(BUILD_DIR)/apps/flag/flag

run-glider: build
	cd apps/glider/data && ../../../$(BUILD_DIR)/apps/glider/glider

bench: build
	./$(BUILD_DIR)/tools/simbench/simbench

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(CLANG_BUILD_DIR) build-aarch64 build-wasm build-web build-windows dist
