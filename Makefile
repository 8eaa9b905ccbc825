# Entry points; everything real lives in CMake.
JOBS ?= $(shell nproc)

.PHONY: setup build test asan bench play stress fuzz format format-check clean

setup:
	./scripts/setup

build: setup
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --preset debug -j $(JOBS)

asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./build/release/bench/stackfall-bench

# ARGS="..." passes its arguments to the game: make play ARGS="--fullscreen --seed 7"
play: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./build/release/src/app/stackfall $(ARGS)

# The long runs: 1,000 kills and 10,000 soak games, under ASan and UBSan.
stress: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target tests_stress
	STACKFALL_STRESS=full ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ./build/asan/tests/tests_stress

# Each fuzzer for FUZZ_SECONDS on the seeds in fuzz/corpus; what it finds goes to build/fuzz.
FUZZ_SECONDS ?= 60
FUZZERS := create_map json_helper saved_store script level_import
fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	@for f in $(FUZZERS); do \
	  mkdir -p build/fuzz/corpus/$$f build/fuzz/findings; \
	  echo "fuzz: $$f for $(FUZZ_SECONDS) s"; \
	  ./build/fuzz/fuzz/fuzz_$$f -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=build/fuzz/findings/$$f- \
	    build/fuzz/corpus/$$f fuzz/corpus/$$f || exit 1; \
	done

# Every C++ file of ours in the repository's clang-format style.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
format:
	clang-format -i $(FORMAT_FILES)
format-check:
	@clang-format --dry-run -Werror $(FORMAT_FILES)

clean:
	rm -rf build
