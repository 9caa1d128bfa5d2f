# Entry points for people and CI. Each target installs what is missing first,
# so that a fresh Debian 12 machine needs nothing but this repository.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test test-sanitize run run-glider bench clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	./$(BUILD_DIR)/apps/flag/flag

run-glider: build
	cd apps/glider/data && ../../../$(BUILD_DIR)/apps/glider/glider

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
