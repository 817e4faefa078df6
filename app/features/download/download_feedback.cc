/*
 * Turns download events into one toast in the root overlay. A call first asks for an overlay it
 * may speak in, raises a count if its event is a counted one, restarts the reset timer and writes
 * title and detail into a shared record that outlives the toast. The mounted toast is then
 * rebuilt, or a new one inserted, and the raised generation tells its state to run the full time
 * again. Two timers run side by side: the state's own takes the toast away, the record's clears
 * the counts.
 */
#include "features/download/download_feedback.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "features/shell/app_shell.h"
#include "features/shell/desktop_shell.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/navigation/snack_bar.h"
#include "ui/text.h"

namespace bl {

namespace {

// Starts and finishes are counted apart but share one reset timer, so either kind of event keeps
// both counts alive.
struct Feedback {
  int startedCount = 0;
  int finishedCount = 0;
  base::Timer reset;
  std::shared_ptr<ui::OverlayEntry> entry;
  std::string title, detail;
  std::uint64_t generation = 0;  // each event's number: the toast's life runs from the latest
};

Feedback& fb() {
  static Feedback f;
  return f;
}

// Does nothing when no toast is up, so the tap, the expiry and the end of the fade may all call
// it.
void dismiss() {
  Feedback& f = fb();
  if (f.entry) f.entry->remove();
  f.entry.reset();
}

// The counts go first, so the next event after a tap is number 1 again; the toast is gone before
// the Downloads tab is asked for.
void followed() {
  Feedback& f = fb();
  f.startedCount = f.finishedCount = 0;
  f.reset = {};
  dismiss();
  AppShell::downloadsTabHook();
}

class ToastView : public ui::StatefulView {
 public:
  // The fixed key lets a rebuild with a new generation reach the existing ToastState instead of
  // creating another.
  explicit ToastView(std::uint64_t generation) : ui::StatefulView(ui::Key("download-toast")), generation(generation) {}
  const std::uint64_t generation;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ToastState : public ui::State<ToastView> {
 public:
  static constexpr double kSlide = 16;
  static constexpr double kGap = 8;  // above a snack bar

  void initState() override {
    _shown = true;
    arm();
  }
  void didUpdateView(const ToastView& old) override {
    // Rebuilds that bring no new event, such as a theme change, must not prolong the toast. A new
    // generation restarts the time and also brings back a toast that was already fading out.
    if (old.generation == view().generation) return;
    _shown = true;
    arm();
  }
  void didChangeDependencies() override {
    ui::SnackBarMessengerState* m = ui::SnackBarMessenger::maybeOf(context());
    // Dependencies can change without the messenger changing; the subscription is renewed only for
    // another messenger, and is empty when there is none.
    if (m == _messenger) return;
    _messenger = m;
    // The empty setState makes build() read the covered height again, so the toast follows the
    // snack bar as it comes and goes.
    _cover = m ? m->coverChanges().listen([this] { setState(); }) : base::Subscription();
  }
  void dispose() override {
    _expiry = {};
    _cover = {};
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const Feedback& f = fb();
    const std::int64_t ms = _shown ? DownloadFeedback::kInMs : DownloadFeedback::kOutMs;
    const ui::Curve curve = _shown ? ui::Curves::easeOutCubic : ui::Curves::easeInCubic;
    ui::Ref card = ui::GestureDetector(
        {.onTap = followed},
        ui::Box({.padding = {12, 12, 12, 12},
                 .decoration = {.color = c.card,
                                .radius = 16,
                                .border = ui::Border::all(c.line, 1),
                                .shadows = {{.color = ui::Color(0x59000000), .offset = {0, 10}, .blur = 28}}}},
                ui::Row({badge(c), ui::Gap(12), ui::Expanded(texts(c, f)), ui::Gap(8),
                         AppIcon(AppIcons::chevronRight, {.size = 16, .color = c.mutedText})})));
    const bool leaving = !_shown;
    // Slides up from 16 below its place as it fades in, and stands above a snack bar on screen.
    const double inset = AppSnackMetrics::bottomInsetFor(cx);
    // With no messenger above the toast nothing counts as covered, and the lift stays 0.
    const double covered = _messenger ? _messenger->coveredHeight() : 0;
    // The inset is already part of the outer padding, so it is taken off here. With 60 covered and
    // an inset of 20 the lift is 60 + 8 - 20 = 48, and the card ends at 20 - 16 + 16 + 48 = 68,
    // which is 8 above the snack bar.
    const double lift = covered > 0 ? std::max(0.0, covered + kGap - inset) : 0.0;
    ui::Ref moving =
        ui::AnimatedPadding({0, 0, 0, (_shown ? kSlide : 0.0) + lift}, {.durationMs = ms, .curve = curve}, card);
    ui::Ref faded = ui::AnimatedOpacity(_shown ? 1.0 : 0.0,
                                        {.durationMs = ms,
                                         .curve = curve,
                                         .onEnd =
                                             [this, leaving] {
                                               // Both flags are needed: the captured one says this
                                               // fade was a leaving one, the current one that no
                                               // event has brought the toast back since. Without
                                               // the second, the end of an old fade could remove a
                                               // toast with fresh news.
                                               if (leaving && !_shown && mounted()) dismiss();
                                             }},
                                        moving);
    return ui::Padding({.left = 16, .right = 16, .bottom = inset - kSlide},
                       ui::Align({.alignment = ui::Alignment::bottomCenter},
                                 ui::Box({.constraints = ui::Constraints{0, 520, 0, ui::kInfinity}}, faded)));
  }

 private:
  // Assigning the new timer replaces the previous one, so the 3 s run from the latest event.
  void arm() {
    _expiry = base::Timer::once(DownloadFeedback::kShownMs, [this] {
      // With reduced motion the entry is removed directly and does not depend on a fade reaching
      // its end.
      if (ui::reducedMotion()) return dismiss();
      setState([this] { _shown = false; });
    });
  }
  static ui::Ref badge(const AppColors& c) {
    return ui::Box({.width = 34,
                    .height = 34,
                    .decoration = {.color = c.brand.withOpacity(0.15), .shape = ui::Shape::circle},
                    .alignment = ui::Alignment::center},
                   AppIcon(AppIcons::downloadTray, {.size = 16, .stroke = 2, .color = c.brand}));
  }
  static ui::Ref texts(const AppColors& c, const Feedback& f) {
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                      {ui::Text(f.title, {.style = AppTypography::head(13.5, {.color = c.text}),
                                          .maxLines = 1,
                                          .softWrap = false,
                                          .overflow = ui::TextOverflow::ellipsis}),
                       ui::Text(f.detail, {.style = AppTypography::prose(c.mutedText, 11.5, {.height = 1.35}),
                                           .maxLines = 2,
                                           .overflow = ui::TextOverflow::ellipsis})});
  }

  bool _shown = false;
  base::Timer _expiry;
  ui::SnackBarMessengerState* _messenger = nullptr;
  base::Subscription _cover;
};

std::unique_ptr<ui::StateBase> ToastView::createState() const { return std::make_unique<ToastState>(); }

// The root navigator when the toast may speak, else none.
ui::NavigatorState* speakingOverlay() {
  // Asked anew for every event, so opening or leaving a Downloads screen takes effect with the
  // next one.
  if (DownloadFeedback::downloadsInFront() >= 1) return nullptr;
  return DownloadFeedback::rootOverlay();
}

// Counts last 3.5 s and the toast 3 s, so an event shortly after the toast has left still adds to
// the old count.
void armReset() {
  fb().reset = base::Timer::once(DownloadFeedback::kResetMs, [] {
    Feedback& f = fb();
    f.startedCount = f.finishedCount = 0;
    f.reset = {};
  });
}

// The generation rises before the rebuild, since the entry's builder reads it from the record. An
// entry that is no longer mounted is replaced by a new one.
void post(ui::NavigatorState& root) {
  Feedback& f = fb();
  ++f.generation;
  if (f.entry && f.entry->mounted()) {
    f.entry->markNeedsBuild();
    return;
  }
  f.entry = std::make_shared<ui::OverlayEntry>([](ui::Context&) { return ui::make<ToastView>(fb().generation); });
  root.insertOverlay(f.entry);
}

void say(ui::NavigatorState& root, std::string title, std::string detail) {
  fb().title = std::move(title);
  fb().detail = std::move(detail);
  post(root);
}

}  // namespace

void DownloadFeedback::started(const std::string& fileName, bool waitingForWifi) {
  ui::NavigatorState* root = speakingOverlay();
  if (!root) return;
  // Counted only once an overlay is found: events passed over in silence do not show up in a later
  // total.
  const int n = ++fb().startedCount;
  armReset();
  if (waitingForWifi && n == 1) return say(*root, tr("Waiting for Wi-Fi"), tr("It starts when you are on Wi-Fi."));
  if (waitingForWifi) return say(*root, trf("{0} downloads waiting", {n}), tr("They start when you are on Wi-Fi."));
  if (n == 1) return say(*root, tr("Download started"), fileName);
  say(*root, trf("{0} downloads started", {n}), trf("{0} to see progress.", {DesktopShell::tap(root->context())}));
}

void DownloadFeedback::finished(const std::string& detail) {
  ui::NavigatorState* root = speakingOverlay();
  if (!root) return;
  const int n = ++fb().finishedCount;
  armReset();
  if (n == 1) return say(*root, tr("Download finished"), detail);
  say(*root, trf("{0} downloads finished", {n}), trf("{0} to see them.", {DesktopShell::tap(root->context())}));
}

void DownloadFeedback::alreadyDownloading(const std::string& fileName) {
  ui::NavigatorState* root = speakingOverlay();
  if (!root) return;
  // Restarts the reset timer without counting, so a repeat between two starts keeps them in one
  // total.
  armReset();
  say(*root, tr("Already downloading"), fileName);
}

void DownloadFeedback::alreadyHere(const std::string& fileName) {
  ui::NavigatorState* root = speakingOverlay();
  if (!root) return;
  armReset();
  say(*root, tr("Already downloaded"), fileName);
}

void DownloadFeedback::resetForTest() {
  // The entry has to leave its overlay before the record is overwritten, because the record holds
  // the handle used to remove it.
  dismiss();
  fb() = {};
}

}  // namespace bl
