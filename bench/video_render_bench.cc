// CPU cost of playing a 1080p clip at its frame rate through the software video
// output, against `mpv --vo=null` playing the same stretch of the same clip in
// the same run. Counters: cores (CPU seconds per second of playback) for both,
// and their ratio.
#include <benchmark/benchmark.h>

#include <string>

#include "base/async/run_until.h"
#include "mpv_reference.h"
#include "platform/video/player.h"
#include "platform/video/video_output.h"
#include "testing/media/media.h"

namespace {

constexpr int kSeconds = 6;

void BM_SoftwareOutput1080p(benchmark::State& state) {
  const std::string clip = testing_media::fullHdClip();
  double ours = 0, reference = 0;
  long frames = 0;
  for (auto _ : state) {
    platform::video::Player player;
    base::runUntil(player.setProperty("ao", "null"));
    base::runUntil(player.setProperty("hwdec", "no"));
    platform::video::VideoOutput output(player, {.enableHardwareAcceleration = false});
    base::runUntil(output.ready());
    long count = 0;
    auto sub = output.frameReady.connect([&] { ++count; });
    base::runUntil(player.open(clip, {.play = true}));
    base::runUntil([&] { return player.state().position > 0; });

    const double cpuStart = bench::selfCpuSeconds();
    const double start = bench::wallNow();
    const long countStart = count;
    base::runUntil([&] { return player.state().position >= kSeconds * 1000 || player.state().completed; },
                   (kSeconds + 10) * 1000);
    ours = (bench::selfCpuSeconds() - cpuStart) / (bench::wallNow() - start);
    frames = count - countStart;
    player.dispose();
    output.dispose();

    // The reference: mpv decoding the same stretch with no picture output.
    const bench::MpvRun mpv = bench::runMpv({"--vo=null", "--length=" + std::to_string(kSeconds)}, clip);
    reference = mpv.ok ? mpv.cpuSeconds / mpv.wallSeconds : -1;
  }
  state.counters["cores"] = ours;
  state.counters["mpv_null_cores"] = reference;
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
  state.counters["frames"] = static_cast<double>(frames);
  if (reference < 0) state.SkipWithError(bench::kNoMpv);
}
BENCHMARK(BM_SoftwareOutput1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
