# The two commands of the README: `make play` and `make test`. Both install what the build
# needs on a fresh Debian machine first.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?=

DEB_PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev \
  libsdl2-ttf-dev libchipmunk-dev nlohmann-json3-dev xvfb libmp3lame-dev lame libcairo2-dev \
  zlib1g-dev libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev openjdk-17-jdk-headless \
  clang-14 libclang-rt-14-dev fonts-dejavu-core xauth x11-utils gnuplot-nox clang-tidy-14 clang-format-14 \
  imagemagick time pmccabe

.PHONY: deps configure build play test install clean bench bench-window bench-peers screenshots balance soak monkey \
  tidy format format-check \
  web-deps web web-serve web-test bench-web

# Installs the missing Debian packages: with apt-get as root, else prints the line to run.
deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/bin/moonblade

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	for b in $(BUILD)/bin/bench_*; do $$b; done

# Peak memory of every first screen, a battle's CPU per frame against a bare SDL2 program
# filling the same pixels, and start-up, of the windowed game under Xvfb. linux-perf is the
# sampling profiler the breakdowns in docs/performance.md were taken with (perf record).
BENCH_DEB_PACKAGES := linux-perf
bench-window: build
	$(MAKE) deps DEB_PACKAGES="$(BENCH_DEB_PACKAGES)"
	bench/window/bench_window.sh $(BUILD)

# The windowed battle's CPU per frame and peak memory beside two unrelated games from Debian's
# packages, run the same way on the same cores (bench/window/bench_peers.sh); not in `make test`.
PEER_DEB_PACKAGES := supertux pekka-kana-2 xdotool
bench-peers: build
	$(MAKE) deps DEB_PACKAGES="$(PEER_DEB_PACKAGES)"
	bench/window/bench_peers.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)

# The README's pictures: a scripted tour of the screens from a fresh save, in a window under
# Xvfb (or SDL's off-screen window where Xvfb is missing).
# One tour in a window (an off-screen one where there is no display): $(1) the script, $(2) a
# save to start from (or nothing for a fresh one), $(3) more options.
define screenshot_tour
	rm -rf $(BUILD)/screenshot-save $(BUILD)/screenshot-config && mkdir -p $(BUILD)/screenshot-save
	$(if $(2),cp $(2) $(BUILD)/screenshot-save/settings.txt)
	if command -v xvfb-run >/dev/null; then \
	  SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$(abspath $(BUILD))/screenshot-config \
	    xvfb-run -a -s "-screen 0 1024x768x24" ./$(BUILD)/bin/moonblade \
	    --script $(1) --data-dir $(BUILD)/screenshot-save $(3); \
	else \
	  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen XDG_CONFIG_HOME=$(abspath $(BUILD))/screenshot-config \
	    ./$(BUILD)/bin/moonblade \
	    --script $(1) --data-dir $(BUILD)/screenshot-save $(3); \
	fi
endef

screenshots: build
	$(call screenshot_tour,docs/screenshots/tour.txt,,--clock 1700000000 --seed 4)
	$(call screenshot_tour,docs/screenshots/tour-map.txt,docs/screenshots/tour-map.save,--clock 1700000000 --seed 4)
	$(call screenshot_tour,docs/screenshots/tour-boss.txt,docs/screenshots/tour-boss.save,--tollgate 9)
	$(call screenshot_tour,docs/screenshots/tour-first.txt,,--story --ask-soul-gain)
	$(call screenshot_tour,docs/screenshots/tour-screens.txt,docs/screenshots/tour-screens.save,--clock 1700000000 --seed 4)
	$(call screenshot_tour,docs/screenshots/tour-first-battle.txt,,--clock 1700000000 --seed 4 --tollgate 1)
	rm -rf $(BUILD)/screenshot-frames && mkdir -p $(BUILD)/screenshot-frames
	$(call screenshot_tour,docs/screenshots/tour-combo.txt,,--tollgate 1)
	convert -delay 4 -loop 0 $$(ls $(BUILD)/screenshot-frames/combo-*.png | sort -V) -resize 50% \
	  -layers Optimize docs/screenshots/combo.gif

# The bot from a fresh save towards tollgate 44; its report plotted into docs/balance.png.
balance: build
	rm -rf $(BUILD)/balance
	-./$(BUILD)/bin/moonblade --headless --autoplay --seed 1 --clock 1700000000 \
	  --data-dir $(BUILD)/balance/data --report $(BUILD)/balance/balance.csv
	gnuplot -e "csv='$(BUILD)/balance/balance.csv'; out='docs/balance.png'" platform/autoplay/balance.gp

# The long runs that CI leaves out: the bot through all 44 tollgates, then an hour of it in a
# window under Xvfb with its resident memory read every 10 s and plotted into docs/soak-rss.png
# (SOAK_MINUTES sets the length), and a million monkey frames.
SOAK_MINUTES ?= 60
soak: build
	cd $(BUILD) && MB_SOAK_UNTIL=44 MB_SOAK_MINUTES=120 SDL_AUDIODRIVER=dummy ./bin/test_quality --gtest_filter='SoakTest.*'
	bench/soak/soak_rss.sh $(BUILD) $(SOAK_MINUTES) $(BUILD)/soak-rss.csv
	gnuplot -e "csv='$(BUILD)/soak-rss.csv'; out='docs/soak-rss.png'" bench/soak/soak_rss.gp

monkey: build
	cd $(BUILD) && MB_MONKEY_FRAMES=1000000 SDL_AUDIODRIVER=dummy ./bin/test_quality --gtest_filter='MonkeyTest.*'

# clang-tidy on the whole tree (.clang-tidy), from a compile database made without precompiled
# headers, which clang-tidy cannot read; the database needs only a configure, not a build.
# TIDY_FILES=... limits it to some files (a regular expression of their paths).
TIDY_BUILD ?= build-tidy
TIDY_FILES ?=
tidy: deps
	cmake -S . -B $(TIDY_BUILD) -G Ninja -DMB_PCH=OFF -DMB_CONTENT=OFF \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	run-clang-tidy-14 -p $(TIDY_BUILD) -j $(JOBS) -quiet $(TIDY_FILES)

# clang-format (.clang-format) over the C++ sources: `format` rewrites them in place,
# `format-check` only lists the files it would change and fails if there are any.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' | grep -v '^tests/layers/fixture/')
format: deps
	clang-format-14 -i $(FORMAT_FILES)

format-check: deps
	@changed=""; for f in $(FORMAT_FILES); do \
	  clang-format-14 --dry-run -Werror $$f >/dev/null 2>&1 || changed="$$changed $$f"; \
	done; \
	if [ -n "$$changed" ]; then echo "not formatted:"; for f in $$changed; do echo "  $$f"; done; exit 1; fi; \
	echo "all formatted"

# The browser build (platform/web): Debian's emscripten and Chromium, and the libraries built
# from Debian's sources once into $(WEB_BUILD)/deps. The native build makes the content.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
WEB_DEB_PACKAGES := emscripten chromium dpkg-dev node-acorn python3
WEB_TOOL = EM_CACHE=$(abspath $(WEB_BUILD))/emcache platform/web/with-toolchain.sh

web-deps:
	$(MAKE) deps DEB_PACKAGES="$(WEB_DEB_PACKAGES)"
	mkdir -p $(WEB_BUILD)/deps
	JOBS=$(JOBS) $(WEB_TOOL) platform/web/deps.sh $(WEB_BUILD)/deps > $(WEB_BUILD)/deps/prefix.txt

web: web-deps configure
	cmake --build $(BUILD) -j $(JOBS) --target content layouts armatures sheets
	$(WEB_TOOL) emcmake cmake -S . -B $(WEB_BUILD)/game -G Ninja -DMB_BENCH=OFF -DMB_CONTENT=OFF \
	  -DMB_WEB_PREFIX=$$(cat $(WEB_BUILD)/deps/prefix.txt) -DMB_WEB_CONTENT=$(abspath $(BUILD))/content
	$(WEB_TOOL) cmake --build $(WEB_BUILD)/game -j $(JOBS)
	rm -rf $(WEB_BUILD)/dist && cp -r $(WEB_BUILD)/game/dist $(WEB_BUILD)/dist

# A quick look: the page on http://127.0.0.1:$(WEB_PORT)/
web-serve: web
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/dist

# The page in Debian's headless Chromium: menu, a scripted battle, saves across a reload, touch.
web-test: web build
	python3 tests/web/browser_test.py --dist $(WEB_BUILD)/dist --native $(BUILD)/bin/moonblade \
	  --out $(WEB_BUILD)/test

# The page's CPU per step (all of Chromium's processes) in a tollgate-44 battle, against a bare
# WebGL page drawing the battle's own mix of pixels in the same headless Chromium
# (bench/web/bench_web.py: BENCH_WEB_ARGS="--rounds 5 --screens paused,menu,options --scale 2").
BENCH_WEB_ARGS ?=
bench-web: web build
	python3 bench/web/bench_web.py --dist $(WEB_BUILD)/dist --native $(BUILD)/bin/moonblade $(BENCH_WEB_ARGS)
