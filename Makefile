# Tamsel: the two everyday commands are `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/tamsel ]; then ./$(BUILD)/tamsel; else echo "make run: everything is built, but the editor window is not there yet; use $(BUILD)/tamsel-cli (validate, format) meanwhile."; fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/tamsel_bench

clean:
	rm -rf $(BUILD)
