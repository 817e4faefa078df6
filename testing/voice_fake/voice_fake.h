#pragma once
// A loopback voice room: the room service's signalling (a WebSocket carrying
// its protobuf messages) on a local port, with real WebRTC peers behind it as
// the room's media end. Each token is its participant's identity. Scripted
// participants join, talk (a tone), mute and leave; the room kicks, deletes,
// drops sockets and reports link quality; and it tells which tones each
// client's microphone carries.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bl::voicefake {

// The service's reasons for a participant's leave.
enum class Reason : int { clientInitiated = 1, duplicateIdentity = 2, removed = 4, roomDeleted = 5 };

class VoiceFake {
 public:
  VoiceFake();
  ~VoiceFake();
  VoiceFake(const VoiceFake&) = delete;
  VoiceFake& operator=(const VoiceFake&) = delete;

  bool running() const;
  // The room's address, as the party service would hand it out.
  std::string url() const;
  // Every query the sockets were opened with, as the room received them.
  const std::vector<std::string>& queries() const;

  // Scripted participants (no client behind them).
  void join(const std::string& identity);
  void publish(const std::string& identity, double toneHz);
  void mute(const std::string& identity, bool muted);
  void leave(const std::string& identity);

  // Towards a connected client.
  bool connected(const std::string& identity) const;
  void remove(const std::string& identity, Reason reason);
  void deleteRoom();
  // Closes its socket; a resume is taken only when allowed.
  void dropSocket(const std::string& identity, bool allowResume);
  void quality(const std::string& identity, int quality);
  // The room's flag: its microphone track published and not muted.
  bool micOpen(const std::string& identity) const;
  // Whether the room still sends it the track of a participant.
  bool subscribed(const std::string& client, const std::string& publisher) const;
  // How strongly the client's microphone carries the tone (0 nothing, 1 pure).
  double heard(const std::string& identity, double toneHz) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

// A tone meter on one of the sound server's sources (a null sink's monitor, say).
class ToneMeter {
 public:
  explicit ToneMeter(const std::string& device);
  ~ToneMeter();
  bool running() const;
  // The share of the last tenth of a second's power at the frequency.
  double level(double toneHz) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

// The share of samples' power at the frequency (Goertzel over the block).
double toneShare(const float* samples, size_t count, double rate, double toneHz);

}  // namespace bl::voicefake
