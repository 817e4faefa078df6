#pragma once
// What a playback launch needs from screens and stores that live elsewhere:
// the pressing view, the sheets and screens of later features (Premium, the
// watch party's sheets, the start-over question, snack bars, sign-in), the
// watch party's state. Each is a slot that answers "nothing happened" until
// its feature fills it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/widgets/app_snack_bar.h"

namespace ui {
class Context;
}

namespace bl {

// The view a launch started from: whether it is still mounted, and its
// context while it is. The guard belongs to the view's state, so a context
// is never touched after its element went away.
class LaunchView {
 public:
  LaunchView() = default;
  LaunchView(ui::Context* context, base::AliveGuard alive) : _context(context), _alive(std::move(alive)) {}

  bool mounted() const;
  // Null once the view is gone (and for views without a context, in tests).
  ui::Context* context() const { return mounted() ? _context : nullptr; }
  std::function<bool()> aliveCheck() const {
    return [v = *this] { return v.mounted(); };
  }

 private:
  ui::Context* _context = nullptr;
  base::AliveGuard _alive;
};

struct SnackMessage {
  std::string title;
  AppSnackKind kind = AppSnackKind::info;
  std::optional<std::string> detail;
  std::function<void()> onTap;
};

// What a Premium offer would unlock.
struct PremiumUnlock {
  std::string title;
  std::optional<std::string> posterUrl;
  bool download = false;
};

struct StartOverQuestion {
  std::string title;  // "You're near the end"
  std::string text;
  std::string startOver;  // answers true
  std::string resume;     // answers false
};

struct CastRequest {
  std::int64_t contentId = 0;
  std::string posterUrl;
  std::string title;
  std::optional<std::string> seasonKey;
  std::optional<std::int64_t> episodeIndex;
};

struct OfferSheet {
  std::string title;
  std::string text;
  std::string action;
  std::string dismiss;
};

// The watch party's state the launcher reads (told by the party session).
struct PartySlots {
  bool playing = false;  // a party is being played
  std::optional<std::int64_t> currentContentId;
  bool currentEpisodic = false;
  // The title the party is launching right now.
  std::optional<std::int64_t> launchingContentId;
  // This member may stream only (the party's rules, not Premium here).
  bool streamOnly = false;
};

// The country promotion as the launch's and the party's offers name it.
struct LaunchPromo {
  std::string flag, country;  // the country's flag and English name
  std::string price;          // a month
  std::optional<std::string> perDay;
  std::string methods;  // the ways to pay, in words
};

// Empty, each answers "nothing happened" (and says so on the debug log where a
// viewer would have seen something).
class LaunchHooks {
 public:
  // A connected TV takes the title (and its remote opens): true.
  static base::Slot<base::Task<bool>(LaunchView, CastRequest)> castStream;
  static base::Slot<base::Task<>(LaunchView, PremiumUnlock)> openPremium;
  static base::Slot<base::Task<>(LaunchView)> showPartyNoStream;
  static base::Slot<void(LaunchView)> showPartyStreamFailed;
  static base::Slot<base::Task<>(LaunchView)> showPartyNotHereSheet;
  // Filled by the live watch-party screen while its party is live.
  static base::Slot<void()> partyWaiting;
  // The start-over dialog: true for "Start over"; a dismissal answers false.
  static base::Slot<base::Task<bool>(LaunchView, StartOverQuestion)> askStartOver;
  static base::Slot<void(LaunchView, SnackMessage)> snackBar;
  static base::Slot<void(LaunchView)> openSupport;
  // The sign-in screen: true when somebody signed in.
  static base::Slot<base::Task<bool>(LaunchView)> signIn;
  static base::Slot<base::Task<bool>(LaunchView, OfferSheet)> showOfferSheet;
  // The free-episode end sheet: true when the viewer took the Premium offer.
  static base::Slot<base::Task<bool>(LaunchView, std::int64_t next, std::optional<std::string> price,
                                     std::optional<std::string> still)>
      showFreeEpisodeEnd;
  // The viewer's country promotion, or none.
  static base::Slot<base::Task<std::optional<LaunchPromo>>()> countryPromo;
  // False only on the TV surface.
  static base::Slot<bool()> supportOfferedHere;
  // "Click" in the desktop layout, "Tap" otherwise.
  static base::Slot<std::string(LaunchView)> tapVerb;
  // Loads the resume cache's manifest before a player opens; empty: the resume cache store's own.
  static base::Slot<base::Task<>()> warmResumeCache;
  // The party session's state; empty: no party.
  static base::Slot<PartySlots()> party;

  // The promotion, none also when asking it fails.
  static base::Task<std::optional<LaunchPromo>> promo();
  // The promotion's month price.
  static base::Task<std::optional<std::string>> promoPrice();
  // Warms the resume cache without holding the launch up; never fails.
  static void warmCache();
};

}  // namespace bl
