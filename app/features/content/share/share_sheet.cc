/*
 * Shows a sheet that offers a link for copying or for the system's share call. showShareSheet
 * opens it through the app's sheet helper and waits for that to finish; the view carries the label
 * and the link, and its state remembers only whether the link was copied. Both actions go straight
 * to the platform layer, and each reports back in its own way: copying changes its button, sharing
 * may raise a snack bar.
 */
#include "features/content/share/share_sheet.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/content/section_icons.h"
#include "features/shell/app_sheet.h"
#include "platform/clipboard/clipboard.h"
#include "platform/share/share.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// The tap handler wraps the whole column, so the words under the circle are part of the target.
// The key sits outermost, where tests can find the action by it.
ui::Ref action(const AppColors& p, const std::string& key, const IconData& icon, const std::string& label,
               std::function<void()> onTap) {
  return ui::Keyed(
      ui::Key(key),
      Tactile(
          {.onTap = std::move(onTap), .scale = 0.955},
          ui::Column(
              {.mainAxisSize = ui::MainAxisSize::min},
              {ui::Box(
                   {.width = 52,
                    .height = 52,
                    .decoration = {.color = p.card, .shape = ui::Shape::circle, .border = ui::Border::all(p.line, 1)},
                    .alignment = ui::Alignment::center},
                   AppIcon(icon, {.size = 22, .color = p.text})),
               ui::Gap(6), ui::Text(label, {.style = AppTypography::body(12.5, {.color = p.text})})})));
}

class ShareSheetState : public ui::State<ShareSheet> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const ShareSheet& v = view();
    // Expanded gives the title the room the close button leaves, and a long label is cut to one
    // line. The label is set bolder than the word before it.
    ui::Refs head{ui::Expanded(ui::RichText(
        {.children = {{.text = tr("Share ")},
                      {.text = v.label, .style = AppTypography::head(17, {.color = p.text, .weight = 700})}}},
        {.style = AppTypography::head(17, {.color = p.text, .weight = 500}),
         .maxLines = 1,
         .overflow = ui::TextOverflow::ellipsis}))};
    // Left out when the navigator has nothing to pop, as the button would then do nothing.
    if (ui::Navigator::of(cx).canPop()) {
      head.push_back(ui::Keyed(ui::Key("share-close"),
                               Tactile({.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }, .scale = 0.9},
                                       AppIcon(AppIcons::close, {.size = 20, .color = p.text}))));
    }
    // The button stays live after a copy: another tap writes the link again and the words remain
    // "Copied".
    ui::Ref copy = action(p, "share-copy", _copied ? AppIcons::check : SectionIcons::link,
                          _copied ? tr("Copied") : tr("Copy link"), [this] { copyLink(); });
    ui::Ref more = action(p, "share-more", SectionIcons::moreUp, tr("More"), [this] { systemShare(); });
    return ui::Box(
        {.constraints = ui::Constraints{.maxHeight = ui::MediaQuery::of(cx).size.height * 0.85},
         .padding = ui::Insets::all(20),
         .decoration = {.color = p.sheet, .radius = sheetRadius(cx), .border = ui::Border::all(p.line, 1)}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                   {ui::make<SheetOnly>(ui::Center(
                        ui::Box({.width = 40, .height = 4, .decoration = {.color = p.line, .radius = ui::Radius(2)}}))),
                    ui::Gap(12), ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(head)), ui::Gap(14),
                    ui::Text(tr("Follow people back to send them titles directly."),
                             {.style = AppTypography::body(13.5, {.color = p.mutedText})}),
                    ui::Gap(20),
                    ui::Box({.padding = {0, 16, 0, 0}, .decoration = {.border = {.top = {p.line, 1}}}},
                            ui::Row({.mainAxis = ui::MainAxisAlignment::spaceEvenly}, {copy, more}))}));
  }

 private:
  void copyLink() {
    // Only the link is written here, while the share action passes the label and the link on two
    // lines. The clipboard is written first, so the copy is made even if the state is no longer
    // mounted.
    platform::clipboard().setText(view().link);
    if (mounted()) setState([&] { _copied = true; });
  }
  void systemShare() {
    // The snack bar depends on the reported outcome: any result other than copied passes without a
    // message.
    const ShareSheet& v = view();
    // The desktop has no share sheet: the text goes to the clipboard, and the viewer is told.
    if (platform::shareText(v.label + "\n" + v.link, v.label) == platform::ShareOutcome::copied)
      showAppSnackBar(context(), tr("Copied to the clipboard"), {.detail = v.label, .kind = AppSnackKind::success});
  }

  // Nothing sets this back, so it lasts as long as the state; a newly opened sheet starts with
  // "Copy link".
  bool _copied = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> ShareSheet::createState() const { return std::make_unique<ShareSheetState>(); }

// Label and link are taken by value because the coroutine may outlive the caller's strings.
base::Task<> showShareSheet(ui::Context& cx, std::string label, std::string link) {
  auto showing = showAppSheetAny(
      [label = std::move(label), link = std::move(link)](ui::Context&) { return ui::make<ShareSheet>(label, link); },
      cx, {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_await showing;
}

}  // namespace bl
