#pragma once
// PartyVoice: a party's push-to-talk voice. It joins the party's voice room with
// the service's credentials, keeps who is in voice and who talks (members only),
// opens the microphone only while the viewer holds the talk button or T, turns
// the film down while others talk, and retries a dropped connection 1, 2, 4, 8
// and 8 s apart.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/chain.h"
#include "base/async/clock.h"
#include "base/observe/notifier.h"
#include "features/watch_party/data/voice_room.h"
#include "features/watch_party/data/watch_party_api.h"

namespace bl::party {

enum class VoiceStatus { off, connecting, on, reconnecting };

struct PartyVoiceOptions {
  std::string code;
  MemberTest isMember;
  std::string userId;
  std::function<void()> beat;
  std::function<void(bool)> writeVoicesOff;
};

class PartyVoice : public base::Notifier, public std::enable_shared_from_this<PartyVoice> {
 public:
  static std::shared_ptr<PartyVoice> create(PartyVoiceOptions options);
  ~PartyVoice() override;

  // Seams with fixed defaults.
  std::function<std::unique_ptr<VoiceRoom>(MemberTest)> roomFactory;
  std::function<base::Task<VoiceAccess>(std::string code)> credentials;

  // Joins voice (the Notifier's listen(fn) still adds change listeners).
  void listen();
  using base::Notifier::listen;
  void holdStart();
  void holdEnd();
  void setVoices(bool on);
  void leave();
  void suspend();
  void resume();
  void setLocked(bool locked);
  void dispose();
  // The party's members changed: the list and the room hear members only.
  void membersChanged();
  // A key for push-to-talk: true when it was taken.
  struct Key {
    bool down = true;
    bool repeat = false;
    std::string name;  // "t", "T", ...
    bool control = false, meta = false, alt = false;
  };
  bool onKey(const Key& key, bool textFieldFocused);

  // The film's level while others talk (ducking).
  double duckTarget(std::int64_t now);
  static double duckStep(std::int64_t elapsed, double level, double target);

  VoiceStatus status() const { return _status; }
  bool holding() const { return _holding; }
  bool talking() const { return _talking; }
  bool micDenied() const { return _micDenied; }
  bool weakLink() const { return _weakLink; }
  const std::optional<std::string>& error() const { return _error; }
  const std::optional<std::string>& hint() const { return _hint; }
  bool voicesOff() const { return _voicesOff; }
  void setVoicesOffFlag(bool off) { _voicesOff = off; }
  bool locked() const { return _locked; }
  bool keysBound() const { return _keysBound; }
  const std::vector<VoiceParticipant>& voices() const { return _voices; }
  const std::vector<std::string>& speaking() const { return _speaking; }
  std::function<void(double)> onDuck;
  double duckLevel() const { return _duck; }

 private:
  explicit PartyVoice(PartyVoiceOptions options);
  void changed();
  base::Task<> connect();
  void retryLater();
  void reset();
  void bindRoom(VoiceRoom& room, std::uint64_t generation);
  void roomEnded(VoiceEnd why);
  void refresh();
  void tellParty();
  void flashHint();
  void setMic(bool on, std::uint64_t hold);
  void duckSoon();
  void doLeave();
  void bindKeys(bool on);
  bool current(std::uint64_t generation, const VoiceRoom* room) const;

  PartyVoiceOptions _o;
  VoiceStatus _status = VoiceStatus::off;
  bool _holding = false, _talking = false, _micDenied = false, _weakLink = false;
  std::optional<std::string> _error, _hint;
  bool _voicesOff = false, _locked = false;
  std::vector<VoiceParticipant> _voices;
  std::vector<std::string> _speaking;

  bool _wanted = false, _resumeWanted = false, _keysBound = false, _disposed = false;
  int _attempts = 0;
  std::uint64_t _connectGen = 0, _holdGen = 0;
  std::int64_t _holdStart = 0;
  std::shared_ptr<VoiceRoom> _room;
  base::Chain _mic;
  base::Timer _retry, _hintTimer, _duckTimer;
  double _duck = 1.0;
  std::int64_t _othersAt = 0;
  std::int64_t _duckTick = 0;
  std::optional<bool> _told;
  base::Subscription _focusLoss;
  base::Subscription _keys;  // the T key, while voice is wanted
};

}  // namespace bl::party
