// The event-stream reader's cost per event against parsing the same JSON alone:
// a body of party states framed in 16 KiB chunks, as the service sends them.
// Reported: "ratio", the framed cost over the parse alone (the goal is at most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/api/party_events.h"

namespace {

// Only v differs between events, so their sizes vary just by its digits. The text has to stay on
// one line, as makeBody puts a single data: prefix before it.
std::string stateData(int v) {
  base::Json members = base::Json::array();
  for (int i = 0; i < 6; ++i)
    members.push_back({{"id", "u" + std::to_string(i)},
                       {"name", "Member " + std::to_string(i)},
                       {"present", true},
                       {"color", "#4FC3F7"}});
  base::Json s{{"id", "p1"},
               {"v", v},
               {"status", "live"},
               {"hostId", "u0"},
               {"item", {{"contentId", 42}, {"title", "Salt and Cedar"}}},
               {"playing", true},
               {"pos", 1234.5},
               {"at", 1750000000000},
               {"rate", 1.0},
               {"members", members}};
  return s.dump();
}

// Both members carry the same payloads, bare in datas and framed in text; the ratio means
// something only while they match.
struct Body {
  std::vector<std::string> datas;
  std::string text;
};

Body makeBody(int events) {
  Body b;
  for (int i = 0; i < events; ++i) {
    b.datas.push_back(stateData(i));
    b.text += "event: state\ndata: " + b.datas.back() + "\n\n";
    // Ends in a single newline, so this comment line sits at the head of the next event's block.
    // It follows events 0, 10, 20 and so on, 200 times in 2000 events.
    if (i % 10 == 0) b.text += ": keep-alive\n";
  }
  return b;
}

double secondsOf(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReaderOverParse(benchmark::State& state) {
  const Body body = makeBody(2000);
  constexpr std::size_t kChunk = 16 * 1024;
  double framed = 0, parsed = 0;
  std::size_t seen = 0;
  for (auto _ : state) {
    parsed += secondsOf([&] {
      for (const auto& d : body.datas) benchmark::DoNotOptimize(base::parseJson(d));
    });
    framed += secondsOf([&] {
      // A new framer for each pass, so no partial event carries over from the last one.
      bl::PartyEventFramer framer;
      for (std::size_t at = 0; at < body.text.size(); at += kChunk) {
        // Chunks cut events at arbitrary points, so the framer must keep an unfinished one between
        // calls; substr shortens the last chunk.
        framer.feed(std::string_view(body.text).substr(at, kChunk));
        seen += framer.ready().size();
        // Without this the same events would be counted again after the next chunk.
        framer.ready().clear();
      }
    });
  }
  state.counters["ratio"] = framed / parsed;
  // seen adds up over all iterations, so the division gives events per pass: 2000 when each one
  // came out.
  state.counters["events"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReaderOverParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
