/*
 * Builds the sheet that picks invitees for a watch party and turns the choice into one create
 * request. The list loads when the state starts, and a rebuild derives the visible rows from the
 * loaded targets, the search text and the selected keys, so filtering stores nothing of its own.
 * While a create request runs, one flag turns off taps on the rows, the close button and the start
 * button and blocks popping. The sheet closes with a code or a service refusal as its answer;
 * other failures leave it open with the selection intact.
 */
#include "features/watch_party/sheets/start_party_sheet.h"

#include <glib.h>

#include <algorithm>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/circle/data/circle_api.h"
#include "features/shell/app_sheet.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/widgets/party_face.h"
#include "features/watch_party/widgets/party_pill.h"
#include "platform/images/network_image.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {
namespace {

constexpr ui::Color kPink(0xffEC4899);

// Text helper for the sheet: one line with an ellipsis unless the caller passes a larger limit, so
// long names and titles cannot stretch a row.
ui::Ref line(std::string s, double size, ui::Color color, int weight = 400, std::optional<int> lines = 1) {
  return ui::Text(std::move(s), {.style = AppTypography::body(size, {.color = color, .weight = weight}),
                                 .maxLines = lines,
                                 .overflow = ui::TextOverflow::ellipsis});
}

// Any kind other than "dm" and "friend" reads as a circle, including a kind added later.
std::string kindWord(const std::string& kind) {
  if (kind == "dm") return tr("Chat");
  if (kind == "friend") return tr("Friend");
  return tr("Circle");
}

class SheetState : public ui::State<StartPartySheet> {
 public:
  void initState() override {
    // The filter is computed in _list from the controller's text, so typing needs nothing more
    // than a rebuild. The mounted check covers a text change that arrives when the view is no
    // longer in the tree.
    _typed = _search.textChanges().listen([this] {
      if (mounted()) setState();
    });
    base::spawn(_load());
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Refs column = {_header(cx), ui::Gap(18), line(tr("Who are you watching with?"), 15, p.text, 600), ui::Gap(10)};
    // The test uses the full target count, not the filtered one, so the field stays in place while
    // typing narrows the rows. With 6 targets there is no field, with 7 there is.
    if (_targets && _targets->size() > 6)
      column.insert(column.end(),
                    {ui::Box({.height = 40,
                              .padding = ui::Insets::symmetric(12, 0),
                              .decoration = {.color = p.text.withOpacity(0.06), .radius = 12},
                              .alignment = ui::Alignment::centerLeft},
                             ui::Keyed(ui::Key("start-search"),
                                       ui::TextField({.controller = &_search,
                                                      .hint = tr("Search chats and friends"),
                                                      .style = AppTypography::body(14, {.color = p.text}),
                                                      .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                                                      .action = ui::TextInputAction::search}))),
                     ui::Gap(8)});
    column.push_back(ui::Flexible(_list(cx)));
    // The count appears in the label from two selections on: one selected chat still reads "Start
    // the party", three read "Start · invite 3". An empty onTap keeps a second tap from sending
    // another request while one is running.
    column.insert(
        column.end(),
        {ui::Gap(12), line(_footnote(), 12.5, p.mutedText, 400, 2), ui::Gap(12),
         PartyPill({.label = _selected.size() >= 2 ? trf("Start · invite {0}", {std::to_string(_selected.size())})
                                                   : tr("Start the party"),
                    .onTap = _starting ? std::function<void()>() : [this] { base::spawn(_start()); },
                    .busy = _starting,
                    .fullWidth = true,
                    .fill = kPink,
                    .ink = ui::Color::white,
                    .height = 46,
                    .key = ui::Key("start-party")})});
    // Popping is blocked while the create request runs, because closing then would drop the code
    // or refusal that _start is about to hand back.
    return ui::PopGuardView(
        {.canPop = !_starting},
        ui::LayoutBuilder([this, column = std::move(column), &p](ui::Context& inner, const ui::Constraints& k) {
          // The sheet takes at most 88% of the available height, so 800 gives 704. Under an
          // unbounded height that product would be infinite, hence the fixed 720. The list is the
          // flexible child and gives way first, which keeps the header and start button visible.
          return ui::Box(
              {.constraints = ui::Constraints{.maxHeight = std::isfinite(k.maxHeight) ? k.maxHeight * 0.88 : 720},
               .padding = ui::Insets{20, 18, 20, 18},
               .decoration = {.color = p.sheet, .radius = sheetRadius(inner, 18), .border = ui::Border::all(p.line)}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                         column));
        }));
  }

 private:
  ui::Ref _header(ui::Context& cx) {
    const AppColors& p = c(cx);
    const StartPartyInput& in = view().input;
    // A hint from the caller replaces the sentence about friends without Premium; the first
    // sentence stays in both cases.
    const std::string intro = in.hint
                                  ? tr("Same moment on every screen, with chat.") + " " + *in.hint
                                  : tr("Same moment on every screen, with chat. Friends without Premium join free.");
    // The tinted box has the poster's exact size, so the header keeps its layout when no image can
    // be shown.
    ui::Ref poster =
        ui::Box({.width = 46, .height = 69, .decoration = {.color = p.text.withOpacity(0.06), .radius = 8}});
    // rfind with position 0 is a prefix test. A relative path fails it and keeps the tinted box.
    if (in.poster && in.poster->rfind("http", 0) == 0)
      poster = ui::ClipRRect(
          8, ui::Image(platform::networkImage(*in.poster), {.width = 46, .height = 69, .fit = ui::BoxFit::cover}));
    ui::Ref close = ui::Tooltip(
        {.message = tr("Close")},
        Tactile({.onTap = _starting ? std::function<void()>() : [this] { ui::Navigator::of(context()).pop(); },
                 .semanticLabel = tr("Close")},
                ui::Box({.width = 36, .height = 36, .alignment = ui::Alignment::center},
                        AppIcon(AppIcons::close, {.size = 18, .color = p.mutedText})),
                ui::Key("start-close")));
    return ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                   {poster, ui::Gap(14),
                    ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                            {line(tr("Watch together"), 19, p.text, 700), ui::Gap(2),
                                             line(in.title, 14, p.text.withOpacity(0.85)), ui::Gap(6),
                                             line(intro, 12.5, p.mutedText, 400, 3)})),
                    close});
  }

  // Three cases: no value yet shows the spinner, an empty result shows one of two messages, and
  // otherwise the matching rows scroll. The empty message depends on the query, since nothing to
  // invite and no match call for different advice.
  ui::Ref _list(ui::Context& cx) {
    const AppColors& p = c(cx);
    if (!_targets) return ui::Padding({.all = 24}, ui::Center(ui::CircularProgress({.color = p.text})));
    // Both sides are lowercased and the query is trimmed, so " ann " finds "Joanna". A query of
    // blanks becomes empty and matches every target.
    const std::string q = lowerText(trimText(_search.text()));
    ui::Refs rows;
    for (const ShareTargetItem& t : *_targets)
      if (q.empty() || lowerText(t.name).find(q) != std::string::npos)
        rows.push_back(ui::Keyed(ui::Key("target-" + t.key), _row(cx, t)));
    if (rows.empty())
      return ui::Padding({.top = 16, .bottom = 16},
                         line(q.empty() ? tr("No chats or friends yet. Start, then send the link to anyone.")
                                        : tr("Nobody by that name."),
                              14, p.mutedText, 400, 3));
    return ui::ScrollView({.shrinkWrap = true}, ui::Column(std::move(rows)));
  }

  ui::Ref _row(ui::Context& cx, const ShareTargetItem& t) {
    const AppColors& p = c(cx);
    const bool on = std::find(_selected.begin(), _selected.end(), t.key) != _selected.end();
    // A target without its own image borrows the first member image that is set. If there is none,
    // PartyFace gets an empty image along with the name.
    std::optional<std::string> image = t.image;
    if (!image)
      for (const auto& m : t.memberImages)
        if (m) {
          image = m;
          break;
        }
    const std::string word = kindWord(t.kind);
    ui::Ref mark = ui::AnimatedContainer(
        {.width = 24,
         .height = 24,
         .decoration = {.color = on ? kPink : ui::Color::transparent,
                        .shape = ui::Shape::circle,
                        .border = ui::Border::all(on ? kPink : p.text.withOpacity(0.3), 1.5)}},
        {.durationMs = 150},
        on ? ui::Center(AppIcon(AppIcons::check, {.size = 14, .stroke = 2.5, .color = ui::Color::white})) : nullptr);
    ui::Ref row =
        ui::Padding({.top = 7, .bottom = 7},
                    ui::Row({PartyFace(38, image, t.name), ui::Gap(12),
                             ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                                     {line(t.name, 14.5, p.text, 600), line(word, 12, p.mutedText)})),
                             mark}));
    // The callback owns a copy of the key because t refers to an element of _targets and the tap
    // comes long after this build.
    const std::string key = t.key;
    return Tactile({.onTap = _starting ? std::function<void()>() : [this, key] { _toggle(key); },
                    .scale = 0.99,
                    .semanticLabel = t.name + ", " + word,
                    .selected = on},
                   row);
  }

  // The wording follows the same split as _start: none, exactly one, or several selected.
  std::string _footnote() const {
    if (_selected.empty()) return tr("Or just start: you'll get a link to send anyone.");
    if (_selected.size() == 1) return tr("The party goes in this chat. Anyone with the link can join too.");
    return tr("A group is made for the party, with its card in each chat.");
  }

  // Removing a key works at any time, while adding one stops at kMaxSelected: with 30 selected, a
  // tap on a 31st row changes nothing. New keys go to the end, so invitations are sent in the
  // order of tapping.
  void _toggle(const std::string& key) {
    auto it = std::find(_selected.begin(), _selected.end(), key);
    if (it != _selected.end()) {
      setState([&] { _selected.erase(it); });
    } else if (_selected.size() < StartPartySheet::kMaxSelected) {
      setState([&] { _selected.push_back(key); });
    }
  }

  // A failed request is swallowed and leaves got empty. _targets is still set, which ends the
  // spinner and leaves the party startable without invitations.
  base::Task<> _load() {
    auto alive = _alive.guard();
    std::vector<ShareTargetItem> got;
    try {
      auto asking = CircleApi::shareTargets();
      ShareTargets t = co_await asking;
      got = std::move(t.items);
    } catch (...) {
    }
    // The guard is tested before mounted() because mounted() reads this object, which may be gone
    // after the await.
    if (alive && mounted()) setState([&] { _targets = std::move(got); });
  }

  base::Task<> _start() {
    // _starting is checked and set before the first suspension, so two quick taps produce one
    // request.
    if (_starting) co_return;
    setState([&] { _starting = true; });
    auto alive = _alive.guard();
    CreateOptions o;
    // Exactly one selected target means the party goes into that existing chat, so no circle name
    // is sent. With none, or with two or more, the name comes from the title. The invite list is
    // set whenever something is selected.
    if (_selected.size() != 1) o.newCircleName = partyCircleName(view().input.title);
    if (!_selected.empty()) o.invite = _selected;
    std::optional<StartAnswer> answer;
    bool failed = false;
    try {
      auto creating = WatchPartyApi::create(view().input.contentId, o);
      std::string code = co_await creating;
      answer = StartAnswer{.code = std::move(code)};
    } catch (const ApiException& e) {
      // Only an answer of the service is a refusal; a lost connection keeps the sheet.
      if (e.status()) answer = StartAnswer{.error = e};
      // Exactly one of answer and failed is set after this block: a code or an error with a status
      // fills answer, everything else sets failed.
      failed = !e.status();
    } catch (...) {
      failed = true;
    }
    if (!alive || !mounted()) co_return;
    if (failed) {
      // Clearing the flag makes the sheet usable again; _selected was not touched, so a retry
      // sends the same choice.
      setState([&] { _starting = false; });
      showAppSnackBar(context(), tr("The party could not start."),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
      co_return;
    }
    ui::Navigator::of(context()).pop(std::any(*answer));
  }

  // No value means still loading, an empty vector means loaded with nothing to show.
  std::optional<std::vector<ShareTargetItem>> _targets;
  // Holds target keys rather than rows, so a selection survives while the search hides its row.
  std::vector<std::string> _selected;
  ui::TextEditingController _search;
  base::Subscription _typed;
  bool _starting = false;
  // Declared last and therefore destroyed first, before the members that resumed coroutines would
  // use.
  base::AliveFlag _alive;
};

}  // namespace

// Counts code points, not bytes, so the cut cannot split a character. A title of 45 two-byte
// letters is 90 bytes long and comes back as 40 letters in 80 bytes; a title of exactly 40 is
// returned unchanged. The text must be valid UTF-8, as GLib's functions require.
std::string partyCircleName(const std::string& title) {
  if (g_utf8_strlen(title.c_str(), -1) <= 40) return title;
  const char* end = g_utf8_offset_to_pointer(title.c_str(), 40);
  return std::string(title.c_str(), end);
}

std::unique_ptr<ui::StateBase> StartPartySheet::createState() const { return std::make_unique<SheetState>(); }

base::Task<std::optional<StartAnswer>> showStartPartySheet(ui::Context& cx, StartPartyInput input) {
  // The builder keeps its own copy of input, since it may run again when the sheet is rebuilt.
  auto shown = showAppSheet<StartAnswer>(
      [input](ui::Context&) { return ui::make<StartPartySheet>(input); }, cx,
      {.barrierColor = ui::Color::black.withOpacity(0.7), .enableDrag = false, .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl::party
