// The voice room on loopback against bare GStreamer pipelines doing the same
// audio work (capture, Opus both ways, the mixer, the speaker stream) without
// WebRTC, on a private sound server:
// - "delay_ms": from opening the microphone (after its first publish) until
//   the room hears the tone; it includes the test microphone's own latency
//   (PulseAudio's sine source holds up to 2 s), so it is a ceiling, not the
//   pipeline's delay;
// - "cpu_ratio": the process's CPU over 3 s of a room with two talkers over
//   the bare pipelines' (the goal is at most 1.3).
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <chrono>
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
        "audio/x-raw,rate=48000,channels=1 ! opusenc bitrate=32000 ! rtpopuspay pt=111 ! rtpopusdepay ! opusdec ! "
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
      roomCpu = cpuOver(3);
      client.leave();
      base::drainLoop();
    }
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
