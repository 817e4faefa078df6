#pragma once
// The per-player volume boost above 100 % (a labelled limiter filter in
// libmpv's audio chain, or a plain volume gain where no filter can be used),
// together with the viewer's level and the ducking of a watch party.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/event.h"
#include "base/async/task.h"

namespace bl {

using MpvCommand = std::vector<std::string>;

class AudioBoost {
 public:
  // Completes when the engine applied the command, or fails.
  using Sink = std::function<base::Task<>(MpvCommand)>;

  explicit AudioBoost(Sink send, bool softOnly = false) : send(std::move(send)), softOnly(softOnly) {}

  // Does nothing while another change is in flight (see idle()).
  base::Task<> set(double percent);
  // Completes once no change is in flight.
  base::Task<> idle();
  base::Task<> setLevel(double level);
  base::Task<> setDuck(double factor);

  static double clamp(double percent);
  static MpvCommand filter(double percent);
  static MpvCommand filterRemoval();
  static MpvCommand softGain(double percent, double factor);
  static bool commandApplied(const MpvCommand& command, std::string_view readBack);

  Sink send;
  double percent = 100;
  bool busy = false;
  bool softOnly = false;
  double level = 1;
  double duck = 1;

 private:
  double _ducked() const;
  std::shared_ptr<base::Event> _idle;
  base::Task<> _boost(double p);
};

// The sink over a libmpv player: sends the command, reads back the property it
// concerns ("af", or the property a "set" names) and fails unless it took.
AudioBoost::Sink mpvAudioBoostSink(std::function<base::Task<>(MpvCommand)> command,
                                   std::function<base::Task<std::optional<std::string>>(std::string)> read);

// The flag picture of a track's language label ("assets/flags/<code>.svg"), or none.
std::optional<std::string> languageFlagAsset(std::string_view label);
// The language name shown in a track row (regional names, numbered alternatives).
std::optional<std::string> languageRowName(std::string_view code);

}  // namespace bl
