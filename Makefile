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

.PHONY: all deps configure build release-build run test bench check-content clean format fuzz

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

# Fuzzing needs clang (not part of the normal setup: `apt-get install clang`). Each target
# runs FUZZ_SECONDS, starting from its seeds in tests/fuzz/corpus/<target>/; what it learns
# goes to build-fuzz/corpus/<target>/, crashes to build-fuzz/crashes/.
FUZZ_SECONDS ?= 60
FUZZ_BUILD := build-fuzz
FUZZ_TARGETS := json scene prefab scenario host prefs
FUZZ_FLAGS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DTOVAK_BENCH=OFF -DTOVAK_FRONTEND=OFF -DTOVAK_FUZZ_ENGINE=libfuzzer \
	"-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
	"-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"

fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang: apt-get install clang"; exit 1; }
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja $(FUZZ_FLAGS) > $(FUZZ_BUILD).configure.log 2>&1 || (cat $(FUZZ_BUILD).configure.log; exit 1)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@mkdir -p $(FUZZ_BUILD)/crashes
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-sanitize build-release build-fuzz build.configure.log build-sanitize.configure.log build-release.configure.log build-fuzz.configure.log
