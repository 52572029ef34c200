# Front door: `make test` builds everything and runs every test through
# CTest; `make demo` renders the effect on the built-in moving subject.

BUILD ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo
DEMO ?= demo
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build test fuzz test-windows dist demo readme-pictures clean

all: build

deps:
	@bash scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	$(MAKE) fuzz

# The host-call fuzz target (clang, ASan, UBSan), built in its own folder and
# run for a bounded time over the seed corpus; `make fuzz FUZZ_SECONDS=1800`
# for a long run.
fuzz:
	JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh $(BUILD)-fuzz

# The Windows DLL, cross-built with MinGW-w64, and its tests and vyx-render.exe
# run under Wine (installs what it needs as root; see scripts/test-windows.sh).
test-windows:
	BUILD_WINDOWS=$(BUILD)-windows JOBS=$(JOBS) bash scripts/test-windows.sh

# The release archives, from clean release builds, checked as a user would
# find them: dist/VyxOrvane-<version>-windows-x64.zip, ...-linux-x86_64.tar.gz
# and their SHA-256 sums (see scripts/dist.sh).
dist:
	JOBS=$(JOBS) bash scripts/dist.sh

demo: build
	$(BUILD)/host/vyx-render --input subject --size 960x540 --frames 48 --fps 24 \
		--out $(DEMO)/frames --sheet $(DEMO)/contact_sheet.png --gif $(DEMO)/preview.webp
	@echo "Demo frames in $(DEMO)/frames, contact sheet $(DEMO)/contact_sheet.png, preview $(DEMO)/preview.webp"

# The README's pictures: the demo's preview as docs/preview.webp and one
# picture per debris material in docs/materials/ (see scripts/readme-pictures.sh).
readme-pictures: demo
	bash scripts/readme-pictures.sh $(BUILD) $(DEMO)

clean:
	rm -rf $(BUILD) $(BUILD)-windows $(BUILD)-windows.configure.log $(BUILD)-fuzz $(BUILD)-fuzz.configure.log $(DEMO)
	rm -rf build-dist build-dist-windows build-dist.configure.log build-dist-windows.configure.log dist
