// Sums of the code language run one after another, as a flow or an item list
// runs the same statement frame after frame: of 1000 and 5000 terms, whose
// token lists are kept from one run to the next, beside the same sums with
// lists made afresh for every run (a statement longer than the lists kept
// runs between them, untimed, and takes them away) and a sum of 100 terms.
// Terms a second tell them apart: kept lists give a long sum the pace of a
// short one.

#include <benchmark/benchmark.h>

#include <string>

#include "flow/CodeLanguage.h"
#include "support/TestWorld.h"

namespace {

// 80000 tokens, more than the lists kept between statements hold.
constexpr int kTermsPastTheKeptLists = 40000;

// "my.v1 = 1 + 1 + ...": a statement of `terms` terms.
std::string Sum(int terms) {
  std::string sum = "my.v1 = 1";
  for (int term = 1; term < terms; ++term) sum += " + 1";
  return sum;
}

void RunSum(benchmark::State& state, bool freshLists) {
  cTestWorld world;
  cCharaBase& chara = world.AddChara(cTestWorld::Definition(100, 50));
  const int terms = static_cast<int>(state.range(0));
  const std::string sum = Sum(terms);
  const std::string past = Sum(kTermsPastTheKeptLists);
  for (auto _ : state) {
    if (freshLists) {
      state.PauseTiming();
      RunCode(past, chara);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(RunCode(sum, chara));
  }
  if (chara.m_Vars[1] != terms) state.SkipWithError("the sum came out wrong");
  state.SetItemsProcessed(state.iterations() * terms);
}

void BM_SumRunAgain(benchmark::State& state) { RunSum(state, false); }
BENCHMARK(BM_SumRunAgain)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SumWithFreshListsReference(benchmark::State& state) { RunSum(state, true); }
// A fixed count: each run also makes the lists fresh outside the timing,
// which the library's own count, sized by the timed part alone, would repeat
// for minutes.
BENCHMARK(BM_SumWithFreshListsReference)->Arg(1000)->Arg(5000)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
