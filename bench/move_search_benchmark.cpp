// Time of computer_move for each count that a game passes to it, per call
// and per evaluation of the search.

#include "move_search.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

double evaluations_of(std::int32_t count)
{
    double evaluations = 0;
    computer_move(count, [&evaluations](std::int32_t, int) { ++evaluations; });
    return evaluations;
}

void bm_computer_move(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(computer_move(count));
    }
    const double evaluations = evaluations_of(count);
    state.counters["evaluations"] = evaluations;
    state.counters["per_evaluation"] =
        benchmark::Counter(evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// After the player's take a game leaves 2 to 5, 7 to 10, 12 to 15 or 17 to
// 20 matchsticks.
void game_counts(benchmark::internal::Benchmark* benchmark)
{
    for (std::int32_t count = 2; count <= 20; ++count) {
        if (count % 5 != 1) {
            benchmark->Arg(count);
        }
    }
}

} // namespace

BENCHMARK(bm_computer_move)->Apply(game_counts);

BENCHMARK_MAIN();
