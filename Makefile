# Loomtune: `make run` opens the player, `make test` runs every test,
# `make check` the unit and behaviour tests only.
BUILD_DIR ?= build
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# ON or OFF: warnings as errors. make test turns it on; unset, the build keeps what it had.
WERROR ?=
WERROR_OPTION = $(if $(WERROR),-DLOOMTUNE_WERROR=$(WERROR))
FORMATTED = $(shell find src tests bench -name '*.cpp' -o -name '*.h')

.PHONY: setup configure build sanitized-build run check test format-check install bench soak fuzz clean

setup:
	@./scripts/install-deps.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(WERROR_OPTION) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

sanitized-build: setup
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOMTUNE_SANITIZE=address,undefined $(WERROR_OPTION) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/loomtune

check: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

test: WERROR = ON
test: format-check build sanitized-build
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

format-check: setup
	@clang-format --dry-run --Werror $(FORMATTED)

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
