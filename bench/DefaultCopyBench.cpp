// The default-data copy refusing links that multiply a folder, beside the
// copy of the sample game's default\ that a first start makes:
//   - a chain of folders forty deep, each holding two links to the next
//     (2^40 copies of the last): refused by the measure before anything is
//     written;
//   - a thousand links to a folder holding a thousand links to a third
//     (two million entries): refused the same way;
//   - the sample's default\ copied whole, the reference.
// Each tree is made once in a working folder of its own; the refusals write
// nothing, and the reference's copy is removed, untimed, after each run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/DefaultTreeCopy.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr cTreeSize kBound{kMostDefaultEntries, UINT64_MAX};

// levels/1 to levels/<depth>; default and each level but the last hold `fan`
// links to the next level, the last an empty file.
void MakeLinkChain(const fs::path& game, int fan, int depth) {
  fs::create_directories(game / "default");
  for (int level = 1; level <= depth; ++level) fs::create_directories(game / "levels" / std::to_string(level));
  std::ofstream{game / "levels" / std::to_string(depth) / "leaf.dat"};
  for (int level = 0; level < depth; ++level) {
    const fs::path from = level == 0 ? game / "default" : game / "levels" / std::to_string(level);
    const fs::path to = game / "levels" / std::to_string(level + 1);
    for (int link = 0; link < fan; ++link) fs::create_symlink(to, from / ("l" + std::to_string(link)));
  }
}

void RefuseChain(benchmark::State& state, int fan, int depth) {
  const testsupport::cTempFolder game("kestrova_default_bench", testsupport::cTempFolder::kMakeWorkingFolder);
  MakeLinkChain(game.Path(), fan, depth);
  for (auto _ : state) {
    if (CopyDefaultTree(game.Path() / "default", game.Path() / "data", kBound)) state.SkipWithError("copied");
  }
}

void BM_RefuseDoublingChain(benchmark::State& state) { RefuseChain(state, 2, 40); }
BENCHMARK(BM_RefuseDoublingChain)->Unit(benchmark::kMillisecond);

void BM_RefuseFanOut(benchmark::State& state) { RefuseChain(state, 1000, 2); }
BENCHMARK(BM_RefuseFanOut)->Unit(benchmark::kMillisecond);

void BM_CopySampleDefault(benchmark::State& state) {
  const testsupport::cTempFolder game("kestrova_default_bench", testsupport::cTempFolder::kMakeWorkingFolder);
  fs::copy(fs::path(KESTROVA_GAME_DIR) / "default", game.Path() / "default", fs::copy_options::recursive);
  for (auto _ : state) {
    if (!CopyDefaultTree(game.Path() / "default", game.Path() / "data", kBound)) state.SkipWithError("refused");
    state.PauseTiming();
    fs::remove_all(game.Path() / "data");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopySampleDefault)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
