# Entry points; everything real lives in CMake.
JOBS ?= $(shell nproc)

.PHONY: setup build test asan bench play stress fuzz format format-check tidy clean screenshots web web-serve web-test web-bench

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
	./bench/window.sh build/release
	./build/release/bench/stackfall-server-bench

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
FUZZERS := create_map json_helper saved_store saved_play script level_import replay_text \
  replay_play daily_submission
# The saved-store fuzzers keep one game for the whole run, whose memory outlives each input;
# libFuzzer's check for an input that leaks would only see that, at four times the cost of the
# input. Leaks on their paths are the sanitizer build's tests' to find. The fast one also goes
# without libFuzzer's weighting of rare features, a seventh of its time for each input.
FUZZ_FLAGS_saved_store := -detect_leaks=0 -entropic=0
FUZZ_FLAGS_saved_play := -detect_leaks=0
# Both read the same stores.
FUZZ_SEEDS_saved_play := saved_store
# Both read the same replays.
FUZZ_SEEDS_replay_play := replay_text
# A fuzzer's own flags and seeds, from FUZZ_FLAGS_<name> and FUZZ_SEEDS_<name>, as a shell case
# over the names.
rparen := )
FUZZ_FLAGS_CASES := $(foreach f,$(FUZZERS),$(f)$(rparen) flags="$(FUZZ_FLAGS_$(f))"; seeds="$(or $(FUZZ_SEEDS_$(f)),$(f))";;)
fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	@for f in $(FUZZERS); do \
	  case $$f in $(FUZZ_FLAGS_CASES) esac; \
	  mkdir -p build/fuzz/corpus/$$f build/fuzz/findings; \
	  echo "fuzz: $$f for $(FUZZ_SECONDS) s"; \
	  ./build/fuzz/fuzz/fuzz_$$f -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=build/fuzz/findings/$$f- $$flags \
	    build/fuzz/corpus/$$f fuzz/corpus/$$seeds || exit 1; \
	done

# The browser build: the web preset of the top CMakeLists puts the page in build/web. The
# desktop build paints the icons and imports the levels.
WEB_PORT ?= 8080
web: setup
	JOBS=$(JOBS) ./scripts/setup-web
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS) --target stackfall level_data
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Serves build/web on 127.0.0.1 only.
web-serve: web
	node web/serve.mjs build/web $(WEB_PORT)

# The page in the system's chromium, driven by touch: the page with the tests' probes, in
# build/web-probed.
web-test: web
	cmake --build --preset web -j $(JOBS) --target stackfall_probed_page
	cd web && node --test --test-concurrency=1 tests/

# The browser build's first frame and busy frame, held to their targets (a quiet machine).
web-bench: web
	cmake --build --preset web -j $(JOBS) --target stackfall_probed_page
	cd web && node --test --test-concurrency=1 bench/

# The guides' picture of each mode, drawn headless from the scripts in docs/screenshots on
# scratch data folders, with a fixed seed and no ads so that the same build draws the same.
SHOT = ./build/debug/src/app/stackfall --headless --seed 7 --ads none
screenshots: build
	@for mode in classic hard; do \
	  rm -rf build/screenshots/$$mode && mkdir -p build/screenshots/$$mode && \
	  $(SHOT) --data-dir build/screenshots/$$mode --script docs/screenshots/$$mode.txt \
	    --screenshot docs/images/$$mode.png 2>/dev/null || exit 1; \
	done
	@$(SHOT) --level 12 --script docs/screenshots/level.txt --screenshot docs/images/level.png \
	  2>/dev/null
	@rm -rf build/screenshots/daily && mkdir -p build/screenshots/daily && \
	  $(SHOT) --day 2026-12-24 --data-dir build/screenshots/daily \
	    --script docs/screenshots/daily.txt --screenshot docs/images/daily.png 2>/dev/null
	@$(SHOT) --level 5 --seconds 3 --screenshot-size 360 640 --screenshot docs/images/phone.png \
	  2>/dev/null
	@for shot in watch replays; do \
	  rm -rf build/screenshots/$$shot && mkdir -p build/screenshots/$$shot && \
	  $(SHOT) --data-dir build/screenshots/$$shot --script docs/screenshots/$$shot.txt \
	    --screenshot docs/images/$$shot.png 2>/dev/null || exit 1; \
	done
	@echo "screenshots: docs/images/classic.png, hard.png, level.png, daily.png, phone.png," \
	  "watch.png, replays.png"

# Every C++ file of ours in the repository's clang-format style.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
format:
	clang-format -i $(FORMAT_FILES)
format-check:
	@clang-format --dry-run -Werror $(FORMAT_FILES)

# clang-tidy over our own sources and tests with the checks of .clang-tidy (tests/.clang-tidy
# for the tests); any finding fails. tests/build holds files that must not compile: left out.
tidy: build
	# The build's flags are GCC's; clang-tidy reads them with clang and skips the ones it lacks.
	run-clang-tidy -quiet -p build/debug -j $(JOBS) -extra-arg=-Wno-unknown-warning-option \
	  '$(CURDIR)/src/' '$(CURDIR)/tools/' '$(CURDIR)/tests/(?!build/)'

clean:
	rm -rf build
