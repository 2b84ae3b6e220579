# Loomtune: `make run` opens the player, `make test` runs every test.
BUILD_DIR ?= build
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: setup configure build sanitized-build run test install bench soak fuzz clean

setup:
	@./scripts/install-deps.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

sanitized-build: setup
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOMTUNE_SANITIZE=address,undefined >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/loomtune

test: build sanitized-build
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)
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
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
