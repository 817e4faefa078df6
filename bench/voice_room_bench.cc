// The voice room on loopback against bare GStreamer pipelines doing the same
// audio work (capture, Opus both ways, the mixer, the speaker stream) without
// WebRTC, on a private sound server:
// - "delay_ms": from opening the microphone (after its first publish) until
//   the room hears the tone, against "bare_delay_ms" over the same Opus
//   pipeline without WebRTC (the same tone detector on both);
// - "cpu_ratio": the process's CPU over 3 s of a room with two talkers over
//   the bare pipelines' (the goal is at most 1.3).
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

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
  }
  ~Bare() {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
  GstElement* pipeline = nullptr;
};

// Pulls the meter's samples until the last tenth of a second carries the tone,
// with the detector the room's fake uses.
double untilHeard(GstAppSink* meter, Clock::time_point opened) {
  std::deque<float> last;
  while (Clock::now() - opened < std::chrono::seconds(10)) {
    GstSample* sample = gst_app_sink_try_pull_sample(meter, 10 * GST_MSECOND);
    if (!sample) continue;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      const auto* x = reinterpret_cast<const float*>(map.data);
      last.insert(last.end(), x, x + map.size / sizeof(float));
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    while (last.size() > 4800) last.pop_front();
    const std::vector<float> window(last.begin(), last.end());
    if (bl::voicefake::toneShare(window.data(), window.size(), 48000, kMicHz) > 0.5)
      return std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
  }
  return -1;
}

void BM_VoiceRoomOverBarePipelines(benchmark::State& state) {
  bl::test::SoundServer sound(kMicHz);
  if (!sound.running) {
    state.SkipWithError("no PulseAudio server could be started");
    return;
  }
  for (auto _ : state) {
    double roomDelay = 0, bareDelay = 0, roomCpu = 0, bareCpu = 0;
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
      cpuOver(0.5);
      GstElement* gate = gst_bin_get_by_name(GST_BIN(bare.pipeline), "gate");
      GstElement* meter = gst_bin_get_by_name(GST_BIN(bare.pipeline), "meter");
      const auto opened = Clock::now();
      g_object_set(gate, "drop", FALSE, nullptr);
      bareDelay = untilHeard(GST_APP_SINK(meter), opened);
      gst_object_unref(gate);
      gst_object_unref(meter);
      bareCpu = cpuOver(3);
    }
    state.counters["delay_ms"] = roomDelay;
    state.counters["bare_delay_ms"] = bareDelay;
    state.counters["room_cpu_s"] = roomCpu;
    state.counters["bare_cpu_s"] = bareCpu;
    state.counters["cpu_ratio"] = bareCpu > 0 ? roomCpu / bareCpu : 0;
  }
}
BENCHMARK(BM_VoiceRoomOverBarePipelines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
