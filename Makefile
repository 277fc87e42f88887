# Top-level entry points; see README.md.
BUILD_DIR ?= build
DEB_DIR ?= build-deb
SANITIZE_DIR ?= build-sanitize
BENCH_DIR ?= build-bench
LINT_DIR ?= build-lint
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 20
# Empty: a fresh random seed per run. The smoke run in `make test` fixes it, so that CI
# repeats exactly the mutations a local run has already been through.
FUZZ_SEED ?=
JOBS ?= $(shell nproc)
CLANG_FORMAT ?= clang-format
CLANG_TIDY ?= clang-tidy-14
RUN_CLANG_TIDY ?= run-clang-tidy-14
CMAKE_FLAGS ?=

.PHONY: all bootstrap bootstrap-build bootstrap-package build run test test-sanitize bench fuzz \
  fuzz-build format lint lint-format lint-tidy package lint-package test-package dist test-dist \
  startup-order cross-test

all: build

# The developer's set: everything the tests, benchmarks, fuzzing and lint need.
bootstrap:
	./scripts/bootstrap.sh test

bootstrap-build:
	./scripts/bootstrap.sh build

bootstrap-package:
	./scripts/bootstrap.sh package

build: bootstrap
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DLS_WERROR=ON -DLS_BUILD_TESTS=ON \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the tool and its installed files: a first configure leaves the tests out (they need
# the developer's set); a build directory configured with tests keeps them, unbuilt.
RUN_TESTS_FLAG = $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DLS_BUILD_TESTS=OFF)
run: bootstrap-build
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DLS_WERROR=ON $(RUN_TESTS_FLAG) \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target license-summary ls_docs
	./$(BUILD_DIR)/license-summary -p examples/license.zip

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) test-dist
	$(MAKE) test-package
	$(MAKE) test-sanitize
	$(MAKE) fuzz FUZZ_SECONDS=$(FUZZ_SMOKE_SECONDS) FUZZ_SEED=1
	$(MAKE) lint

test-sanitize: bootstrap
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLS_WERROR=ON \
	  -DLS_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The tests of a cross build for ARCH (arm64, s390x or i386) under qemu-user; see
# scripts/cross_test.sh. Not part of `make test`: a run takes long under the emulator.
cross-test:
	./scripts/bootstrap.sh cross
	JOBS=$(JOBS) ./scripts/cross_test.sh $(ARCH) build-cross-$(ARCH)

bench: bootstrap
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DLS_BUILD_TESTS=OFF \
	  -DLS_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	./bench/run.sh $(BENCH_DIR)

# Records which functions a short run of the Release binary executes, for the linker to
# lay them out together (see scripts/make_startup_order.py). Commit the new list.
startup-order: bootstrap
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DLS_BUILD_TESTS=OFF \
	  -DLS_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target license-summary
	python3 scripts/make_startup_order.py $(BENCH_DIR)/license-summary examples/license.zip \
	  src/main/startup-order.txt

# libFuzzer targets under clang, ASan and UBSan; each runs FUZZ_SECONDS on its seeds.
fuzz-build: bootstrap
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DLS_BUILD_FUZZ=ON -DLS_BUILD_TESTS=OFF -DLS_WERROR=ON \
	  $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	FUZZ_SEED=$(FUZZ_SEED) sh fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

format:
	git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format -i

# Our own sources and headers; GoogleTest and the generated resource sources lie outside.
LINT_SOURCES = ^$(CURDIR)/(lib|license|package|i18n|resources|src|bench|tests)/

# Both halves fail on any finding. Generated tables opt out with `// clang-format off`.
lint: lint-format lint-tidy

lint-format:
	CLANG_FORMAT=$(CLANG_FORMAT) sh scripts/lint_format.sh

lint-tidy: bootstrap
	cmake -S . -B $(LINT_DIR) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DLS_BUILD_BENCH=ON $(CMAKE_FLAGS)
	if command -v $(RUN_CLANG_TIDY) >/dev/null 2>&1; then \
	  $(RUN_CLANG_TIDY) -clang-tidy-binary $(CLANG_TIDY) -p $(LINT_DIR) -j $(JOBS) -quiet \
	    -header-filter='$(LINT_SOURCES)' '$(LINT_SOURCES)'; \
	else \
	  python3 -c 'import json, re, sys; \
	    [print(e["file"], end="\0") for e in json.load(open(sys.argv[1])) \
	     if re.match(sys.argv[2], e["file"])]' \
	    $(LINT_DIR)/compile_commands.json '$(LINT_SOURCES)' > $(LINT_DIR)/tidy-sources && \
	  xargs -0 -r -n 1 -P $(JOBS) $(CLANG_TIDY) -p $(LINT_DIR) --quiet \
	    -header-filter='$(LINT_SOURCES)' < $(LINT_DIR)/tidy-sources; \
	fi

# The Debian package: dpkg-buildpackage builds the source and binary packages from a copy
# of the tree in $(DEB_DIR)/license-summary-VERSION/ (debian/rules: linked dynamically,
# hardened with dpkg-buildflags, the tests run unless DEB_BUILD_OPTIONS=nocheck). The .deb,
# the -dbgsym package, the source package, the .buildinfo and the .changes land in
# $(DEB_DIR)/.
package: bootstrap-package
	sh scripts/build_package.sh $(DEB_DIR) -j$(JOBS)

# lintian on the whole upload (source and binary), any tag but an overridden one fails.
lint-package: package
	./scripts/bootstrap.sh package-check
	lintian -I --pedantic --fail-on error,warning,info,pedantic $(DEB_DIR)/*.changes

# Two package builds without the tests from copies in differently named folders, compared
# byte for byte, the binary run from the unpacked .deb, the autopkgtest and lintian.
test-package: bootstrap
	sh tests/packaging/package_test.sh $(DEB_DIR)-test -j$(JOBS) || [ $$? -eq 77 ]

# A relocatable tarball of the static binary with its manual page, completion, copyright
# and changelog: $(BUILD_DIR)/license-summary-VERSION-ARCH.tar.gz.
dist: bootstrap-build
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DLS_WERROR=ON $(RUN_TESTS_FLAG) \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target dist

test-dist: dist
	sh tests/packaging/dist_test.sh $(BUILD_DIR)
