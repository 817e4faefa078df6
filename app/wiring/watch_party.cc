// The watch party: the launcher reads the party slots and shows the party's refusals, the
// circle chat asks whether a party may start and starts one, the title page finds a
// party's season and episode in the title's stream catalogue, and the stream player joins
// the live party that plays its title.
#include "wiring/wiring.h"

#include "../app_main.h"
#include "base/async/process_lifetime.h"
#include "features/circle/chat/party_doors.h"
#include "features/circle/widgets/pick_title_sheet.h"
#include "features/content/detail_links.h"
#include "features/player/launch/launch_services.h"
#include "features/player/stream/stream_player_screen.h"
#include "features/shell/shell_links.h"
#include "features/watch_party/data/party_episode.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/party_player_sync.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/party_dock.h"
#include "features/watch_party/widgets/party_overlay.h"
#include "features/watch_party/widgets/watch_together_button.h"

namespace bl::wiring {

namespace {

// The circle chat's own record of what the service offers.
base::Task<bl::PartyAvailability> chatAvailability() {
  auto asking = party::WatchPartyApi::available();
  const party::PartyAvailability a = co_await asking;
  bl::PartyAvailability out{.available = a.available, .canHost = a.canHost, .premium = a.premium};
  if (a.hostRules) {
    out.hostRules = bl::PartyRules{
        .hlsOnly = a.hostRules->hlsOnly, .startsPerDay = a.hostRules->startsPerDay, .members = a.hostRules->maxMembers};
    // The chat counts whole hours, so the cast drops a fraction: 2.5 hours become 2. Without a
    // limit, hours stays empty.
    if (a.hostRules->partyHours) out.hostRules->hours = static_cast<std::int64_t>(*a.hostRules->partyHours);
  }
  co_return out;
}

base::Task<std::string> chatCreate(std::int64_t contentId, std::int64_t circleId) {
  auto creating = party::WatchPartyApi::create(contentId, {.circleId = circleId});
  co_return co_await creating;
}

// The way back from the chat's record to the party's, for the hint that takes party rules; an hour
// fraction dropped by chatAvailability does not return.
party::PartyRules rulesOf(const bl::PartyRules& r) {
  party::PartyRules out{.maxMembers = r.members, .startsPerDay = r.startsPerDay, .hlsOnly = r.hlsOnly};
  if (r.hours) out.partyHours = static_cast<double>(*r.hours);
  return out;
}

// The root navigator's page outlives a chat that asks for a sheet and goes.
LaunchView rootView() {
  ui::NavigatorState* root = appRootOverlay();
  // Without a root overlay the view is empty. Otherwise it is paired with the process's lifetime,
  // not with that of the chat that asked.
  return root ? LaunchView(&root->context(), base::processLifetime()) : LaunchView();
}

// ---------------------------------------------------------------- the stream player in a party

// A stream player screen joined to the live party, from its join to its stop.
struct StreamParty : std::enable_shared_from_this<StreamParty> {
  StreamPartyJoin join;
  std::shared_ptr<party::PartySession> session;
  std::unique_ptr<party::PartyPlayerSync> sync;
  base::Subscription sessionSub, lockSub;
  // The session's join count when this screen joined; a different count in a live session means it
  // has joined again since.
  int joins = 0;
  bool canControl = false;
  // True through the first check inside joinStreamParty only. It lets a controller who opens
  // another episode move the party there; later the party's named episode wins.
  bool announceEpisode = true;
  // The party's item when this controller announced its own episode: the
  // session holds it until the service's next state.
  std::optional<party::PartyItem> announcedFrom;
  // Closing means the screen has been asked to close, stopped that the link's stop has run. The
  // sync runs on between the two.
  bool closing = false;
  bool stopped = false;
};

// Whether the screen's title and episode are the party's. An episode is compared only when both
// sides know one: a party at season 2 episode 5 rejects a screen on episode 4, but a party that
// names no episode accepts it.
bool playsItem(const StreamPartyJoin& j, const party::PartyItem& item) {
  if (!j.contentId || item.contentId != *j.contentId) return false;
  if (!item.episodic || !item.episode || !j.place) return true;
  return item.season == j.place->season && item.episode == j.place->episode;
}

// A join without a showing callback gives no pictures, whereas streamPartyChanged takes such a
// screen as showing. The engine must be set, which joinStreamParty checks before it installs the
// capture callbacks.
bool grabbable(const StreamPartyJoin& j) { return j.showing && j.showing() && !j.engine->buffering(); }

base::Task<std::optional<party::MomentShot>> streamShot(StreamPartyJoin j, std::weak_ptr<party::PartySession> weak) {
  if (!grabbable(j)) co_return std::nullopt;
  // The engine counts milliseconds from its own start, the party seconds on the title's timeline.
  // At 90000 ms with an offset of 30 this gives 120; a party at 124 is 4 seconds away and gets no
  // picture, while exactly 3 would still pass.
  const double pos = static_cast<double>(j.engine->position()) / 1000.0 + j.timelineOffset;
  auto session = weak.lock();
  // A picture far from the party's position is not the party's moment.
  if (session && std::abs(pos - session->partyPos()) > 3) co_return std::nullopt;
  // Let go before the wait below, so that a slow grab does not keep a finished session alive.
  session.reset();
  // The caption is read before the frame is awaited, as the lines on screen may change in the
  // meantime.
  std::optional<std::string> cue =
      party::PartyMoments::cueOf(j.captionLines ? j.captionLines() : std::vector<std::string>{});
  auto grabbing = j.engine->grabFrame(1280);
  const std::optional<ui::Bytes> frame = co_await grabbing;
  if (!frame) co_return std::nullopt;
  party::MomentShot shot{.cue = std::move(cue), .image = std::string(frame->begin(), frame->end())};
  co_return shot;
}

// Measures a frame's light behind the same gate as streamShot, but without comparing positions. A
// failed grab gives no value, not a zero.
base::Task<std::optional<double>> streamLight(StreamPartyJoin j) {
  if (!grabbable(j)) co_return std::nullopt;
  auto grabbing = j.engine->grabFrame(32);
  const std::optional<ui::Bytes> frame = co_await grabbing;
  if (!frame) co_return std::nullopt;
  auto measuring = party::PartyMoments::lightOf(std::string(frame->begin(), frame->end()));
  co_return co_await measuring;
}

// The session's capture callback as this screen set it, told apart from a newer screen's.
struct StreamShotHook {
  // Compared by address in stopStreamParty and not followed.
  const StreamParty* owner;
  StreamPartyJoin join;
  // Weak because the session itself stores this hook; a shared pointer would make the session own
  // itself.
  std::weak_ptr<party::PartySession> session;
  base::Task<std::optional<party::MomentShot>> operator()() const { return streamShot(join, session); }
};

void closeForParty(StreamParty& p, const std::function<void()>& then) {
  if (p.closing) return;
  // Set before the callbacks run, so that a session change they cause cannot close the screen
  // twice.
  p.closing = true;
  if (p.join.closeForParty) p.join.closeForParty();
  if (then) then();
}

// Declared ahead because announceEpisode and this function lead into each other.
void streamPartyChanged(StreamParty& p);

// Sends the controller's episode to the party. The shared pointer keeps the screen's record alive
// across the wait, and a stop in that time ends the matter even when the party refused.
base::Task<> announceEpisode(std::shared_ptr<StreamParty> p, party::ActOptions options) {
  auto sending = p->session->act("item", std::move(options));
  const bool sent = co_await sending;
  if (sent || p->stopped) co_return;
  // Refused: the party's episode stands, and the screen follows it.
  p->announcedFrom.reset();
  streamPartyChanged(*p);
}

// Runs on each session change and compares the party with what the screen plays. The order
// matters: a finished session or a new join decides first, then control, and only then the title
// and the episode, which need a state.
void streamPartyChanged(StreamParty& p) {
  if (p.stopped || p.closing || (p.join.showing && !p.join.showing())) return;
  party::PartySession& s = *p.session;
  const party::PartyPhase phase = s.phase();
  if (phase == party::PartyPhase::superseded || phase == party::PartyPhase::kicked || phase == party::PartyPhase::ended)
    return closeForParty(p, nullptr);
  // The session has joined again since this screen did, so the screen closes and the replay slot
  // takes over.
  if (phase == party::PartyPhase::live && s.joins() != p.joins) return closeForParty(p, party::PartyPlaySlots::replay);
  // The last known right is kept so that the screen rebuilds when it changes, not on every session
  // event.
  if (s.canControl() != p.canControl) {
    p.canControl = s.canControl();
    if (p.join.rebuild) p.join.rebuild();
  }
  if (!s.state()) return;
  const party::PartyItem& item = s.state()->item;
  if (!p.join.contentId || item.contentId != *p.join.contentId) {
    // The party is starting this title: its state names it soon.
    if (party::PartyPlaySlots::launchingTitle == p.join.contentId) return;
    return closeForParty(p, party::PartyPlaySlots::follow);
  }
  if (!item.episodic || !p.join.place) return;
  if (item.season == p.join.place->season && item.episode == p.join.place->episode) return;
  // The own announcement is still under way. With the party on episode 3 and the screen on 4,
  // events that still carry episode 3 stop here; the state with episode 4 matches above, and one
  // with episode 5 goes on to follow.
  if (p.announcedFrom == item) return;
  // A controller may announce when the party names no episode, or during the first check at the
  // join.
  if (s.canControl() && (!item.episode || p.announceEpisode)) {
    // This controller's episode becomes the party's.
    p.announceEpisode = false;
    p.announcedFrom = item;
    party::PartyItem mine{.contentId = item.contentId,
                          .title = item.title,
                          .episodic = true,
                          .season = p.join.place->season,
                          .episode = p.join.place->episode,
                          .label = p.join.label};
    party::ActOptions options{.item = std::move(mine), .pos = 0.0};
    base::spawn(announceEpisode(p.shared_from_this(), std::move(options)));
  } else if (item.episode) {
    // A party without a named episode gives a viewer nothing to follow, so the screen stays.
    closeForParty(p, party::PartyPlaySlots::follow);
  }
}

// Undoes what joinStreamParty set on the session, which may outlive the screen. A second call does
// nothing.
void stopStreamParty(StreamParty& p) {
  if (p.stopped) return;
  p.stopped = true;
  p.sync->stop();
  party::PartySession& s = *p.session;
  s.voice().onDuck = nullptr;
  // The target is null for an empty callback or another type, and a newer screen's hook has
  // another owner; both stay untouched. The light callback carries no owner, so it is cleared
  // together with the picture's.
  const auto* hook = s.momentShot.target<StreamShotHook>();
  if (hook && hook->owner == &p) {
    s.momentShot = nullptr;
    s.momentLight = nullptr;
  }
  // Straight off, without ending a push-to-talk hold.
  s.voice().setLocked(false);
  // The link's closures can hold this record after the stop, so the listeners are dropped here and
  // not left to its destructor.
  p.sessionSub = {};
  p.lockSub = {};
}

std::unique_ptr<party::PartyPlayerSync> streamSync(const StreamPartyJoin& j,
                                                   const std::shared_ptr<party::PartySession>& session) {
  // The closures share the engine, so it lives at least as long as the sync that drives it.
  const std::shared_ptr<NativeVideo> e = j.engine;
  return std::make_unique<party::PartyPlayerSync>(
      party::PartyPlayerSyncOptions{.session = session,
                                    .player = e,
                                    .play = [e] { base::spawn(e->play()); },
                                    .pause = [e] { base::spawn(e->pause()); },
                                    .setRate = [e](double rate) { base::spawn(e->setRate(rate)); },
                                    .seekExact = [e](std::int64_t ms) { base::spawn(e->seekExact(ms)); },
                                    .wantsPlay = [e] { return e->playWhenReady; },
                                    .timelineOffset = j.timelineOffset,
                                    .playsItem = [j](const party::PartyItem& item) { return playsItem(j, item); }});
}

StreamPartyLink joinStreamParty(StreamPartyJoin j) {
  std::shared_ptr<party::PartySession> session = party::PartyPlaySlots::liveParty;
  if (!session || !j.contentId || !j.engine) return {};
  // While the party is starting this title its state may still be missing or name the old one, so
  // the launching slot counts too. The title is known to be set here, so an empty slot cannot
  // match.
  const bool partys = (session->state() && session->state()->item.contentId == *j.contentId) ||
                      party::PartyPlaySlots::launchingTitle == j.contentId;
  if (!partys) return {};
  auto p = std::make_shared<StreamParty>();
  p->join = j;
  p->session = session;
  p->joins = session->joins();
  p->sync = streamSync(j, session);
  p->sync->start();
  p->canControl = session->canControl();
  // The record owns the subscriptions, so their closures take a plain pointer; a shared one would
  // keep the record alive through itself.
  StreamParty* raw = p.get();
  p->sessionSub = session->listen([raw] { streamPartyChanged(*raw); });
  // Weak, so that the voice callback left on the session does not hold the player's engine.
  std::weak_ptr<NativeVideo> engine = j.engine;
  session->voice().onDuck = [engine](double level) {
    if (auto e = engine.lock()) base::spawn(e->boost().setDuck(level));
  };
  session->momentShot = StreamShotHook{raw, j, session};
  session->momentLight = [j] { return streamLight(j); };
  if (j.locked) {
    base::Value<bool>* lock = j.locked;
    p->lockSub = lock->listen([raw, lock] {
      if (!raw->stopped) raw->session->voice().setLocked(lock->get());
    });
  }
  // The state may already be there, so it is checked once without waiting for a change. This is
  // the one run in which a controller's episode may replace the party's named one.
  streamPartyChanged(*p);
  p->announceEpisode = false;
  // Each closure that needs the record shares it, so it lives as long as the link. After a stop,
  // the viewer's actions are ignored and the overlay and dock come back empty.
  return StreamPartyLink{
      .stop = [p] { stopStreamParty(*p); },
      .canControl = [p] { return p->session->canControl(); },
      .viewerPlayPause =
          [p](bool wasPlaying) {
            if (p->stopped) return;
            // The flag tells the state before the tap, so true means the viewer has just paused.
            wasPlaying ? p->sync->viewerPause() : p->sync->viewerPlay();
          },
      .viewerSeeked =
          [p](std::int64_t ms, std::string via) {
            if (!p->stopped) p->sync->viewerSeeked(ms, std::move(via));
          },
      .viewerPicked =
          [p](std::string kind, std::string value) {
            if (!p->stopped) p->sync->viewerPicked(kind, value);
          },
      .viewerRate =
          [p](double rate) {
            if (!p->stopped) p->sync->viewerRate(rate);
          },
      .overlay =
          [p](StreamPartyOverlay at) { return p->stopped ? ui::Nothing() : party::partyOverlayFor(p->session, at); },
      .dock = [p](bool stacked, std::function<void()> close) -> ui::Ref {
        if (p->stopped) return ui::Nothing();
        return ui::make<party::PartyDock>(p->session, stacked, std::move(close));
      },
      .place = party::streamPartyPlace,
  };
}

void screens(base::Subscriptions& fills) {
  fills += party::WatchPartyDoors::pickTitle.fill(
      [](ui::Context& cx, std::string heading) { return showPickTitleSheet(cx, std::move(heading)); });
  fills += ShellLinks::openWatchParty.fill([](const std::string& code) {
    if (ui::NavigatorState* root = appRootOverlay()) base::spawn(party::openWatchPartyOn(*root, code));
  });
  fills += PartyDoors::openWatchParty.fill(
      [](ui::Context& cx, std::string code) { return party::openWatchParty(cx, std::move(code)); });
  fills += DetailLinks::watchTogether.fill(
      [](DetailTitleRef t) { return ui::make<party::WatchTogetherButton>(t.contentId, t.title, t.poster); });
  fills += PartyDoors::freeHostHint.fill([](bl::PartyRules r) { return party::freeHostHint(rulesOf(r)); });
  fills += PartyDoors::partyDailyCapTitle.fill(party::partyDailyCapTitle);
  // The chat's context is ignored here and in the two doors below: the sheet goes on the root
  // view, which stays when the chat is closed.
  fills += PartyDoors::showPartyPickAnotherSheet.fill(
      [](ui::Context&) { return party::showPartyPickAnotherSheet(rootView()); });
  fills += PartyDoors::showPartyDailyCapSheet.fill(
      [](ui::Context&, std::string title) { return party::showPartyDailyCapSheet(rootView(), std::move(title)); });
  fills +=
      PartyDoors::showPartyNotHereSheet.fill([](ui::Context&) { return party::showPartyNotHereSheet(rootView()); });
  fills += party::PartyLaunchDoors::pickAnotherSheet.fill(party::showPartyPickAnotherSheet);
  fills += party::PartyLaunchDoors::streamOnlySheet.fill(party::showPartyStreamOnlySheet);
  fills += LaunchHooks::showPartyNotHereSheet.fill(party::showPartyNotHereSheet);
  fills += LaunchHooks::showOfferSheet.fill([](LaunchView view, OfferSheet o) {
    return party::showOfferSheet(view, std::move(o.text), std::move(o.action), std::move(o.dismiss),
                                 std::move(o.title));
  });
}

}  // namespace

void watchParty(base::Subscriptions& fills) {
  fills += DetailLinks::partyEpisode.fill(partyEpisode);
  fills += LaunchHooks::party.fill(party::PartyPlaySlots::launcherView);
  fills += LaunchHooks::showPartyNoStream.fill(party::showPartyNoStream);
  fills += LaunchHooks::showPartyStreamFailed.fill(party::showPartyStreamFailed);
  fills += StreamScreenHooks::joinParty.fill(joinStreamParty);
  fills += bl::WatchPartyApi::available.fill(chatAvailability);
  fills += bl::WatchPartyApi::create.fill(chatCreate);
  // Fills nothing: it empties the play slots when the wiring is dropped, so that no live party
  // stays behind in them.
  fills += base::Subscription([] { party::PartyPlaySlots::clear(); });
  screens(fills);
}

}  // namespace bl::wiring
