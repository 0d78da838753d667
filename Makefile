# Kartabel: make run | make test | make test-fast | make lint | make fuzz | make bench [ONLY="listing verify ..."]
#           | make install [PREFIX=...]
JOBS ?= 2
# The builds' own makes say nothing of the folders they enter.
MAKEFLAGS += --no-print-directory
BUILD ?= build
ASAN_BUILD ?= build-asan
INSTALL_BUILD ?= build-install
LINT_BUILD ?= build-lint
FUZZ_BUILD ?= build-fuzz
# The type that ships: the tests run on the programs as a packager builds them. The benchmark builds in a
# folder of its own (`make bench`).
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DKTB_BENCH=OFF
PREFIX ?= /usr/local
# The developers' builds stop at a warning and link with lld; `make install`, like a packager's build, does
# neither.
DEV_FLAGS = -DKTB_WERROR=ON -DKTB_LLD=ON
# The sanitizers' build is also the one with clang: a little optimised and with line tables alone, so that a
# report names its lines at a fraction of the cost of a full debug build.
ASAN_FLAGS = -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DKTB_SANITIZE=ON -DKTB_BENCH=OFF
# The tests spend much of their time waiting (on a private X server, on another program's lock, on the
# programs they start): twice as many at once as there are jobs keep the processors busy.
TEST_JOBS ?= $(shell expr $(JOBS) \* 2)
# Each fuzz target runs this many seconds.
FUZZ_SECONDS ?= 60

.PHONY: deps build-deps configure build programs run install test test-fast bench lint fuzz clean format

deps:
	@bash scripts/install-deps

build-deps:
	@bash scripts/install-deps build

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(DEV_FLAGS) >/dev/null

# Everything: the programs, their tests and the benchmark.
build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# The two programs alone.
programs: configure
	@cmake --build $(BUILD) -j$(JOBS) --target ktb32 ktb

run: programs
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
	@cd $(BUILD) && ctest --output-on-failure -j$(TEST_JOBS)
	@cmake -S . -B $(ASAN_BUILD) $(ASAN_FLAGS) $(DEV_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(TEST_JOBS)

test-fast: build
	@cd $(BUILD) && ctest --output-on-failure -j$(TEST_JOBS)

# Linked as `make install` links the programs, so that it measures what ships.
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKTB_TESTS=OFF -DKTB_WERROR=ON -DKTB_LLD=OFF >/dev/null
	@cmake --build build-bench -j$(JOBS) --target ktb_bench
	@build-bench/ktb_bench $(ONLY)

# clang-tidy over the sources, with the checks of .clang-tidy; LINT_FILES (a pattern of paths) narrows it, as
# in `make lint LINT_FILES=src/core/scan/`. The build folder is only configured: its list of compile commands
# is all clang-tidy reads.
LINT_FILES ?= (src|bench|fuzz)/
lint: deps
	@cmake -S . -B $(LINT_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DKTB_PCH=OFF -DKTB_UNITY=OFF -DKTB_FUZZ=ON \
	  >/dev/null
	@run-clang-tidy -quiet -j $(JOBS) -p $(LINT_BUILD) '^$(CURDIR)/$(LINT_FILES)' >$(LINT_BUILD)/lint.log 2>&1; \
	  status=$$?; grep -v -e '^clang-tidy' -e 'warnings\? generated\.$$' $(LINT_BUILD)/lint.log; \
	  [ $$status -eq 0 ] || { echo "make lint: clang-tidy found what it shows above"; exit 1; }

# Every fuzz target for FUZZ_SECONDS from the seeds kept in fuzz/corpus; what they find goes to
# $(FUZZ_BUILD)/found, and the seeds stay as they are.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DKTB_FUZZ=ON -DKTB_SANITIZE=ON -DKTB_TESTS=OFF \
	  -DKTB_BENCH=OFF $(DEV_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets
	@bash fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	@find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(INSTALL_BUILD) $(LINT_BUILD) $(FUZZ_BUILD)
