#pragma once
// The system's output volume: the default output of the sound server
// (PulseAudio, or PipeWire's PulseAudio service), read, set and heard on the
// GLib main loop.
//
//   auto& v = platform::volume::SystemVolume::instance();
//   double level = co_await v.getVolume();            // 0..1
//   co_await v.setVolume(0.4);
//   auto sub = co_await v.listen([](double level) { ... });

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/observe/subscription.h"

namespace platform::volume {

// No sound server, no default output, or the server refused the call.
class VolumeUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SystemVolume {
 public:
  static constexpr std::string_view kPluginInterface = "bl.system_volume";

  static SystemVolume& instance();
  // Drops the connection (tests, and after the server went away).
  static void resetForTests();

  SystemVolume();
  ~SystemVolume();
  SystemVolume(const SystemVolume&) = delete;
  SystemVolume& operator=(const SystemVolume&) = delete;

  // The default output's volume, 0 (silent) to 1 (the server's 100 %).
  base::Task<double> getVolume();
  // Sets every channel of the default output to the level (bounded to 0..1).
  base::Task<> setVolume(double level);
  // Whether the desktop should show its own volume overlay for our changes;
  // the sound server draws none, so this is only remembered.
  void setShowSystemUi(bool show) { _showSystemUi = show; }
  bool showSystemUi() const { return _showSystemUi; }

  // Hears every change of the default output's volume, also those made
  // outside the program, and a change of which output is the default.
  base::Task<base::Subscription> listen(std::function<void(double)> listener);

 private:
  struct Impl;
  std::shared_ptr<Impl> _impl;
  bool _showSystemUi = false;
};

}  // namespace platform::volume
