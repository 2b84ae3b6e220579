# Loomtune: `make run` opens the player, `make test` runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: setup configure build run test install bench soak fuzz clean

setup:
	@./scripts/install-deps.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/loomtune

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD_DIR)

bench: build
	./bench/run-benchmarks.sh $(BUILD_DIR)

soak: build
	./bench/run-soak.sh $(BUILD_DIR)

fuzz: setup
	./tests/fuzz/run-fuzz.sh

clean:
	rm -rf $(BUILD_DIR)
