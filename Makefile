# Set-up, build, run and test on a Debian machine.
#   make run   install what is missing, build, start the program
#   make test  install what is missing, build, run every test

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

PACKAGES = cmake ninja-build pkg-config g++ ccache libgtest-dev libgmock-dev \
	libbenchmark-dev qt6-base-dev qt6-base-private-dev libsqlite3-dev fonts-liberation2 \
	fonts-dejavu-core fonts-noto-core poppler-utils ghostscript xvfb xauth openbox \
	mdbtools-dev libglib2.0-dev zint zlib1g-dev \
	libburn-dev libisofs-dev libcurl4-openssl-dev xorriso python3-pyftpdlib \
	libharfbuzz-dev libfontconfig-dev libcups2-dev cups libxcb1-dev libxcb-xtest0-dev

# A clone anywhere shares the compiler cache of every other clone: paths
# below the project are hashed relative to it.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test bench bench-peer clean

# Installs the Debian packages that are missing; refreshes the package lists
# only when a package cannot be found.
deps:
	@missing=""; for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		export DEBIAN_FRONTEND=noninteractive; \
		$(SUDO) apt-get install -y --no-install-recommends $$missing || \
		{ $(SUDO) apt-get update && $(SUDO) apt-get install -y --no-install-recommends $$missing; }; \
	fi

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ "$$QT_QPA_PLATFORM" != offscreen ]; then \
		echo "No display found: run it under X with 'xvfb-run -a $(BUILD_DIR)/shell/pendwin'."; \
	else \
		$(BUILD_DIR)/shell/pendwin; \
	fi

# A test that hangs fails after ten minutes, by name, instead of holding up
# the run: the longest take under four.
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Not part of CI: installs the peer (glabels 3) and times it beside us.
bench-peer: build
	$(SUDO) apt-get install -y --no-install-recommends glabels xvfb xauth
	bench/peer/run.sh $(BUILD_DIR) $(or $(PEER_PAGES),100)

clean:
	rm -rf $(BUILD_DIR)
