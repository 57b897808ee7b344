# Korbelt: `make run` starts the editor, `make test` builds and runs every test.
# Both install what the project needs first (scripts/install-deps).
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_PACKAGE ?= build-package
JOBS       ?= $(shell nproc)
FILE       ?=
FUZZ_SECONDS ?= 600
# An input taking longer than this many seconds, or more than this much memory, is a
# fault the fuzzer reports with the input: the pictures' work budgets keep every input
# far below both, even under the sanitizers.
FUZZ_TIMEOUT ?= 20
FUZZ_RSS_MB ?= 2048
# Seed folders for the fuzz targets besides their own corpus, separated by spaces.
FUZZ_SEEDS ?= tests/data/real/gif-test-suite

.PHONY: deps configure build run test test-asan bench fuzz install package package-check clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/app/korbelt $(if $(FILE),"$(FILE)")

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DKORBELT_SANITIZE=ON
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

# Installs the programs, the language file, the help manual and test pages, the
# desktop entry, icons, AppStream data, manual pages and the licence under PREFIX
# (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package in $(BUILD_PACKAGE): apt install ./$(BUILD_PACKAGE)/korbelt_*.deb
# It has a tree of its own, built Release (hardened) and without the tests, for
# the prefix /usr: the video module goes into the multiarch library folder.
package: deps
	cmake -S . -B $(BUILD_PACKAGE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORBELT_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(BUILD_PACKAGE) -j $(JOBS)
	cd $(BUILD_PACKAGE) && cpack -G DEB

# The package's fields and files, lintian (no error allowed) and the programs' hardening.
package-check: package
	tests/install/check-package.sh --hardened $(BUILD_PACKAGE)

# The large animations are generated once into $(BUILD)/bench-data (about half a minute).
bench: build
	$(BUILD)/bench/korbelt-bench-data $(BUILD)/bench-data
	$(BUILD)/bench/korbelt-bench $(BUILD)/bench-data
	bench/optimize-peers.sh $(BUILD) 3
	bench/export-peers.sh $(BUILD) 3
	bench/import-peers.sh $(BUILD) 3
	bench/frames-scaling.sh $(BUILD) 20000
	bench/hostile-inputs.sh $(BUILD)
	bench/hostile-pictures.sh $(BUILD)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DKORBELT_FUZZ=ON -DKORBELT_GUI=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@targets=$$(find $(BUILD_FUZZ)/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*'); \
	if [ -z "$$targets" ]; then echo "fuzz: no fuzz targets are built yet"; exit 0; fi; \
	for t in $$targets; do echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  mkdir -p fuzz/corpus-$$(basename $$t); \
	  $$t -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=$(FUZZ_RSS_MB) -max_len=65536 \
	    fuzz/corpus-$$(basename $$t) $(FUZZ_SEEDS) || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_PACKAGE)
