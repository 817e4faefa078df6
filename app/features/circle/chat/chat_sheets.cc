#include "features/circle/chat/chat_sheets.h"

#include <array>

#include "base/async/alive.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "features/circle/widgets/chat_views.h"
#include "features/shell/app_sheet.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

const AppSheetOptions kSheet{.barrierColor = ui::Color(0x99000000)};
const AppSheetOptions kTallSheet{.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true};

ui::Ref sheetBody(ui::Context& cx, const std::string& title, ui::Refs rows) {
  ui::Refs all{ui::Text(title, {.style = AppTypography::head(17, {.color = c(cx).text})}), ui::Gap(12)};
  for (ui::Ref& r : rows) all.push_back(std::move(r));
  return ui::Padding({.all = 20},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(all)));
}

// A row of a sheet that pops with its answer.
template <class T>
ui::Ref answerRow(ui::Context& cx, const std::string& label, T answer, const std::string& key) {
  ui::NavigatorState* nav = &ui::Navigator::of(cx);
  return ui::Padding({.vertical = 3}, CirclePill(
                                          label, [nav, answer] { nav->pop(std::any(answer)); }, key));
}

ui::TextStyle fieldStyle(ui::Context& cx) { return AppTypography::prose(c(cx).text, 15); }

// The title picker: a search field over the catalogue and its first results.
class PickTitle : public ui::StatefulView {
 public:
  PickTitle(std::string title, std::optional<std::string> hint) : title(std::move(title)), hint(std::move(hint)) {}
  const std::string title;
  const std::optional<std::string> hint;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PickTitleState : public ui::State<PickTitle> {
 public:
  void initState() override {
    _typing = _query.textChanges().listen([this] { base::spawn(search()); });
  }
  void dispose() override { _typing = {}; }
  ui::Ref build(ui::Context& cx) override {
    ui::Refs rows;
    if (view().hint)
      rows.push_back(ui::Text(*view().hint, {.style = AppTypography::body(12, {.color = c(cx).mutedText})}));
    rows.push_back(ui::Semantics({.label = tr("Search titles")},
                                 ui::Keyed(ui::Key("pick-title-field"), ui::TextField({.controller = &_query,
                                                                                       .hint = tr("Search titles"),
                                                                                       .style = fieldStyle(cx),
                                                                                       .autofocus = true}))));
    rows.push_back(ui::Gap(10));
    if (_results.empty() && !trimText(_query.text()).empty())
      rows.push_back(ui::Text(tr("No titles found"), {.style = AppTypography::body(13, {.color = c(cx).mutedText})}));
    for (const ApiContent& t : _results)
      rows.push_back(answerRow(cx, t.title, t, "pick-title-" + std::to_string(t.contentId)));
    return sheetBody(cx, view().title, std::move(rows));
  }

 private:
  base::Task<> search() {
    auto alive = _alive.guard();
    const std::int64_t asked = ++_generation;
    try {
      auto reading = fetchSearch(_query.text(), 8);
      std::vector<ApiContent> found = co_await reading;
      if (alive && mounted() && asked == _generation) setState([&] { _results = std::move(found); });
    } catch (...) {
    }
  }
  ui::TextEditingController _query;
  base::Subscription _typing;
  std::vector<ApiContent> _results;
  std::int64_t _generation = 0;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> PickTitle::createState() const { return std::make_unique<PickTitleState>(); }

// The poll form: a question and up to four options; it answers once the question and two options are there.
class PollForm : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PollFormState : public ui::State<PollForm> {
 public:
  void initState() override {
    _subs.push_back(_question.textChanges().listen([this] { setState(); }));
    for (auto& o : _options) _subs.push_back(o.textChanges().listen([this] { setState(); }));
  }
  void dispose() override { _subs.clear(); }
  ui::Ref build(ui::Context& cx) override {
    ui::Refs rows{field(cx, _question, tr("Question"), "poll-question")};
    for (std::size_t i = 0; i < _options.size(); ++i)
      rows.push_back(
          field(cx, _options[i], trf("Option {0}", {std::to_string(i + 1)}), "poll-option-" + std::to_string(i)));
    PollDraft draft{.question = trimText(_question.text())};
    for (auto& o : _options)
      if (!trimText(o.text()).empty()) draft.options.push_back(o.text());
    std::function<void()> post;
    ui::NavigatorState* nav = &ui::Navigator::of(cx);
    if (!draft.question.empty() && draft.options.size() >= 2) post = [nav, draft] { nav->pop(std::any(draft)); };
    rows.push_back(ui::Gap(8));
    rows.push_back(CirclePill(tr("Post poll"), post, "poll-post"));
    return sheetBody(cx, tr("Poll"), std::move(rows));
  }

 private:
  static ui::Ref field(ui::Context& cx, ui::TextEditingController& controller, const std::string& hint,
                       const std::string& key) {
    return ui::Padding(
        {.vertical = 4},
        ui::Semantics({.label = hint},
                      ui::Keyed(ui::Key(key),
                                ui::TextField({.controller = &controller, .hint = hint, .style = fieldStyle(cx)}))));
  }
  ui::TextEditingController _question;
  std::array<ui::TextEditingController, 4> _options;
  std::vector<base::Subscription> _subs;
};

std::unique_ptr<ui::StateBase> PollForm::createState() const { return std::make_unique<PollFormState>(); }

}  // namespace

const std::vector<std::string>& quickReactions() {
  static const std::vector<std::string> all{"\u2764\uFE0F", "😂", "😮", "😢", "👍", "🔥"};
  return all;
}

base::Task<std::optional<std::string>> showEmojiSheet(ui::Context& cx) {
  auto shown = showAppSheet<std::string>(
      [](ui::Context& cx) {
        ui::Refs row;
        for (const char* e : {"😀", "😂", "😍", "🤔", "😢", "👍", "🔥", "🎬", "🍿", "\u2764\uFE0F"})
          row.push_back(answerRow(cx, e, std::string(e), "emoji-" + std::string(e)));
        return sheetBody(cx, tr("Emoji"), {ui::Wrap({.spacing = 6}, std::move(row))});
      },
      cx, kSheet);
  co_return co_await shown;
}

base::Task<std::optional<std::string>> showAttachMenu(ui::Context& cx, bool offerParty) {
  auto shown = showAppSheet<std::string>(
      [offerParty](ui::Context& cx) {
        ui::Refs rows{answerRow(cx, tr("Share a title"), std::string("share"), "attach-share")};
        if (offerParty) rows.push_back(answerRow(cx, tr("Watch together now"), std::string("party"), "attach-party"));
        rows.push_back(answerRow(cx, tr("Plan a movie night"), std::string("watch"), "attach-watch"));
        rows.push_back(answerRow(cx, tr("Poll"), std::string("poll"), "attach-poll"));
        return sheetBody(cx, tr("Attach"), std::move(rows));
      },
      cx, kSheet);
  co_return co_await shown;
}

base::Task<std::optional<ApiContent>> showPickTitleSheet(ui::Context& cx, std::string title,
                                                         std::optional<std::string> hint) {
  auto shown = showAppSheet<ApiContent>([title, hint](ui::Context&) { return ui::make<PickTitle>(title, hint); }, cx,
                                        kTallSheet);
  co_return co_await shown;
}

base::Task<std::optional<PollDraft>> showPollComposer(ui::Context& cx) {
  auto shown = showAppSheet<PollDraft>([](ui::Context&) { return ui::make<PollForm>(); }, cx, kTallSheet);
  co_return co_await shown;
}

base::Task<std::optional<MessageChoice>> showMessageActions(ui::Context& cx, MessageActionsOptions o) {
  auto shown = showAppSheet<MessageChoice>(
      [o](ui::Context& cx) {
        ui::Refs reactions;
        for (const std::string& e : quickReactions()) {
          ui::Ref pill = answerRow(cx, e, MessageChoice(e), "react-" + e);
          reactions.push_back(ui::Semantics({.flags = {.toggled = o.mine.count(e) > 0}}, pill));
        }
        ui::Refs rows{ui::Wrap({.spacing = 6}, std::move(reactions)), ui::Gap(8),
                      answerRow(cx, tr("Reply"), MessageChoice(MessageAction::reply), "action-reply")};
        if (o.mayEdit) rows.push_back(answerRow(cx, tr("Edit"), MessageChoice(MessageAction::edit), "action-edit"));
        if (o.mayCopy)
          rows.push_back(answerRow(cx, tr("Copy text"), MessageChoice(MessageAction::copy), "action-copy"));
        if (o.mayDelete)
          rows.push_back(answerRow(cx, tr("Delete"), MessageChoice(MessageAction::remove), "action-delete"));
        return sheetBody(cx, tr("Message"), std::move(rows));
      },
      cx, kSheet);
  co_return co_await shown;
}

}  // namespace bl
