// CPU cost of playing a 1080p clip at its frame rate through the software video
// output, against `mpv --vo=null` playing the same stretch of the same clip in
// the same run. Counters: cores (CPU seconds per second of playback) for both,
// and their ratio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "base/async/run_until.h"
#include "platform/video/player.h"
#include "platform/video/video_output.h"
#include "testing/media/media.h"

namespace {

constexpr int kSeconds = 6;

double cpuSeconds(const rusage& r) {
  return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double wallNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The reference: mpv decoding the same stretch with no picture output; its CPU seconds per second.
double mpvNullCores(const std::string& clip) {
  const double start = wallNow();
  pid_t pid = ::fork();
  if (pid == 0) {
    const std::string length = "--length=" + std::to_string(kSeconds);
    ::execlp("mpv", "mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=null", "--hwdec=no", length.c_str(),
             clip.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return cpuSeconds(usage) / (wallNow() - start);
}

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

    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const double start = wallNow();
    const long countStart = count;
    base::runUntil([&] { return player.state().position >= kSeconds * 1000 || player.state().completed; },
                   (kSeconds + 10) * 1000);
    ::getrusage(RUSAGE_SELF, &after);
    ours = (cpuSeconds(after) - cpuSeconds(before)) / (wallNow() - start);
    frames = count - countStart;
    player.dispose();
    output.dispose();

    reference = mpvNullCores(clip);
  }
  state.counters["cores"] = ours;
  state.counters["mpv_null_cores"] = reference;
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
  state.counters["frames"] = static_cast<double>(frames);
  if (reference < 0) state.SkipWithError("mpv could not play the clip (is Debian's mpv installed?)");
}
BENCHMARK(BM_SoftwareOutput1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
