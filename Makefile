# Entry points for people and CI. Every target first installs what is
# missing (scripts/install-deps.sh), so a Debian 12 machine needs nothing
# but this repository and that script; see the README. The configurations
# themselves are CMake presets (CMakePresets.json): each target below is
# the preset's configure, build and test steps, in the build directory
# that the variables here name.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
CLANG_BUILD_DIR ?= build-clang
AARCH64_BUILD_DIR ?= build-aarch64
WASM_BUILD_DIR ?= build-wasm
WINDOWS_BUILD_DIR ?= build-windows
WEB_BUILD_DIR ?= build-web
JOBS ?= $(shell nproc)
# The presets read CI from the environment, where make's command line puts
# it too (CI=1: warnings become errors). The libraries that cross builds
# compile while configuring use JOBS.
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
MAKEFLAGS += --no-print-directory

# configure PRESET DIR [ARGS]: the preset's configuration in DIR. Its report
# goes to DIR/configure.log, shown when it fails; warnings and errors show.
configure = mkdir -p $(2) && { cmake --preset $(1) -B $(2) $(3) >$(2)/configure.log || { cat $(2)/configure.log; exit 1; }; }
# build DIR [ARGS]
build = cmake --build $(1) -j $(JOBS) $(2)
# test PRESET DIR
test = ctest --preset $(1) --test-dir $(2) -j $(JOBS)

.PHONY: all deps configure build test test-all test-release test-sanitize test-clang \
	test-aarch64 test-wasm test-windows test-web bench-web windows windows-zip web serve-web run run-glider bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@$(call configure,release,$(BUILD_DIR))

build: configure
	@$(call build,$(BUILD_DIR))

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
	$(call test,release,$(BUILD_DIR))

# The sanitizers' options and suppressions are built into the programs of
# this build, so a bare ctest in it applies them too.
test-sanitize: deps
	$(call configure,sanitize,$(ASAN_BUILD_DIR))
	$(call build,$(ASAN_BUILD_DIR))
	$(call test,sanitize,$(ASAN_BUILD_DIR))

test-clang: deps
	$(call configure,clang,$(CLANG_BUILD_DIR))
	$(call build,$(CLANG_BUILD_DIR))
	$(call test,clang,$(CLANG_BUILD_DIR))

# Cross suites: the headless parts, with GoogleTest and libjpeg-turbo built
# for the target from Debian's source packages on the first run (minutes;
# kept in the build directory's deps/).
test-aarch64:
	./scripts/install-deps.sh aarch64
	$(call configure,aarch64,$(AARCH64_BUILD_DIR))
	$(call build,$(AARCH64_BUILD_DIR))
	$(call test,aarch64,$(AARCH64_BUILD_DIR))

test-wasm:
	./scripts/install-deps.sh wasm
	$(call configure,wasm,$(WASM_BUILD_DIR))
	$(call build,$(WASM_BUILD_DIR))
	$(call test,wasm,$(WASM_BUILD_DIR))

# Windows: the programs and their tests cross-built with MinGW-w64, the zip
# for users, and the suite under Wine. The window tests of the zip's
# programs take their screenshot checkers and reference traces from the
# native build in BUILD_DIR.
windows-configure = $(call configure,windows,$(WINDOWS_BUILD_DIR),-DNATIVE_BUILD_DIR=$(abspath $(BUILD_DIR)))

windows:
	./scripts/install-deps.sh windows
	$(windows-configure)
	$(call build,$(WINDOWS_BUILD_DIR),--target flag glider simbench)

windows-zip:
	./scripts/install-deps.sh windows
	$(windows-configure)
	$(call build,$(WINDOWS_BUILD_DIR),--target windows_zip)
	mkdir -p dist && cp $(WINDOWS_BUILD_DIR)/particle-demos-windows-x64.zip dist/

test-windows: build
	./scripts/install-deps.sh windows
	$(windows-configure)
	$(call build,$(WINDOWS_BUILD_DIR))
	$(call test,windows,$(WINDOWS_BUILD_DIR))

# The web pages in dist/web: the web preset (WebAssembly, BUILD_WEB) and
# its target web, which writes the pages there.
web:
	./scripts/install-deps.sh web
	WEB_BUILD_DIR=$(WEB_BUILD_DIR) ./scripts/web.sh fetch
	$(call configure,web,$(WEB_BUILD_DIR))
	$(call build,$(WEB_BUILD_DIR),--target web)

serve-web:
	./scripts/web.sh serve

# The pages in Debian's Chromium, Firefox ESR and WebKitGTK (tests/web,
# node's test runner, through run.js, which starts Chromium and Firefox once
# for all files; WEB_ENGINES=chromium,firefox,webkit picks some): the same
# bits as the native simbench, input, terrain files, controls, and the
# picture against the desktop frame renderer (render-frame, under Xvfb).
test-web: configure web
	cmake --build $(BUILD_DIR) -j $(JOBS) --target simbench simbench_write_test_jpegs render-frame
	cd tests/web && NATIVE_BUILD=$(abspath $(BUILD_DIR)) node run.js

# Frames per second, processor per frame, page weight, first frame and
# steady-state allocations of each page in headless Chromium.
bench-web: web
	node tests/web/bench.js

run: build
	@$(abspath $(BUILD_DIR))/apps/flag/flag

run-glider: build
	@cd apps/glider/data && $(abspath $(BUILD_DIR))/apps/glider/glider

bench: build
	$(abspath $(BUILD_DIR))/tools/simbench/simbench

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(CLANG_BUILD_DIR) $(AARCH64_BUILD_DIR) $(WASM_BUILD_DIR) \
		$(WINDOWS_BUILD_DIR) $(WEB_BUILD_DIR) dist
