# The two commands a player or developer needs: `make run` and `make test`.
# Everything else here is for developers and operators.

BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc)
CMAKE_GEN  = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
SERVER_PORT ?= 7480

.PHONY: all bootstrap build run test bench bench-cluster asan server cluster clean

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja: | bootstrap
	$(CMAKE_GEN) -B $(BUILD)

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-game $(BUILD) $(SERVER_PORT)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@scripts/run-benchmarks $(BUILD)

asan: bootstrap
	$(CMAKE_GEN) -B $(ASAN) -DPOOL_SANITIZE=ON -DPOOL_BUILD_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) --timeout 1200

server: build
	@scripts/run-server $(BUILD) $(SERVER_PORT)

# A throwaway cluster on loopback: PostgreSQL, Redis, three nodes, haproxy.
cluster: build
	@scripts/cluster $(BUILD)

# Room events relayed by one node and by three behind haproxy, and the
# cluster's soak (long: see docs/server.md, Benchmarks).
bench-cluster: build
	@scripts/bench-cluster $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN)
