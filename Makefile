# Entry points for people and CI. Each target installs what is missing first,
# so that a fresh Debian 12 machine needs nothing but this repository.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test test-release test-sanitize run run-glider bench clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The whole suite, then the whole suite again built with AddressSanitizer
# and UndefinedBehaviorSanitizer, window tests included.
test:
	$(MAKE) test-release
	$(MAKE) test-sanitize

test-release: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

SANITIZER_ENV = \
	ASAN_OPTIONS=exitcode=86:allocator_may_return_null=1:detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=exitcode=86:halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

run: build
	./$(BUILD_DIR)/apps/flag/flag

run-glider: build
	cd apps/glider/data && ../../../$(BUILD_DIR)/apps/glider/glider

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
