#pragma once
// The others' voices on the sound server: a mixer inside the listening
// connection's pipeline, handing its output to a pipeline of its own that holds
// only the sound server's stream. That pipeline runs without a clock: a sound
// sink synced to a clock that is not its own starts its stream under its own
// lock, and when the sound server has just gone away the error it posts there
// needs that same lock, which hangs the sink and every later stop of it.

#include <string>

#include <gst/gst.h>

// What the mixer takes and the stream plays: Opus's own rate, one channel.
#define BL_VOICE_CAPS "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1"

namespace blrtc {

class Speaker {
 public:
  Speaker() = default;
  ~Speaker() { stop(); }
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Adds the mixer to pipeline and starts the stream; false with error filled.
  bool start(GstElement* pipeline, std::string& error);
  // Where each incoming voice links (owned by the listening pipeline).
  GstElement* mixer() const { return _mixer; }
  void stop();

 private:
  GstElement* _mixer = nullptr;
  GstElement* _output = nullptr;
};

}  // namespace blrtc
