# Front door: `make test` builds everything and runs every test through
# CTest; `make demo` renders the effect on the built-in moving subject.

BUILD ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo
DEMO ?= demo

.PHONY: all deps configure build test demo clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

demo: build
	$(BUILD)/host/vyx-render --input subject --size 960x540 --frames 48 --fps 24 \
		--out $(DEMO)/frames --sheet $(DEMO)/contact_sheet.png
	@echo "Demo frames in $(DEMO)/frames, contact sheet $(DEMO)/contact_sheet.png"

clean:
	rm -rf $(BUILD) $(DEMO)
