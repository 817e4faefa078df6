// Cost of the task machinery: creating and awaiting trivial tasks.
#include <benchmark/benchmark.h>

#include "base/async/task.h"

namespace {

base::Task<int> leaf(int i) { co_return i; }

base::Task<long> sumOf(int n) {
  // A long, since 0 to 999'999 add up to 499'999'500'000, past a 32-bit int.
  long sum = 0;
  for (int i = 0; i < n; ++i) sum += co_await leaf(i);
  co_return sum;
}

void BM_AwaitMillionTasks(benchmark::State& state) {
  for (auto _ : state) {
    auto t = sumOf(1'000'000);
    benchmark::DoNotOptimize(t.result());
  }
  // An item is one awaited leaf; the sumOf task around them is not counted.
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_AwaitMillionTasks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
