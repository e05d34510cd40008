# Tamsel: the two everyday commands are `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tamsel

# A test that fails is run once more: one screen test has been seen to fail
# rarely under a full parallel run, and a second failure is a real one.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

bench: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/tamsel_bench
	./bench/startup.sh $(BUILD)

# A .deb of the editor and the command-line tool, in $(BUILD)/.
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)

.PHONY: fuzz test-sanitized test-tsan
# None is part of `make test`: each has a build folder of its own.
fuzz:
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) ./scripts/fuzz

test-sanitized:
	./scripts/test-sanitized

# The painting threads under ThreadSanitizer: the render and canvas tests.
test-tsan:
	JOBS=$(JOBS) ./scripts/test-tsan
