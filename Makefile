# Kartabel: make run | make test | make bench [ONLY="listing verify ..."] | make install [PREFIX=...]
JOBS ?= 2
BUILD ?= build
ASAN_BUILD ?= build-asan
INSTALL_BUILD ?= build-install
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
# The developers' builds stop at a warning; `make install`, like a packager's build, does not.
DEV_FLAGS = -DKTB_WERROR=ON

.PHONY: deps build-deps build run install test test-fast bench clean format

deps:
	@bash scripts/install-deps

build-deps:
	@bash scripts/install-deps build

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(DEV_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display found (DISPLAY is not set); start it from a desktop session or under xvfb-run."; \
	  exit 1; fi
	@cd $(BUILD) && ./ktb32; status=$$?; [ $$status -eq 1 ] || exit $$status

# The programs alone, optimised, in a build folder of their own, installed stripped. The prefix is not built
# into them: another PREFIX reuses the same build.
install: build-deps
	@cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DKTB_TESTS=OFF -DKTB_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(INSTALL_BUILD) -j$(JOBS)
	@cmake --install $(INSTALL_BUILD) --strip

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKTB_SANITIZE=ON -DKTB_BENCH=OFF $(DEV_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

test-fast: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKTB_TESTS=OFF $(DEV_FLAGS) >/dev/null
	@cmake --build build-bench -j$(JOBS) --target ktb_bench
	@build-bench/ktb_bench $(ONLY)

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(INSTALL_BUILD)
