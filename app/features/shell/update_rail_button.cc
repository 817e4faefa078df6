/*
 * Offers a waiting release in the rail and decides when its sheet may open without a tap.
 * UpdateNudge keeps two records in the preferences: the release code with the time its wait began,
 * and the time of the last unprompted opening. The button's state listens to the offer and to the
 * download; each new offer has its wait measured once, which sets the button's emphasis and may
 * schedule the sheet for after a frame. Conditions are tested again when that callback runs, and
 * the opening is recorded just before the sheet is spawned.
 */
#include "features/shell/update_rail_button.h"

#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/mac_window.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/update/update_download.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/hover_rail.h"
#include "features/shell/shell_icons.h"
#include "features/shell/update_card.h"
#include "platform/prefs/prefs.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

// Takes an optional minus and then digits to the end, so "12x", "+5" and "-" give nullopt; stoll
// by itself would read 12 out of "12x".
std::optional<std::int64_t> parseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  // A string of digits can still be too large for 64 bits; stoll then throws, and the caller gets
  // nullopt.
  try {
    return std::stoll(s);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// The record reads "code:start". With "42:1000" stored and the clock at 5000, code 42 gives 4000,
// while code 43 stores "43:5000" and gives 0. So asking about a new code also writes.
std::int64_t UpdateNudge::waited(std::int64_t code) {
  auto prefs = AppStorage::prefs();
  if (!prefs) return 0;
  const std::int64_t now = base::clock().wallMs();
  if (auto stored = prefs->getString(kWaitingKey)) {
    const auto colon = stored->find(':');
    // Exactly one colon is accepted; a record of another shape is replaced below.
    if (colon != std::string::npos && stored->find(':', colon + 1) == std::string::npos) {
      if (parseInt(stored->substr(0, colon)) == code) {
        const std::int64_t start = parseInt(stored->substr(colon + 1)).value_or(now);
        // The wall clock can be set back, which puts the start in the future; the wait is then 0
        // and not negative.
        return std::max<std::int64_t>(0, now - start);
      }
    }
  }
  prefs->setString(kWaitingKey, std::to_string(code) + ":" + std::to_string(now));
  return 0;
}

// Both the release and the last unprompted opening must be at least seven days old, 604,800,000
// ms. The first test goes through waited(), so this call may start a wait as well.
bool UpdateNudge::shouldOpen(std::int64_t code) {
  if (waited(code) < 7 * kDayMs) return false;
  auto prefs = AppStorage::prefs();
  if (!prefs) return false;
  const auto last = prefs->getInt(kOpenedKey);
  const std::int64_t now = base::clock().wallMs();
  // A last opening later than now means the clock was set back; it does not block, or the nudge
  // would stay silent until the clock caught up.
  return !last || *last > now || now - *last >= 7 * kDayMs;
}

// The time is stored without a release code, so an opening for one release also holds back the
// next.
void UpdateNudge::markOpened() {
  if (auto prefs = AppStorage::prefs()) prefs->setInt(kOpenedKey, base::clock().wallMs());
}

namespace {

class UpdateRailButtonState final : public ui::State<UpdateRailButton> {
 public:
  void initState() override {
    _offer = UpdateCheck::available().listen([this] { offerStep(); });
    // A rebuild is enough here, since build reads the download stage itself.
    _download = UpdateDownload::state().listen([this] { setState(); });
    // Handles an offer that was there before the listener; _handled makes a repeat for the same
    // code harmless.
    offerStep();
  }
  void dispose() override {
    // Both listeners capture this, so they must not outlive the state.
    _offer.reset();
    _download.reset();
  }

  ui::Ref build(ui::Context& cx) override {
    const auto& offered = UpdateCheck::available().get();
    if (!offered) return ui::Nothing();
    const AppColors& c = AppColors::of(cx);
    const bool ready = UpdateDownload::state().get().stage == UpdateStage::ready;
    const std::string label = ready ? tr("Restart to update") : tr("Update available");
    const std::string hint = trf("Brisalune {0} is ready", {offered->latestVersionName});
    // _waited is the wait measured when the offer was handled, so the emphasis is settled then and
    // does not change while the button stays on screen.
    const bool emphasised = _waited >= 3 * UpdateNudge::kDayMs;
    const ui::Color fill = emphasised ? c.primary.withOpacity(_hovered ? 0.22 : 0.14)
                                      : (_hovered ? c.text.withOpacity(0.06) : ui::Color::transparent);
    const ui::Color ink = emphasised ? c.primary : c.text;
    // The dot sits 2 outside the icon's corner, so the stack must not clip.
    ui::Ref icon =
        ui::Sized({.width = 24, .height = 24},
                  ui::Stack({.clip = false},
                            {AppIcon(ShellIcons::update, {.size = 24, .stroke = 2, .color = ink}),
                             ui::Positioned({.top = -2, .right = -2},
                                            ui::Box({.width = 8,
                                                     .height = 8,
                                                     .decoration = {.color = c.primary,
                                                                    .shape = ui::Shape::circle,
                                                                    .border = ui::Border::all(c.card, 1.5)}}))}));
    ui::Ref content = view().collapsed
                          ? icon
                          : ui::Row({icon, ui::Gap(14),
                                     ui::Expanded(RailLabel(ui::Text(
                                         label, {.style = AppTypography::body(15, {.color = ink, .weight = 700}),
                                                 .maxLines = 1,
                                                 .softWrap = false,
                                                 .overflow = ui::TextOverflow::ellipsis})))});
    // Copied because offered refers to the current value of the observable, which may have changed
    // or be empty by the time of a tap.
    UpdateInfo release = *offered;
    return ui::Padding(
        {.horizontal = 8},
        ui::Tooltip(
            {.message = hint},
            ui::MouseRegion({.cursor = ui::MouseCursor::click,
                             .onEnter = [this](const ui::PointerDetails&) { setState([this] { _hovered = true; }); },
                             .onExit = [this](const ui::PointerDetails&) { setState([this] { _hovered = false; }); }},
                            Tactile({.onTap = [this, release] { base::spawn(showUpdateSheet(context(), release)); },
                                     .scale = 0.985},
                                    ui::AnimatedContainer({.height = 42,
                                                           .padding = {11, 0, 10, 0},
                                                           .decoration = {.color = fill, .radius = 8},
                                                           .alignment = ui::Alignment::centerLeft},
                                                          {.durationMs = 120}, content)))));
  }

 private:
  void offerStep() {
    const auto& offered = UpdateCheck::available().get();
    if (!offered) {
      // Forgetting the code lets the same release be handled afresh if it is offered again.
      _handled.reset();
      setState();
      return;
    }
    base::spawn(UpdateDownload::restore(*offered));
    // A repeated offer of the same code neither measures the wait again nor schedules a second
    // opening.
    if (_handled == offered->latestVersionCode) return;
    _handled = offered->latestVersionCode;
    readWait(*offered);
    setState();
  }

  void readWait(UpdateInfo release) {
    _waited = UpdateNudge::waited(release.latestVersionCode);
    if (!UpdateNudge::shouldOpen(release.latestVersionCode)) return;
    // This can run from initState, so the sheet is pushed only after a frame. The guard is tested
    // before mounted(), because this may be gone by then.
    context().stage().scheduler().addPostFrameCallback([this, release, alive = _alive.guard()] {
      if (!alive || !mounted() || MacWindow::playerAttached()) return;
      // With a page or sheet already on the root navigator nothing opens, and the week is not used
      // up, as markOpened comes later.
      if (ui::Navigator::rootOf(context()).canPop()) return;
      // The offer may have been withdrawn or replaced since the callback was scheduled.
      const auto& now = UpdateCheck::available().get();
      if (!now || now->latestVersionCode != release.latestVersionCode) return;
      UpdateNudge::markOpened();
      base::spawn(showUpdateSheet(context(), release));
    });
    // The callback needs a frame to follow, and an idle window might not draw one by itself.
    context().stage().requestFrame();
  }

  base::Subscription _offer, _download;
  std::optional<std::int64_t> _handled;
  std::int64_t _waited = 0;
  bool _hovered = false;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> UpdateRailButton::createState() const {
  return std::make_unique<UpdateRailButtonState>();
}

}  // namespace bl
