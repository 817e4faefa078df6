/*
 * Turns a TV's last report and the commands still waiting for an answer into what the screens
 * show, and builds the loads that send a title to a TV. pendingFor records what a command should
 * change; viewOf lays those changes over the report, and remotePhase reads the phase from the same
 * entries. An entry counts until a report's seq reaches its own or its time window ends, and both
 * functions apply that rule, so view and phase agree. The caller passes the times in, and nothing
 * is kept between calls.
 */
#include "features/cast/data/cast_math.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "core/i18n/tr.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/stream_markers.h"

namespace bl {
namespace {

// Lowercases by Unicode rules, so accented letters sort properly too. GLib allocates the result,
// which has to be freed after copying.
std::string lower(const std::string& s) {
  gchar* down = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string out = down ? down : s;
  g_free(down);
  return out;
}

std::int64_t windowOf(const Pending& e) { return e.type == "load" ? kLoadWindowMs : kPendingWindowMs; }

// An entry has no seq until the service has answered, and until then no report can acknowledge it.
// The test is "at least", since a newer report covers older commands: an entry with seq 12 is
// settled by 12 or 13, not by 11.
bool acknowledged(const Pending& e, const CastState* state) { return e.seq && state && state->seq >= *e.seq; }

std::int64_t ms(double seconds) { return std::llround(seconds * 1000); }

bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

const char* remotePhaseName(RemotePhase phase) {
  // Indexed by the enum's value, so the names must keep the order of RemotePhase; a new phase
  // needs its name in the same place.
  static const char* names[] = {"offline", "idle", "starting", "playing", "paused", "buffering", "ended", "error"};
  return names[static_cast<int>(phase)];
}

std::vector<CastDevice> sortDevices(std::vector<CastDevice> devices) {
  // Online TVs come first, then names without regard to case; the exact spelling breaks ties. TVs
  // with equal names keep their incoming order, so the list does not jump between reads.
  std::stable_sort(devices.begin(), devices.end(), [](const CastDevice& a, const CastDevice& b) {
    if (a.online != b.online) return a.online;
    const std::string la = lower(a.name), lb = lower(b.name);
    if (la != lb) return la < lb;
    return a.name < b.name;
  });
  return devices;
}

bool isPending(const Pending& entry, const CastState* state, std::int64_t now) {
  if (acknowledged(entry, state)) return false;
  // The end is exclusive: a press counts at 5,999 ms and no longer at 6,000.
  return now - entry.at < windowOf(entry);
}

// Sets just the fields the command changes; an empty field leaves the report's value in place. The
// view may be null, and then a pause or a skip records no position.
Pending pendingFor(const CastCommand& command, const RemoteView* view, std::int64_t now) {
  Pending p{.type = command.type(), .at = now};
  if (auto* press = command.as<CastPress>()) {
    if (press->type == "play") p.paused = false;
    if (press->type == "pause") {
      p.paused = true;
      // Freezes the position at the press. The report still says playing, so viewOf would
      // otherwise keep counting up under a paused button.
      if (view) p.position = view->position;
    }
  } else if (auto* load = command.as<CastLoad>()) {
    p.contentId = load->contentId;
  } else if (auto* subs = command.as<CastSubs>()) {
    p.subs = subs->index;
  } else if (auto* audio = command.as<CastAudio>()) {
    p.audio = audio->index;
  } else if (auto* skip = command.as<CastSkip>()) {
    if (view) p.position = seekTarget(view->position + static_cast<double>(skip->by), view->duration);
  } else if (auto* seek = command.as<CastSeek>()) {
    p.position = seek->to;
  }
  return p;
}

double seekTarget(double position, double duration) {
  // Stays 1 s short of the end, so a skip cannot finish the title: 995 + 10 of 1,000 gives 999,
  // and 5 - 10 gives 0. With no usable duration the bound is a full day.
  const double last = duration > 1 ? duration - 1 : 86'400;
  const double kept = std::clamp(position, 0.0, last);
  return std::round(kept * 10) / 10;
}

RemoteView viewOf(const CastState& state, const PendingList& entries, std::int64_t serviceNow, std::int64_t localNow) {
  double position = state.position;
  if (!state.paused && !state.buffering && !state.ended) {
    // The report's age is taken on the service clock, while the entries below age on the local
    // one. A report from the future counts as new. At rate 1.5, a position of 100 that is 2 s old
    // becomes 103.
    const double elapsed = state.at < serviceNow ? static_cast<double>(serviceNow - state.at) / 1000 : 0;
    position += elapsed * state.rate;
    if (state.duration > 0 && position > state.duration) position = state.duration;
  }
  RemoteView v{.position = position,
               .duration = state.duration,
               .paused = state.paused,
               .audioIndex = state.audioIndex,
               .subIndex = state.subIndex};
  // Later entries overwrite earlier ones, so the list must be in the order of sending.
  for (const auto& e : entries) {
    if (acknowledged(*e, &state) || localNow - e->at >= windowOf(*e)) continue;
    if (e->position) v.position = *e->position;
    if (e->audio) v.audioIndex = *e->audio;
    if (e->paused) v.paused = *e->paused;
    if (e->subs) v.subIndex = *e->subs;
  }
  return v;
}

// The order of the checks is the ranking. A waiting load comes before the report, which may still
// describe the previous title, and a waiting pause matters only if the report shows neither an
// error, an end nor buffering.
RemotePhase remotePhase(bool online, const CastState* state, const PendingList& entries, std::int64_t now) {
  if (!online) return RemotePhase::offline;
  auto waiting = [&](const Pending& e) { return isPending(e, state, now); };
  for (const auto& e : entries)
    if (e->type == "load" && waiting(*e)) return RemotePhase::starting;
  if (!state || !state->contentId) return RemotePhase::idle;
  if (state->error) return RemotePhase::error;
  if (state->ended) return RemotePhase::ended;
  if (state->buffering) return RemotePhase::buffering;
  bool paused = state->paused;
  for (const auto& e : entries)
    if (e->paused && waiting(*e)) paused = *e->paused;
  return paused ? RemotePhase::paused : RemotePhase::playing;
}

std::optional<double> introEnd(const StreamMarkers* markers, const CastState& state, double position) {
  if (!markers) return std::nullopt;
  // The markers are moved by the report's shift before use; if they then do not fit the duration,
  // no skip is offered. Seconds become milliseconds for the markers and go back to seconds at the
  // end.
  const StreamMarkers moved = markers->shifted(ms(state.shift));
  if (!moved.fits(ms(state.duration))) return std::nullopt;
  const auto target = moved.skipIntroTarget(ms(position));
  if (!target) return std::nullopt;
  return static_cast<double>(*target) / 1000;
}

bool inParty(const CastDevice& device) {
  const CastState* s = device.liveState();
  return s && nonEmpty(s->party);
}

std::string deviceLine(const CastDevice& device) {
  if (!device.online) return tr("Off, or Brisalune is not open on it");
  const CastState* s = device.liveState();
  // inParty is true only with a live state, so s can be used here without a check. The party comes
  // before the plain playing line, which would match too.
  if (inParty(device)) {
    if (!s->title) return tr("In a watch party");
    if (!s->label) return trf("Watch party: {0}", {*s->title});
    return trf("Watch party: {0} · {1}", {*s->title, *s->label});
  }
  if (s && s->contentId && !s->ended && s->title) {
    if (!s->label) return trf("Playing {0}", {*s->title});
    return trf("Playing {0} · {1}", {*s->title, *s->label});
  }
  if (device.borrowed) return tr("Connected with its code");
  return tr("Ready");
}

CastLoad loadFromTitle(std::int64_t contentId, const std::optional<CastPlace>& place) {
  CastLoad load{.contentId = contentId};
  if (!place) return load;
  // The key and the index name an episode together, so they are passed on as a pair or not at all.
  // Season and episode number follow regardless.
  if (nonEmpty(place->seasonKey) && place->episodeIndex) {
    load.seasonKey = place->seasonKey;
    load.episodeIndex = place->episodeIndex;
  }
  load.season = place->season;
  load.episode = place->episode;
  return load;
}

std::optional<CastLoad> loadFromPlayer(const PlayerCastInput& in) {
  if (in.contentId < 1) return std::nullopt;
  CastLoad load{.contentId = in.contentId};
  if (in.isSeries && nonEmpty(in.seasonKey)) {
    load.seasonKey = in.seasonKey;
    load.episodeIndex = in.episodeIndex;
  }
  if (in.isSeries) {
    load.season = in.season;
    load.episode = in.episode;
  }
  // The finite check comes first, since converting NaN or infinity to an integer is undefined.
  // Playback resumes 5 s earlier, but not before 1: 100.7 gives 95 and 3 gives 1. Below 1 s no
  // position is sent.
  if (std::isfinite(in.position) && in.position >= 1)
    load.position = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(in.position)) - 5);
  if (nonEmpty(in.audio)) load.audio = in.audio;
  if (nonEmpty(in.subs)) load.subs = in.subs;
  return load;
}

// Keeps three answers apart: "off" when subtitles are off, the language when it is known, and
// nothing when they are on but the key yields no language.
std::optional<std::string> subsOnPlayer(bool on, const std::optional<std::string>& key) {
  if (!on) return "off";
  std::string base = subtitleLanguageBase(key);
  if (base.empty()) return std::nullopt;
  return base;
}

}  // namespace bl
