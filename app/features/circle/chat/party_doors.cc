/*
 * Connects a circle chat to the watch party through replaceable slots, several of which start with
 * a plain fallback from this file. The fallbacks let the chat call a slot before the party screens
 * fill it: a start is refused, a card is one line of text, and two refusal sheets become log
 * lines. partyRefusalOf sorts a refused start's error code, so the caller can choose which of the
 * sheets to show.
 */
#include "features/circle/chat/party_doors.h"

#include "base/log/log.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/later_subsystems.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/shell/shell_links.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

base::Task<std::string> noParty(std::int64_t, std::int64_t) {
  throw ApiException("The party could not start.");
  // Not reached, but its co_return makes this a coroutine, so the exception travels in the task
  // and reaches the caller at its co_await, like a real refusal.
  co_return std::string();
}

base::Task<> openThroughShell(ui::Context&, std::string code) {
  ShellLinks::openWatchParty(code);
  co_return;
}

ui::Ref plainCard(PartyCard card) {
  // The card is captured by value because the builder runs after plainCard has returned.
  return ui::Builder([card](ui::Context& cx) {
    const std::string line = tr("Watch party") + (card.title ? " · " + *card.title : std::string());
    return ui::Semantics({.label = line},
                         ui::Padding({.vertical = 6}, ui::Center(ui::Text(line, {.style = AppTypography::body(
                                                                                      13, {.color = c(cx).mutedText})}))));
  });
}

base::Task<> dailyCapNoted(ui::Context&, std::string title) {
  base::debugLog("circle", "party daily-cap sheet: " + title);
  co_return;
}

base::Task<> notHereNoted(ui::Context&) {
  base::debugLog("circle", "party not-here sheet");
  co_return;
}

}  // namespace

// Two codes share needsPremium. An absent or unknown code gives none, so the caller needs a
// general failure message for that case.
std::optional<PartyStartRefusal> partyRefusalOf(const std::optional<std::string>& code) {
  if (code == "hls_only") return PartyStartRefusal::hlsOnly;
  if (code == "daily_cap") return PartyStartRefusal::dailyCap;
  if (code == "guest_daily_limit" || code == "premium_required") return PartyStartRefusal::needsPremium;
  return std::nullopt;
}

// An empty availability is no party: nothing offers a start.
base::Slot<base::Task<PartyAvailability>()> WatchPartyApi::available{"WatchPartyApi.available"};
base::Slot<base::Task<std::string>(std::int64_t, std::int64_t)> WatchPartyApi::create{
    "WatchPartyApi.create", base::SlotKind{}, noParty};

base::Slot<base::Task<>(ui::Context&, std::string)> PartyDoors::openWatchParty{
    "PartyDoors.openWatchParty", base::SlotKind{}, openThroughShell};
base::Slot<ui::Ref(PartyCard)> PartyDoors::partyCardMessage{"PartyDoors.partyCardMessage", base::SlotKind{},
                                                            plainCard};
base::Slot<std::optional<std::string>(PartyRules)> PartyDoors::freeHostHint{"PartyDoors.freeHostHint"};
// The fallback title is the message unchanged; the daily limit is ignored.
base::Slot<std::string(std::string, std::optional<std::int64_t>)> PartyDoors::partyDailyCapTitle{
    "PartyDoors.partyDailyCapTitle", base::SlotKind{},
    [](std::string message, std::optional<std::int64_t>) { return message; }};
base::Slot<base::Task<bool>(ui::Context&)> PartyDoors::showPartyPickAnotherSheet{
    "PartyDoors.showPartyPickAnotherSheet"};
base::Slot<base::Task<>(ui::Context&, std::string)> PartyDoors::showPartyDailyCapSheet{
    "PartyDoors.showPartyDailyCapSheet", base::SlotKind{}, dailyCapNoted};
base::Slot<base::Task<>(ui::Context&)> PartyDoors::showPartyNotHereSheet{
    "PartyDoors.showPartyNotHereSheet", base::SlotKind{}, notHereNoted};

}  // namespace bl
