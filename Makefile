# Loomtune: `make run` opens the player, `make test` runs every test,
# `make check` the unit and behaviour tests only, `make deb` builds the Debian package.
BUILD_DIR ?= build
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# Where make deb puts the Debian package, and the fresh Debian that make deb-check tries it in.
DEB_DIR ?= build-deb
FRESH_ROOT ?= /tmp/fresh-deb
# ON or OFF: warnings as errors. make test turns it on; unset, the build keeps what it had.
WERROR ?=
WERROR_OPTION = $(if $(WERROR),-DLOOMTUNE_WERROR=$(WERROR))
FORMATTED = $(shell find src tests bench -name '*.cpp' -o -name '*.h')

.PHONY: setup test-setup package-setup configure test-configure player build sanitized-build run check test format-check install bench soak fuzz damaged-corpus deb deb-check clean

# The player's packages; package-setup adds those of make deb and make deb-check,
# test-setup those and the ones of the tests and benchmarks.
setup:
	@./scripts/install-deps.sh

test-setup:
	@./scripts/install-deps.sh --tests

package-setup:
	@./scripts/install-deps.sh --package

# A build folder that make run starts is configured without the tests; once
# the tests are configured in it, it keeps them.
configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(WERROR_OPTION) \
	  $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DLOOMTUNE_TESTS=OFF) >/dev/null

test-configure: test-setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(WERROR_OPTION) \
	  -DLOOMTUNE_TESTS=ON >/dev/null

player: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target loomtune loomtune_icons

build: test-configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

sanitized-build: test-setup
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOMTUNE_SANITIZE=address,undefined $(WERROR_OPTION) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

run: player
	$(BUILD_DIR)/src/loomtune

check: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

test: WERROR = ON
test: format-check build sanitized-build
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The sources keep clang-format 14's layout; other versions lay some lines out
# otherwise, so the check runs with 14 only. FORMAT_STRICT=1 (CI) fails without it.
FORMATTER = $(shell command -v clang-format-14)
format-check: test-setup
	@if [ -n "$(FORMATTER)" ]; then $(FORMATTER) --dry-run --Werror $(FORMATTED); \
	elif [ "$(FORMAT_STRICT)" = 1 ]; then echo "format check: clang-format-14 is not installed" >&2; exit 1; \
	else echo "format check skipped: it needs clang-format 14, which this release does not ship"; fi

install: player
	cmake --install $(BUILD_DIR)

bench: build
	./bench/run-benchmarks.sh $(BUILD_DIR)

soak: build
	./bench/run-soak.sh $(BUILD_DIR)

fuzz: build
	./tests/fuzz/run-fuzz.sh play_list_reader
	SEED_WRITER=$(BUILD_DIR)/tests/support/loomtune_write_crafted_modules ./tests/fuzz/run-fuzz.sh module_screening

# Every copy of the damaged module corpus under valgrind, not only the sample that make test runs.
damaged-corpus: build
	cd $(BUILD_DIR) && LOOMTUNE_FULL_CORPUS=1 ctest --output-on-failure -j $(JOBS) -R DamagedCorpusUnderValgrind

# The Debian package, built with dpkg-buildpackage from a clean copy of the tree.
deb: package-setup
	./scripts/build-deb.sh $(DEB_DIR) $(JOBS)

# Installs the package in a fresh Debian (debootstrap, as root), starts it and
# removes it again; slow, so not part of make test.
deb-check: deb
	FRESH_ROOT=$(FRESH_ROOT) ./tests/packaging/fresh_root_test.sh $(DEB_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(DEB_DIR)
