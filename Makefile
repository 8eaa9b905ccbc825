# Entry points; everything real lives in CMake.
JOBS ?= $(shell nproc)

.PHONY: setup build test asan bench play clean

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

play: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./build/release/src/app/stackfall

clean:
	rm -rf build
