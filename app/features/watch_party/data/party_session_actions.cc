// The session's actions (local first), own-action window, announcements,
// notices and floating reactions.
#include <algorithm>
#include <random>

#include "features/watch_party/data/party_session.h"

namespace bl::party {

namespace {

using base::Json;

// These types change the shared playback clock, so act shows them locally before the service
// answers. A change of item is not among them and waits for the service's state.
bool steers(const std::string& type) { return type == "play" || type == "pause" || type == "seek" || type == "rate"; }
bool clicked(const std::string& type) {
  return type == "control" || type == "pick" || type == "host" || type == "kick" || type == "end" || type == "item";
}

// A missing value becomes JSON null, so the key still appears in the logged detail.
Json orNull(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json orNull(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

// Without a state the position is 0, so callers that must tell "no party yet" from "at the start"
// check state first, as react does.
double PartySession::partyPos() const { return _state ? PartyClock::position(*_state, serverNow()) : 0; }
bool PartySession::canControl() const { return _state && _state->canControl(userId); }
bool PartySession::canPick() const { return _state && _state->canPick(userId); }
bool PartySession::isHost() const { return _state && _state->hostId == userId; }
ui::Color PartySession::colorOf(const std::string& id) const {
  return _state ? _state->colorOf(id) : fallbackColor(id);
}

// Steering changes the local state first and is then sent, so the viewer sees it without waiting
// for the round trip. The result is false when there is no state yet or the service refused; after
// a refusal a refresh fetches the service's state.
base::Task<bool> PartySession::act(std::string type, ActOptions options) {
  // Holds the session across the await, because members are used again after it.
  auto keep = shared_from_this();
  if (!_state) co_return false;
  const std::int64_t now = serverNow();
  if (clicked(type)) {
    Json detail{{"mode", orNull(options.mode)}, {"target", orNull(options.userId)}};
    if (options.item) {
      detail["contentId"] = options.item->contentId;
      detail["season"] = orNull(options.item->season);
      detail["episode"] = orNull(options.item->episode);
    }
    log("click", type, detail);
  }
  if (steers(type)) {
    // Only play and pause decide whether the film runs; seek and rate keep the current value, so
    // seeking while paused stays paused.
    const bool playing = type == "play" ? true : type == "pause" ? false : _state->playing;
    // Without a given position the clock restarts from where the party is at this moment, so a
    // pause freezes the film there instead of at the position of the last action.
    const double at = options.pos ? *options.pos : PartyClock::position(*_state, now);
    _state = _state->withClock(now, playing, at, options.rate);
    expectOwn(type);
    changed();
  }
  // Durations are taken on the local clock, since serverNow can shift when the offset estimate
  // changes.
  const std::int64_t sent = localNow();
  try {
    auto sending = WatchPartyApi::act(code, tab, type, options);
    co_await sending;
  } catch (const ApiException& e) {
    const std::int64_t ms = localNow() - sent;
    // A 409 counts as another device only with this text in its message; other conflicts are
    // treated as ordinary refusals.
    const bool otherTab = e.status() == 409 && e.message().find("another tab") != std::string::npos;
    log(otherTab || e.status() == 410 ? "sync" : "error", "act_failed",
        Json{{"type", type}, {"status", e.status().value_or(0)}, {"message", e.message()}, {"ms", ms}});
    // No state will confirm an action that failed, so the window closes now instead of running out
    // its 4 seconds.
    closeWindow();
    if (otherTab) {
      endWith(PartyPhase::superseded);
    } else if (type != "buffering" && type != "ready") {
      flash(e.message());
    }
    // The local state may already show the refused action. The refresh is spawned, so the caller
    // gets its answer without waiting for it.
    base::spawn(refresh());
    co_return false;
  }
  const std::int64_t ms = localNow() - sent;
  if (ms > 1500) log("error", "act_slow", Json{{"type", type}, {"ms", ms}});
  co_return true;
}

// Two clocks are used on purpose: the expectation is compared with a state's lastAt, which is
// server time, while the window is measured locally. An action at local time 10000 keeps the
// window open until 14000.
void PartySession::expectOwn(const std::string& type) {
  _expected = Expected{.at = serverNow(), .type = type};
  _ownUntil = localNow() + kOwnWindowMs;
}

void PartySession::closeWindow() {
  _ownUntil = 0;
  _expected.reset();
}

// Closes the own-action window early, either when a state confirms the expected action or when
// someone else has steered since. States that show neither leave it open.
void PartySession::windowRule(const PartyState& s) {
  if (!_expected) return closeWindow();
  // Allows 1.5 s of clock error. With an action expected at 10000, a state whose lastAt is 8500
  // still counts and one at 8499 is taken as older.
  const std::int64_t b = _expected->at - 1500;
  const bool mine = s.lastBy == userId && s.lastAction == _expected->type && s.lastAt >= b;
  // Another member's new item ends the window too, although item is not a type that act applies
  // locally.
  static const std::vector<std::string> kSteering = {"play", "pause", "seek", "rate", "item"};
  const bool other = s.lastBy && *s.lastBy != userId && s.lastAt >= b && s.lastAction &&
                     std::find(kSteering.begin(), kSteering.end(), *s.lastAction) != kSteering.end();
  if (mine || other) closeWindow();
}

std::string PartySession::nameOf(const PartyState& s, const std::string& id) const {
  if (id == userId) return "You";
  for (const auto& m : s.members)
    if (m.id == id) return m.name;
  return "Someone";
}

// Works from the difference between two states. The first state has nothing to compare with and
// announces nothing, so people already present are not reported as joining.
void PartySession::announce(const std::optional<PartyState>& before, const PartyState& next) {
  if (!before) return;
  if (next.lastAction) {
    const std::string by = next.lastBy.value_or("");
    const std::string key = *next.lastAction + ":" + by + ":" + std::to_string(next.lastAt);
    // An action is told once: its time must be newer than in the state before, its key must differ
    // from the last one told, and it must not be the viewer's own. A play by host at 10 has the
    // key play:host:10.
    if (key != _announced && before->lastAt < next.lastAt && by != userId) {
      _announced = key;
      const std::string& a = *next.lastAction;
      const std::string name = nameOf(next, by);
      const std::string host = nameOf(next, next.hostId);
      std::optional<std::string> text;
      if (a == "play")
        text = name + " pressed play";
      else if (a == "pause")
        text = name + " paused";
      else if (a == "seek")
        text = name + " skipped";
      else if (a == "rate")
        text = name + " changed the speed";
      else if (a == "item")
        text = name + " started " + next.item.label.value_or(next.item.title);
      else if (a == "control:everyone")
        text = "Everyone can control playback now";
      else if (a == "control:host")
        text = "Only " + host + " controls playback now";
      else if (a == "pick:everyone")
        text = "Anyone here can pick what to watch now";
      else if (a == "pick:host")
        text = "Only " + host + " picks what to watch now";
      else if (a == "host" || a == "host_passed" || a == "host_left")
        text = host + " is the host now";
      else if (a == "host_away")
        text = name + " lost connection \u2014 waiting for them";
      else if (a == "host_back")
        text = name + " is back";
      else if (a == "left")
        text = name + " left";
      // Actions without a text above stay silent, but their key is already remembered.
      if (text) flash(*text);
    }
  }
  std::vector<std::string> joined;
  for (const auto& m : next.members) {
    // Members are matched by id, so a changed name is not taken for an arrival.
    const bool known =
        std::any_of(before->members.begin(), before->members.end(), [&](const PartyMember& o) { return o.id == m.id; });
    if (!known && m.id != userId) joined.push_back(m.name);
  }
  if (joined.empty()) return;
  std::string text;
  for (const auto& n : joined) text += (text.empty() ? "" : ", ") + n;
  // Comes after the action's notice and replaces it when one state brings both.
  flash(text + " joined");
}

// There is one notice at a time; a new text takes the place of the current one and starts its own
// 3.5 s.
void PartySession::flash(std::string text) {
  _notice = std::move(text);
  // A weak reference, so a waiting timer does not keep the session alive.
  std::weak_ptr<PartySession> weak = weak_from_this();
  _noticeTimer = base::Timer::once(kNoticeMs, [weak] {
    if (auto self = weak.lock()) {
      self->_notice.reset();
      self->changed();
    }
  });
  changed();
}

std::mt19937& PartySession::placeRandom() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

// Adds one reaction and schedules its removal. The id ties the timer to its reaction, because
// positions in the list shift as others go.
void PartySession::floatReaction(std::string emoji, std::string name, ui::Color color) {
  std::mt19937& random = placeRandom();
  std::uniform_real_distribution<double> across(0.15, 0.85);
  const std::int64_t id = ++_floatCounter;
  _floating.push_back(
      {.id = id, .emoji = std::move(emoji), .name = std::move(name), .color = color, .x = across(random)});
  // The 25th reaction pushes out the oldest. The timer of the one pushed out later finds no match
  // and reports no change.
  if (_floating.size() > kMaxFloating) _floating.erase(_floating.begin());
  // Drops finished timers, so the list does not grow with each reaction.
  std::erase_if(_floatTimers, [](const base::Timer& t) { return !t.active(); });
  std::weak_ptr<PartySession> weak = weak_from_this();
  _floatTimers.push_back(base::Timer::once(kFloatMs, [weak, id] {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    if (std::erase_if(self->_floating, [id](const FloatingReaction& r) { return r.id == id; }) > 0) self->changed();
  }));
  changed();
}

// The reaction floats at once and stays even if sending fails; it enters the tally only after the
// service accepted it.
void PartySession::react(std::string emoji) {
  floatReaction(emoji, "You", colorOf(userId));
  std::optional<std::int64_t> bucket;
  // The bucket is fixed before sending, because the party position moves on during the request.
  if (_state) bucket = PartyMoments::bucketOf(partyPos());
  log("click", "reaction", Json{{"emoji", emoji}});
  base::spawn(base::launch([keep = shared_from_this(), emoji, bucket]() -> base::Task<> {
    PartySession& s = *keep;
    try {
      auto sending = WatchPartyApi::react(s.code, emoji);
      co_await sending;
    } catch (const ApiException& e) {
      s.log(e.status() == 429 ? "sync" : "error", e.status() == 429 ? "reaction_dropped" : "reaction_failed",
            Json{{"status", e.status().value_or(0)}, {"message", e.message()}});
      co_return;
    }
    if (bucket) s.countReaction(*bucket);
  }));
}

// The viewer's own reaction is skipped here, since react has already shown it and counts it
// itself. Missing or non-text fields become empty strings.
void PartySession::otherReaction(const Json& d) {
  auto text = [&](const char* key) {
    const Json* v = base::member(d, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
  };
  const std::string from = text("userId");
  if (from == userId) return;
  const Json* color = base::member(d, "color");
  std::optional<ui::Color> c = color ? hexColor(*color) : std::nullopt;
  floatReaction(text("emoji"), text("name"), c ? *c : colorOf(from));
  const Json* bucket = base::member(d, "bucket");
  if (bucket && bucket->is_number()) {
    const double b = bucket->get<double>();
    // A bucket of 7.9 counts as 7. Negative or non-finite numbers are not counted, though the
    // reaction has already floated.
    if (std::isfinite(b) && b >= 0) countReaction(static_cast<std::int64_t>(std::floor(b)));
  }
}

}  // namespace bl::party
