# The README's commands. Each installs what is missing, configures and builds first.
PRESET ?= release
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),-DSL_WERROR=ON,)
ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2

.PHONY: play test build bench deps asan-test fuzz clean install uninstall
PREFIX ?= /usr/local

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset $(PRESET) $(WERROR) > build-configure.log || (cat build-configure.log; exit 1)
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	build/$(PRESET)/bin/streetline $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

# The fuzz targets build in their own preset (clang, sanitizers), apart from the game's build.
fuzz: deps
	@cmake --preset fuzz $(WERROR) > build-configure-fuzz.log || (cat build-configure-fuzz.log; exit 1)
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench: build
	@bash scripts/run-benchmarks.sh build/$(PRESET)

# Installs the game under PREFIX (bin/, share/streetline, the desktop entry and the icon); the
# list of installed files stays in the build folder for uninstall.
install: build
	cmake --install build/$(PRESET) --prefix $(PREFIX)

uninstall:
	@test -f build/$(PRESET)/install_manifest.txt || (echo "nothing installed from build/$(PRESET)"; exit 1)
	xargs -d '\n' rm -f -- < build/$(PRESET)/install_manifest.txt

clean:
	rm -rf build build-configure.log build-configure-fuzz.log
