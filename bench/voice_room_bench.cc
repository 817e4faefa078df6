// The voice room on loopback against bare GStreamer pipelines doing the same
// audio work (capture, Opus both ways, the mixer, the speaker stream) without
// WebRTC, on a private sound server:
// - "delay_ms": from opening the microphone (after its first publish) until
//   the room hears the tone (the room's meter takes a tenth of a second of
//   sound, so it is a ceiling of the pipeline's delay);
// - "cpu_ratio": this client's CPU over 3 s of a room with two talkers over
//   the bare pipelines' (the goal is at most 1.3). The room's far end (the
//   voice-fake program beside this one, its peer talking) runs in a process of
//   its own, so only the client's work is counted, as the bare pipelines count
//   only theirs.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/async/run_until.h"
#include "platform/webrtc/voice_client.h"
#include "testing/sound_server.h"
#include "testing/voice_fake/voice_fake.h"

namespace {

using base::runUntil;
using Clock = std::chrono::steady_clock;

constexpr double kMicHz = 880, kFriendHz = 440;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double cpuOver(double seconds) {
  const double before = cpuSeconds();
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  runUntil([&] { return Clock::now() >= end; }, static_cast<std::int64_t>(seconds * 1000) + 1000);
  return cpuSeconds() - before;
}

// The voice-fake program beside this one, its peer talking; the room's address once it listens.
struct FarEnd {
  FarEnd() {
    const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "voice-fake").string();
    const char* argv[] = {program.c_str(), "--peer", "u_friend", "--tone", "440", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &pid,
                                  nullptr, &out, nullptr, nullptr))
      return;
    GIOChannel* channel = g_io_channel_unix_new(out);
    gchar* line = nullptr;
    const std::string prefix = "[voice-fake] listening on ";
    while (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL) {
      std::string text = line;
      g_free(line);
      if (text.rfind(prefix, 0) == 0) {
        url = text.substr(prefix.size());
        while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
        break;
      }
    }
    g_io_channel_unref(channel);
  }
  ~FarEnd() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  GPid pid = 0;
  std::string url;
};

// This client in a room with the far end talking and its own microphone open.
double clientCpu() {
  FarEnd far;
  if (far.url.empty()) return 0;
  platform::webrtc::VoiceClient client{platform::webrtc::ClientEvents{}};
  runUntil(client.connect(far.url, "u_me"), 20000);
  runUntil([&] { return !client.participants().empty(); }, 20000);
  for (const auto& p : client.participants()) client.subscribe(p.trackSid, true);
  runUntil(client.setMic(true), 20000);
  cpuOver(1);
  const double cpu = cpuOver(3);
  client.leave();
  base::drainLoop();
  return cpu;
}

// The bare work: the microphone through Opus into a meter, and a talker's tone
// through Opus into the mixer and the speaker stream.
struct Bare {
  Bare() {
    pipeline = gst_parse_launch(
        "pulsesrc ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! valve name=gate drop=true ! "
        "opusenc bitrate=32000 frame-size=20 ! rtpopuspay pt=111 ! rtpopusdepay ! opusdec ! audioconvert ! "
        "audioresample ! audio/x-raw,format=F32LE,rate=48000,channels=1 ! appsink name=meter emit-signals=false "
        "sync=false max-buffers=50 drop=true "
        "audiotestsrc is-live=true wave=sine freq=440 volume=0.4 ! audioconvert ! audioresample ! "
        "audio/x-raw,rate=48000,channels=1 ! opusenc bitrate=32000 ! rtpopuspay pt=111 ! queue ! rtpopusdepay ! opusdec ! "
        "audioconvert ! audioresample ! volume ! mix. "
        "audiotestsrc wave=silence is-live=true ! audiomixer name=mix latency=20000000 ! audioconvert ! "
        "audioresample ! pulsesink async=false",
        nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
  }
  ~Bare() {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
  GstElement* pipeline = nullptr;
};

void BM_VoiceRoomOverBarePipelines(benchmark::State& state) {
  bl::test::SoundServer sound(kMicHz);
  if (!sound.running) {
    state.SkipWithError("no PulseAudio server could be started");
    return;
  }
  for (auto _ : state) {
    double roomDelay = 0, roomCpu = 0, bareCpu = 0;
    {
      bl::voicefake::VoiceFake fake;
      fake.join("u_friend");
      fake.publish("u_friend", kFriendHz);
      platform::webrtc::VoiceClient client{platform::webrtc::ClientEvents{}};
      runUntil(client.connect(fake.url(), "u_me"), 20000);
      for (const auto& p : client.participants()) client.subscribe(p.trackSid, true);
      runUntil(client.setMic(true), 20000);
      runUntil([&] { return fake.heard("u_me", kMicHz) > 0.5; }, 20000);
      runUntil(client.setMic(false), 20000);
      runUntil([&] { return fake.heard("u_me", kMicHz) < 0.02; }, 20000);
      const auto opened = Clock::now();
      runUntil(client.setMic(true), 20000);
      runUntil([&] { return fake.heard("u_me", kMicHz) > 0.5; }, 20000);
      roomDelay = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
      client.leave();
      base::drainLoop();
    }
    roomCpu = clientCpu();
    {
      Bare bare;
      cpuOver(1);
      GstElement* gate = gst_bin_get_by_name(GST_BIN(bare.pipeline), "gate");
      g_object_set(gate, "drop", FALSE, nullptr);
      gst_object_unref(gate);
      cpuOver(0.5);
      bareCpu = cpuOver(3);
    }
    state.counters["delay_ms"] = roomDelay;
    state.counters["room_cpu_s"] = roomCpu;
    state.counters["bare_cpu_s"] = bareCpu;
    state.counters["cpu_ratio"] = bareCpu > 0 ? roomCpu / bareCpu : 0;
  }
}
BENCHMARK(BM_VoiceRoomOverBarePipelines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
