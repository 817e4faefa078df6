/*
 * Builds the faces of the Downloads screen that hold no real rows, plus the bar shown during a
 * selection. The functions keep no state: each returns a view whose colours are looked up from the
 * context when it is built, and whose callbacks come from the caller. The empty and failed views
 * both pass their wording and extra controls to one shared frame, and the bar makes its three
 * buttons through one helper. An empty callback is a meaningful input here, since it turns a bar
 * button grey.
 */
#include "features/download/screen/downloads_states.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/nav_icon.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/support_link.h"
#include "core/widgets/tactile.h"
#include "features/download/screen/downloads_icons.h"
#include "features/download/screen/downloads_rows.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// The padding of 10, radius of 16 and thin border are the same as on the card TelegramRow draws,
// so the placeholder has the outline of a real row.
ui::Ref RowSkeleton() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Box(
        {.padding = ui::Insets::all(10),
         .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
        ui::Row({ui::make<Skeleton>(98, 55, 8), ui::Gap(12),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start},
                     {ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.7, .height = 12}), ui::Gap(7),
                      ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.4, .height = 11})}))}));
  });
}

// The frame shared by the empty and failed faces.
ui::Ref Face(ui::Color mark, std::string title, std::string text, ui::Refs more) {
  // Captures by value because the builder runs after Face has returned and its arguments are gone.
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs column{
        NavIcon(NavMark::download, {.size = 40, .color = mark}), ui::Gap(16),
        ui::Text(title, {.style = AppTypography::head(20, {.color = c.text}), .align = ui::TextAlign::center}),
        ui::Gap(8), ui::Text(text, {.style = AppTypography::prose(c.mutedText, 14), .align = ui::TextAlign::center})};
    // The gap goes in front of each extra control, so an empty list leaves no blank space under
    // the text.
    for (const ui::Ref& r : more) {
      column.push_back(ui::Gap(16));
      column.push_back(r);
    }
    return ui::Center(ui::ScrollView(
        {.padding = {32, 24, 32, 24}},
        ui::ConstrainedBox({.maxWidth = 460}, ui::Column({.mainAxisSize = ui::MainAxisSize::min}, column))));
  });
}

ui::Ref BarButton(const IconData& icon, std::string label, std::function<void()> action, bool danger) {
  // The key follows the label, so when the remove button turns from "Cancel" into "Delete" it
  // counts as a different button.
  return ui::Keyed(
      "bar:" + label, ui::Builder([=](ui::Context& cx) {
        const AppColors& c = AppColors::of(cx);
        // A missing action is tested before danger, so a disabled remove button is grey and not
        // red.
        const ui::Color ink = !action ? c.mutedText.withOpacity(0.5) : danger ? c.danger : c.text;
        ui::Ref face = ui::Sized(
            {.height = 48},
            ui::Row({.mainAxis = ui::MainAxisAlignment::center},
                    {AppIcon(icon, {.size = 18, .color = ink}), ui::Gap(8),
                     ui::Flexible(ui::Text(
                         label, {.style = AppTypography::body(13.5, {.color = ink, .weight = 600}), .maxLines = 1}))}));
        // One button for a reader: the label says what it acts on.
        return Tactile({.onTap = action, .scale = 0.96, .semanticLabel = label + " selected"}, face);
      }));
}

}  // namespace

ui::Ref LoadingList() {
  // The insets equal the padding of the card list and the table, so the content starts at the same
  // place when the skeleton gives way.
  return ui::make<SkeletonShimmer>(
      ui::Padding({.left = 16, .top = 20, .right = 16, .bottom = 120},
                  ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                             {ui::Align({.alignment = ui::Alignment::topLeft}, ui::make<Skeleton>(150, 24, 8)),
                              ui::Gap(28), RowSkeleton(), ui::Gap(12), RowSkeleton(), ui::Gap(12), RowSkeleton()})));
}

ui::Ref EmptyView(bool canGoBack) {
  return ui::Builder([canGoBack](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs more;
    if (canGoBack)
      more.push_back(Pill(tr("Browse titles"), [&cx] {
        // The navigator is looked up at the tap. Where there is none, the tap does nothing.
        if (auto* nav = ui::Navigator::maybeOf(cx)) nav->maybePop();
      }));
    return Face(c.mutedText.withOpacity(0.5), tr("No downloads yet"),
                tr("Files you save will collect here. If you close the app mid-download, it carries on when you open "
                   "it again."),
                more);
  });
}

// The button hands the tap straight to the caller's retry; this view tracks no progress itself and
// is replaced when the screen's state changes.
ui::Ref FailedView(std::function<void()> retry) {
  return ui::Builder([retry](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref button = Tactile(
        {.onTap = retry},
        ui::Box({.padding = {18, 10, 18, 10}, .decoration = {.radius = 999, .border = ui::Border::all(c.line, 1)}},
                ui::Text(tr("Try again"), {.style = AppTypography::body(13.5, {.color = c.text, .weight = 600})})));
    return Face(c.danger.withOpacity(0.5), tr("Downloads are not answering"),
                tr("The transfers themselves are unaffected — this is only the list. Try again."),
                {ui::Keyed("downloads-retry", button), SupportTextLink()});
  });
}

ui::Ref SelectionBar(SelectionBarSpec s) {
  return ui::Builder([s](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // The icon is chosen by comparing translated text, so the caller must build removeLabel with
    // the same tr("Cancel") key. Any other label gets the bin.
    const bool cancel = s.removeLabel == tr("Cancel");
    return ui::Box({.padding = {8, 0, 8, 0},
                    .decoration = {.color = c.sheet,
                                   .radius = 999,
                                   .border = ui::Border::all(c.line, 1),
                                   .shadows = {{.color = ui::Color(0x66000000), .offset = {0, 8}, .blur = 24}}}},
                   ui::Row({ui::Expanded(BarButton(DownloadsIcons::pause, tr("Pause"), s.pause, false)),
                            ui::Expanded(BarButton(AppIcons::play, tr("Resume"), s.resume, false)),
                            ui::Expanded(BarButton(cancel ? AppIcons::close : DownloadsIcons::bin, s.removeLabel,
                                                   s.remove, true))}));
  });
}

}  // namespace bl
