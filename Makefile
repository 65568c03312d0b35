# The two commands of the README: `make run` and `make test`. Both install what is missing,
# configure and build; `make run` then starts the game in its game directory.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test bench strength deps build-run build-test golden-matrix world-golden diplomacy-golden battle-golden harness-path clean

deps:
	@bash tools/deps.sh

build-run: deps
	@cmake -S . -B $(BUILD)/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELON_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)/run -j $(JOBS)

run: build-run
	cd $(BUILD)/run/game && ./tarvelon $(ARGS)

build-test: deps
	@cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTARVELON_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)/test -j $(JOBS)

# The tests that play one game across several programs wait on each other in real time: they run
# on their own after the rest, so that a machine busy with the other tests starves none of them.
NET_GAME_TESTS := ^(MeetingRoomNet|NetworkGameNet|DiplomacyGameNet|NetGames)\.
test: build-test golden-matrix
	cd $(BUILD)/test && ctest -j $(JOBS) --output-on-failure --timeout 300 -E '$(NET_GAME_TESTS)' $(CTEST_ARGS)
	cd $(BUILD)/test && ctest --output-on-failure --timeout 300 -R '$(NET_GAME_TESTS)' $(CTEST_ARGS)

# Where the whole-game harness program lies in the test build.
harness-path:
	@echo $(abspath $(BUILD)/test/tests/tarvelon-harness)

# The world, terrain and battle golden checksums must also hold without the sanitizers at -O0 and -O2.
golden-matrix: deps
	@for opt in O0 O2; do \
	  cmake -S . -B $(BUILD)/golden-$$opt -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS_DEBUG="-g0 -$$opt" -DTARVELON_SANITIZE=OFF >/dev/null && \
	  cmake --build $(BUILD)/golden-$$opt -j $(JOBS) --target test_rules test_mapview && \
	  (cd $(BUILD)/golden-$$opt && ctest -R '^(WorldGolden|DiplomacyGolden|BattleGolden|AutoBattleGolden|CombatClickGolden|TerrainGolden)\.' --output-on-failure) || exit 1; \
	done

# Rewrites the recorded world checksums from this build: only after a deliberate change.
world-golden: build-test
	cd $(BUILD)/test && U5_WRITE_WORLD_GOLDEN=1 U5BACKEND=headless ./tests/test_rules \
	  --gtest_filter='WorldGolden.Every*'

# Rewrites the recorded diplomacy checksums from this build: only after a deliberate change.
diplomacy-golden: build-test
	cd $(BUILD)/test && U5_WRITE_DIPLOMACY_GOLDEN=1 U5BACKEND=headless ./tests/test_rules \
	  --gtest_filter='DiplomacyGolden.Every*'

# Rewrites the recorded auto-battle outcomes and the combat screen's click script from this
# build: only after a deliberate change.
battle-golden: build-test
	cd $(BUILD)/test && U5_WRITE_BATTLE_GOLDEN=1 U5BACKEND=headless ./tests/test_mapview \
	  --gtest_filter='AutoBattleGolden.Every*:CombatClickGolden.*'

bench: deps
	@cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELON_TESTS=OFF -DTARVELON_BENCH=ON >/dev/null
	@cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $(BUILD)/bench/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.05; done

# The strength table of the computer players: the self-play tool over 32 seeds at difficulties
# 0, 2 and 4 for 150 turns, on a release build, in parallel; not part of `make test`.
strength: build-run
	@bash tools/strength.sh $(BUILD)/run/game $(BUILD)/strength $(JOBS)

clean:
	rm -rf $(BUILD)
