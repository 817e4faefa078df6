// Decoding a 4 MiB catalogue reply: the JSON is parsed on a worker, so the
// loop keeps running frames. Reported: the longest gap between 1 ms loop ticks
// while the reply arrives and decodes (a frame budget is 16 ms).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>

#include "base/async/run_until.h"
#include "core/api/api_client.h"
#include "testing/fake_service/fake_service.h"

namespace {

nlohmann::json bigCatalogue() {
  nlohmann::json items = nlohmann::json::array();
  while (items.dump().size() < 4u * 1024 * 1024) {
    for (int i = 0; i < 500; ++i) {
      items.push_back({{"content_id", i},
                       {"title", "A title of some length " + std::to_string(i)},
                       {"poster", "/p/abcdefabcdef.jpg"},
                       {"genres", {"Drama", "Crime"}},
                       {"mean_rating", 7.5}});
    }
  }
  return {{"items", items}};
}

void BM_Decode4MiBOffTheLoop(benchmark::State& state) {
  bl::fake::FakeService svc;
  svc.on("GET", "/svc/api/big").json(bigCatalogue());
  g_setenv("BL_SERVICE_ORIGIN", svc.origin().c_str(), TRUE);
  double worstGapMs = 0;
  for (auto _ : state) {
    bl::ApiClient::resetForTest();
    gint64 last = g_get_monotonic_time();
    gint64 worst = 0;
    struct Tick {
      gint64* last;
      gint64* worst;
    } tick{&last, &worst};
    guint source = g_timeout_add(
        1,
        [](gpointer p) -> gboolean {
          auto* t = static_cast<Tick*>(p);
          gint64 now = g_get_monotonic_time();
          *t->worst = std::max(*t->worst, now - *t->last);
          *t->last = now;
          return G_SOURCE_CONTINUE;
        },
        &tick);
    auto call = bl::api().getJson("/api/big", {.retry = false});
    auto value = base::runUntil(call, 30000);
    g_source_remove(source);
    benchmark::DoNotOptimize(value);
    worstGapMs = std::max(worstGapMs, worst / 1000.0);
  }
  state.counters["worst_loop_gap_ms"] = worstGapMs;
}
BENCHMARK(BM_Decode4MiBOffTheLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
