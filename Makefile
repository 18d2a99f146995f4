# Front door: `make run` builds and plays, `make test` builds and passes every test.
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/.
# Developer and CI builds treat warnings as errors; `make test` also compiles the optimised
# Release configuration (build-release/, not run), whose warnings differ from the default build's.
SANITIZE ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SANITIZE),1)
BUILD ?= build-sanitize
CMAKE_FLAGS += -DTOVAK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTOVAK_BENCH=OFF
else
BUILD ?= build
endif
CMAKE_FLAGS += -DTOVAK_WERROR=ON
RELEASE_BUILD := build-release
RELEASE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DTOVAK_WERROR=ON -DTOVAK_BENCH=OFF
TOVAK := $(BUILD)/app/tovak
ARGS ?=

.PHONY: all deps configure build release-build run test bench check-content clean format

all: build

deps:
	@scripts/setup-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Compiles only: the tests run on the default build.
release-build: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja $(RELEASE_FLAGS) > $(RELEASE_BUILD).configure.log 2>&1 || (cat $(RELEASE_BUILD).configure.log; exit 1)
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

run: build
	$(TOVAK) --content content $(ARGS)

check-content: build
	$(TOVAK) --content content check-content

# The Release build comes before ctest so CTest's summary stays the last thing printed.
test: build $(if $(filter 1,$(SANITIZE)),,release-build)
	$(TOVAK) --content content check-content
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done
	@echo "== survival"; for n in 10 50 200 500; do $(BUILD)/bench/survival/survival --n $$n || exit 1; done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-sanitize build-release build.configure.log build-sanitize.configure.log build-release.configure.log
