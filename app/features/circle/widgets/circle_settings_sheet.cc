/*
 * Draws the settings sheet of one circle and sends the user's edits to CircleApi. The detail
 * passed in stays constant, while the state object keeps its own copies of what can change and
 * build redraws from those. Edits run as coroutines that take an alive guard before their first
 * await and check it before they touch the state again. Flags such as _uploading and the ids in
 * _pending block a repeat while a request runs. Failures become notices through _say, and popping
 * the navigator with true or false becomes the answer of showCircleSettingsSheet.
 */
#include "features/circle/widgets/circle_settings_sheet.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/worker.h"
#include "core/api/api_exception.h"
#include "core/cdn_image.h"
#include "core/file_pick.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/widgets/circle_avatars.h"
#include "features/circle/widgets/circle_icons.h"
#include "features/circle/widgets/circle_sheet_kit.h"
#include "features/circle/widgets/settings_rows.h"
#include "features/shell/app_sheet.h"
#include "platform/clipboard/clipboard.h"
#include "platform/picker/picker.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// The whole file, when it holds at most limit bytes; read on a worker.
base::Task<std::optional<std::string>> readUpTo(std::filesystem::path path, std::uintmax_t limit) {
  // Path and limit are captured by value, so the job on the worker does not refer into this
  // coroutine's frame. A file that can't be opened throws, which keeps that case apart from the
  // nullopt of a file that is too long.
  auto reading = base::onWorker([path, limit]() -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("the photo could not be read");
    // One byte more than the limit is asked for, so a longer file shows itself without being read
    // to its end. With a limit of 5,242,880 the buffer holds 5,242,881 bytes: a file of exactly
    // the limit yields 5,242,880 and passes, a longer one fills the buffer and gives nullopt.
    std::string bytes(static_cast<std::size_t>(limit) + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read early and sets the stream's fail bit. gcount
    // still tells how many bytes arrived, and the resize cuts off the zero padding behind them.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
  });
  co_return co_await reading;
}

// Rethrows the stored exception to sort it by type: an ApiException yields its message for the
// notice's detail, anything else yields none and leaves the title to stand alone. The pointer must
// not be null; the callers take it from std::current_exception() inside a handler.
std::optional<std::string> serviceMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
    return std::nullopt;
  }
}

// The detail is const, so code that reads view().detail sees the values the sheet opened with,
// even after a cover, member or invite link has changed.
class CircleSettingsSheet : public ui::StatefulView {
 public:
  explicit CircleSettingsSheet(CircleDetail detail) : detail(std::move(detail)) {}
  const CircleDetail detail;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The sheet may be gone when an awaited request answers. The checks test the alive guard before
// mounted(), because mounted() is a call on this object and needs it to exist still.
class CircleSettingsSheetState : public ui::State<CircleSettingsSheet> {
 public:
  void initState() override {
    const CircleDetail& d = view().detail;
    _members = d.members;
    _name.setText(d.name);
    _image = d.image;
    _inviteCode = d.inviteCode;
    _cover = d.cover;
    // Typing is listened to on the search field alone. The name is read from its controller when
    // it is submitted or when the sheet closes.
    _typing = _query.textChanges().listen([this] { _onSearch(_query.text()); });
  }
  // Ends the typing subscription and the waiting search timer, so neither calls into this state
  // afterwards. Requests already sent are not cancelled here; their coroutines stop at their own
  // guard check.
  void dispose() override {
    _typing = {};
    _searchTimer.cancel();
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  std::int64_t id() const { return view().detail.id; }
  bool owner() const { return view().detail.isOwner; }

  // The link is built from the current code, not from the one in the detail: after a reset from k1
  // to k2 the copied detail carries k2, and so does the link. A missing or empty code gives no
  // link.
  std::optional<std::string> _inviteUrl() const {
    if (!_inviteCode || _inviteCode->empty()) return std::nullopt;
    return view().detail.copyWith({.inviteCode = _inviteCode}).inviteUrl();
  }

  // Shows a notice inside the sheet, through the messenger found by the _messenger key. With
  // toPage the messenger is null and the notice is left to the page, which is needed when the
  // sheet is about to go and would take its own messenger with it.
  void _say(const std::string& title, std::optional<std::string> detail = std::nullopt, bool error = true,
            bool toPage = false) {
    if (!mounted()) return;
    showAppSnackBar(context(), title,
                    {.detail = detail,
                     .kind = error ? AppSnackKind::error : AppSnackKind::success,
                     .messenger = toPage ? nullptr : SheetMessenger::messengerOf(_messenger)});
  }

  // Sends the trimmed name, unless it is empty or equals the opening name: " Film club " for "Film
  // club" sends nothing. A failure ends in a notice and does not leave this coroutine, so _close
  // can go on to pop the sheet after it.
  base::Task<> _saveName(bool closing) {
    const std::string name = trimText(_name.text());
    if (name.empty() || name == view().detail.name) co_return;
    auto alive = _alive.guard();
    try {
      auto renaming = CircleApi::rename(id(), name);
      co_await renaming;
    } catch (...) {
      if (alive && mounted()) _say(tr("That name didn't save"), tr("The circle keeps its old name."), true, closing);
    }
  }

  // The save is awaited before the pop, so the rename has been answered by the time the caller
  // gets its result. The answer is false whether the name was saved or not.
  base::Task<> _close() {
    auto alive = _alive.guard();
    // The page's messenger lies outside the sheet: its context outlives the sheet's.
    auto saving = _saveName(true);
    co_await saving;
    if (alive && mounted()) ui::Navigator::of(context()).pop(false);
  }

  base::Task<> _pickPhoto() {
    if (_uploading) co_return;
    auto alive = _alive.guard();
    auto picking = FilePick::once([] {
      return platform::filePicker().pickFile(
          {.title = tr("Choose a photo"), .extensions = {"jpg", "jpeg", "png", "webp"}});
    });
    // Two layers can be empty: the outer optional belongs to FilePick::once, the inner one is the
    // picker's own answer. Both need a value before there is a file to look at.
    const std::optional<std::optional<platform::PickedFile>> picked = co_await picking;
    if (!picked || !*picked || !alive || !mounted()) co_return;
    const platform::PickedFile file = **picked;
    // The type is judged by the file's name, before its size is looked up, and the same string is
    // later sent with the upload.
    const std::optional<std::string> type = photoContentType(file.name);
    if (!type) {
      _say(tr("That kind of image is not supported"), tr("Pick a JPEG, PNG or WebP."));
      co_return;
    }
    // Set before the file is measured and read, so the photo button and Close stay disabled
    // through both steps. Each later path that keeps the sheet open has to clear it again.
    setState([&] { _uploading = true; });
    std::error_code sizeError;
    // This overload reports through sizeError instead of throwing. When the size can't be told,
    // the method goes on to readUpTo, which either throws or applies the limit itself.
    const std::uintmax_t size = std::filesystem::file_size(file.path, sizeError);
    // A file over the limit is never read.
    if (!sizeError && size > kPhotoLimitBytes) {
      setState([&] { _uploading = false; });
      _say(tr("That image is too large"), tr("The limit is 5 MB."));
      co_return;
    }
    std::exception_ptr failure;
    try {
      auto reading = readUpTo(file.path, kPhotoLimitBytes);
      const std::optional<std::string> bytes = co_await reading;
      if (!alive || !mounted()) co_return;
      // The size on disk was taken earlier and the file may have grown since, or the size was
      // unknown. The bounded read catches both cases with the same notice.
      if (!bytes) {
        setState([&] { _uploading = false; });
        _say(tr("That image is too large"), tr("The limit is 5 MB."));
        co_return;
      }
      auto uploading = CircleApi::uploadPhoto(id(), *bytes, *type, file.name);
      std::string url = co_await uploading;
      if (!alive || !mounted()) co_return;
      // Setting _image also makes coverStrip return nothing, so the cover choices vanish in the
      // same redraw that shows the new photo.
      setState([&] {
        _image = std::move(url);
        _uploading = false;
      });
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    // The paths inside the try return by themselves, so this point is reached after an exception
    // alone.
    if (!alive || !mounted()) co_return;
    setState([&] { _uploading = false; });
    _say(tr("That photo did not upload"), serviceMessage(failure));
  }

  // _copied turns the button's text to "Copied" and stays set until the link is reset, since the
  // clipboard then holds an outdated link.
  void _copyInvite() {
    const auto url = _inviteUrl();
    if (!url) return;
    platform::clipboard().setText(*url);
    if (mounted()) setState([&] { _copied = true; });
  }

  base::Task<> _resetInvite() {
    if (_resetting) co_return;
    auto alive = _alive.guard();
    auto asking = confirmCircleAction(context(), {.title = tr("Reset the invite link?"),
                                                  .body = tr("The current link stops working. People already in the "
                                                             "circle stay."),
                                                  .confirm = tr("Reset link")});
    const bool yes = co_await asking;
    if (!yes || !alive || !mounted()) co_return;
    // Raised after the question is answered, so saying no leaves nothing to undo.
    setState([&] { _resetting = true; });
    try {
      auto rotating = CircleApi::rotateInvite(id());
      const std::optional<std::string> code = co_await rotating;
      if (!alive || !mounted()) co_return;
      setState([&] {
        // An answer without a code keeps the old one, so the link row doesn't disappear.
        if (code) _inviteCode = code;
        _copied = false;
        _resetting = false;
      });
      _say(tr("New invite link ready"), std::nullopt, false);
    } catch (...) {
      if (!alive || !mounted()) co_return;
      const auto why = serviceMessage(std::current_exception());
      setState([&] { _resetting = false; });
      _say(tr("Couldn't reset the link"), why);
    }
  }

  // Shows the choice at once and corrects it when the service answers. With cover 41, a tap on 42
  // selects 42; a failure goes back to 41, while a success shows whatever cover the service names.
  // No choice means Auto, and choosing what is already selected sends nothing, Auto included,
  // because two empty optionals compare equal.
  base::Task<> _pickCover(std::optional<std::int64_t> choice) {
    if (_savingCover || choice == _cover) co_return;
    auto alive = _alive.guard();
    // _savingCover keeps a second pick out while one is running, so this is a settled value and
    // not another unconfirmed choice.
    const std::optional<std::int64_t> before = _cover;
    setState([&] {
      _cover = choice;
      _savingCover = true;
    });
    try {
      auto setting = CircleApi::setCover(id(), choice);
      const std::optional<std::int64_t> now = co_await setting;
      if (alive && mounted()) setState([&] { _cover = now; });
    } catch (...) {
      if (alive && mounted()) {
        const auto why = serviceMessage(std::current_exception());
        setState([&] { _cover = before; });
        _say(tr("Couldn't change the cover"), why);
      }
    }
    if (alive && mounted()) setState([&] { _savingCover = false; });
  }

  // Waits for a pause in typing: each change cancels the timer and starts a new one of 300 ms, so
  // typing "hea" quickly sends one search. Trimming serves the emptiness test alone; the text goes
  // out as typed. Blank text starts no search and takes the results away.
  void _onSearch(const std::string& text) {
    _searchTimer.cancel();
    if (trimText(text).empty()) {
      // Clearing also ends the search in flight: its answer must not refill the list.
      ++_searchSeq;
      setState([&] { _found.reset(); });
      return;
    }
    _searchTimer = base::Timer::once(300, [this, text] { base::spawn(_search(text)); });
  }

  base::Task<> _search(std::string text) {
    auto alive = _alive.guard();
    // Takes the next number as this search's own. If search 1 is still waiting when search 2
    // starts, _searchSeq is 2 and the answer to 1 no longer matches. Clearing the field raises the
    // number in the same way.
    const std::int64_t mine = ++_searchSeq;
    // A failed search leaves this empty and is treated like one that found nobody: old results go
    // and no notice is shown.
    std::vector<SocialUser> people;
    try {
      auto searching = CircleApi::searchUsers(text);
      people = co_await searching;
    } catch (...) {
    }
    // Only the newest search's answer counts; an older one arriving late is dropped.
    if (!alive || !mounted() || mine != _searchSeq) co_return;
    // Membership is checked when the answer arrives, not when the search is sent, so someone added
    // in between is left out as well.
    std::set<std::string> members;
    for (const CircleMember& m : _members) members.insert(m.user.id);
    std::vector<SocialUser> found;
    for (SocialUser& u : people)
      if (!members.count(u.id)) found.push_back(std::move(u));
    setState([&] { _found = std::move(found); });
  }

  // The user is taken by value, because the found list that the row came from can be replaced or
  // cleared while the request runs.
  base::Task<> _add(SocialUser user) {
    if (_pending.count(user.id)) co_return;
    auto alive = _alive.guard();
    setState([&] { _pending.insert(user.id); });
    try {
      auto adding = CircleApi::addMember(id(), user.id);
      co_await adding;
      if (!alive || !mounted()) co_return;
      // The id leaves _pending in the same update that moves the person from the results to the
      // members, so no redraw shows them in both lists or in neither. The results may have been
      // cleared meanwhile, hence the test of _found.
      setState([&] {
        _pending.erase(user.id);
        std::vector<CircleMember> next = _members;
        next.push_back(CircleMember{.user = user, .role = "member"});
        _members = std::move(next);
        if (_found) std::erase_if(*_found, [&](const SocialUser& u) { return u.id == user.id; });
      });
    } catch (...) {
      if (!alive || !mounted()) co_return;
      setState([&] { _pending.erase(user.id); });
      _say(trf("Couldn't add {0}", {user.label()}), tr("You can only add people who follow you back."));
    }
  }

  // _pending is shared with _add and keyed by user id, so different people can be handled side by
  // side while one person has a single request at a time. On failure the member list was never
  // touched and just the busy mark has to go.
  base::Task<> _remove(CircleMember member) {
    const std::string who = member.user.id;
    if (_pending.count(who)) co_return;
    auto alive = _alive.guard();
    setState([&] { _pending.insert(who); });
    try {
      auto removing = CircleApi::removeMember(id(), who);
      co_await removing;
      if (!alive || !mounted()) co_return;
      setState([&] {
        _pending.erase(who);
        std::vector<CircleMember> next;
        for (const CircleMember& m : _members)
          if (m.user.id != who) next.push_back(m);
        _members = std::move(next);
      });
    } catch (...) {
      if (!alive || !mounted()) co_return;
      setState([&] { _pending.erase(who); });
      _say(trf("Couldn't remove {0}", {member.user.label()}), tr("Check your connection and try again."));
    }
  }

  // Pops with true after the service has agreed; a failure keeps the sheet open.
  base::Task<> _leave() {
    auto alive = _alive.guard();
    try {
      auto leaving = CircleApi::leave(id());
      co_await leaving;
      if (alive && mounted()) ui::Navigator::of(context()).pop(true);
    } catch (...) {
      if (alive && mounted()) _say(tr("Couldn't leave that circle"), tr("Check your connection and try again."));
    }
  }

  base::Task<> _delete() {
    if (_deleting) co_return;
    auto alive = _alive.guard();
    auto asking = confirmCircleAction(
        context(),
        {.title = tr("Delete this circle?"), .body = deleteCircleText(_members.size()), .confirm = tr("Delete circle")});
    const bool yes = co_await asking;
    if (!yes || !alive || !mounted()) co_return;
    // While this is set, build gives neither the delete button nor Close a handler. Success leaves
    // it set because the sheet is popped; a failure clears it so that the user can try again or
    // close.
    setState([&] { _deleting = true; });
    try {
      auto deleting = CircleApi::deleteCircle(id());
      co_await deleting;
      if (alive && mounted()) ui::Navigator::of(context()).pop(true);
    } catch (...) {
      if (!alive || !mounted()) co_return;
      const auto why = serviceMessage(std::current_exception());
      setState([&] { _deleting = false; });
      _say(tr("Couldn't delete the circle"), why);
    }
  }

  ui::Ref picture(ui::Context& cx);
  ui::Ref inviteRows(ui::Context& cx);
  ui::Ref coverStrip(ui::Context& cx);

  std::vector<CircleMember> _members;
  ui::TextEditingController _name;
  ui::TextEditingController _query;
  base::Timer _searchTimer;
  // Number of the newest search. Both starting a search and clearing the field raise it.
  std::int64_t _searchSeq = 0;
  // Empty optional: no results to show, as before the first search. An empty list: a search that
  // left nobody to add.
  std::optional<std::vector<SocialUser>> _found;
  bool _copied = false;
  // Ids of the people being added or removed; their rows are drawn as busy.
  std::set<std::string> _pending;
  std::optional<std::string> _image;
  std::optional<std::string> _inviteCode;
  // The chosen film's id, or none for Auto.
  std::optional<std::int64_t> _cover;
  bool _uploading = false, _resetting = false, _savingCover = false, _deleting = false;
  ui::GlobalKey _messenger;
  base::Subscription _typing;
  base::AliveFlag _alive;
};

ui::Ref CircleSettingsSheetState::picture(ui::Context& cx) {
  const AppColors& p = c(cx);
  const CircleDetail& d = view().detail;
  // At most the first three films go to the crest, and the min keeps the end iterator inside a
  // shorter list. filmCount still passes on the full count.
  std::vector<CircleFilm> films(d.films.begin(), d.films.begin() + std::min<std::ptrdiff_t>(3, d.films.size()));
  ui::Ref crest = CircleCrestView(
      {.size = 46, .name = d.name, .image = _image, .films = std::move(films), .filmCount = d.filmCount});
  if (!owner()) return crest;
  ui::Ref badge = ui::Box({.width = 20,
                           .height = 20,
                           .decoration = {.color = p.card, .shape = ui::Shape::circle, .border = ui::Border::all(p.background, 2)},
                           .alignment = ui::Alignment::center},
                          _uploading ? ui::CircularProgress({.size = 10, .color = p.text, .strokeWidth = 1.5})
                                     : AppIcon(CircleIcons::camera, {.size = 12, .stroke = 2, .color = p.text}));
  // The badge hangs 4 over the crest's lower right corner, so the stack must not clip.
  ui::Ref stacked = ui::Sized({.width = 46, .height = 46},
                              ui::Stack({.clip = false}, {crest, ui::Positioned({.right = -4, .bottom = -4}, badge)}));
  // An empty function while uploading turns the tap off. Viewers who are not the owner got the
  // bare crest above, without this wrapper.
  return Tactile({.onTap = _uploading ? std::function<void()>() : [this] { base::spawn(_pickPhoto()); },
                  .scale = 0.94,
                  .semanticLabel = tr("Change circle photo")},
                 stacked, ui::Key("settings-photo"));
}

ui::Ref CircleSettingsSheetState::inviteRows(ui::Context& cx) {
  const AppColors& p = c(cx);
  const auto url = _inviteUrl();
  if (!url) return nullptr;
  ui::Refs col{ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                       {AppIcon(CircleIcons::link, {.size = 16, .color = p.mutedText}), ui::Gap(8),
                        ui::Expanded(ui::Text(*url, {.style = AppTypography::body(12.5, {.color = p.text}),
                                                     .maxLines = 1,
                                                     .overflow = ui::TextOverflow::ellipsis})),
                        ui::Gap(8),
                        SettingsTextButton(_copied ? tr("Copied") : tr("Copy"), [this] { _copyInvite(); },
                                           "settings-copy")})};
  if (owner())
    col.push_back(ui::Align({.alignment = ui::Alignment::centerRight},
                            SettingsTextButton(_resetting ? tr("Resetting…") : tr("Reset link"),
                                               _resetting ? std::function<void()>() : [this] { base::spawn(_resetInvite()); },
                                               "settings-reset")));
  return ui::Padding({.top = 12}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

ui::Ref CircleSettingsSheetState::coverStrip(ui::Context& cx) {
  const CircleDetail& d = view().detail;
  // These tests run on each build, so the strip also goes away when a photo is set while the sheet
  // is open. Returning null tells build to leave the section out.
  if (!owner() || d.films.empty() || _image) return nullptr;
  ui::Refs tiles{CoverChoice({.selected = !_cover, .onTap = [this] { base::spawn(_pickCover(std::nullopt)); },
                              .label = tr("Auto")})};
  // The id is copied into the handler, because f is a reference to the loop's element and the tap
  // comes later.
  for (const CircleFilm& f : d.films)
    tiles.push_back(CoverChoice(
        {.selected = _cover == f.id, .onTap = [this, id = f.id] { base::spawn(_pickCover(id)); }, .film = f}));
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
      {circleSheetLabel(tr("Cover")),
       ui::Sized({.height = 60}, ui::ScrollView({.axis = ui::ScrollAxis::horizontal},
                                                ui::Row({.spacing = 8}, std::move(tiles)))),
       ui::Padding({.top = 6}, ui::Text(tr("Auto follows the latest film. A photo beats both."),
                                        {.style = AppTypography::body(11.5, {.color = c(cx).mutedText})}))});
}

ui::Ref CircleSettingsSheetState::build(ui::Context& cx) {
  const CircleDetail& d = view().detail;
  ui::Refs rows{ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                        {picture(cx), ui::Gap(12),
                         ui::Expanded(circleField({.controller = &_name,
                                                   .hint = tr("Circle name"),
                                                   .readOnly = !owner(),
                                                   .onSubmitted = [this] { base::spawn(_saveName(false)); },
                                                   .key = "settings-name"}))})};
  if (ui::Ref invite = inviteRows(cx)) rows.push_back(invite);
  if (ui::Ref cover = coverStrip(cx)) rows.push_back(cover);
  rows.push_back(circleSheetLabel(trf("Members · {0}", {static_cast<std::int64_t>(_members.size())})));
  for (const CircleMember& m : _members) {
    // Stays empty, and so offers no removal, for viewers who aren't the owner and for the owner's
    // own row. The handler copies the member, since _members is replaced whenever someone is added
    // or removed.
    std::function<void()> remove;
    if (owner() && m.role != "owner") remove = [this, m] { base::spawn(_remove(m)); };
    rows.push_back(MemberRow({.member = m, .onRemove = remove, .busy = _pending.count(m.user.id) > 0}));
  }
  rows.push_back(circleSheetLabel(tr("Add people")));
  rows.push_back(circleField({.controller = &_query, .hint = tr("Search by @username or name…"), .key = "settings-search"}));
  if (_found)
    for (const SocialUser& u : *_found)
      rows.push_back(FoundRow({.person = u, .busy = _pending.count(u.id) > 0, .onAdd = [this, u] { base::spawn(_add(u)); }}));
  rows.push_back(ui::Gap(18));
  rows.push_back(DangerButton(tr("Leave circle"), [this] { base::spawn(_leave()); }, "settings-leave"));
  if (owner())
    rows.push_back(DangerButton(_deleting ? tr("Deleting…") : tr("Delete circle"),
                                _deleting ? std::function<void()>() : [this] { base::spawn(_delete()); },
                                "settings-delete"));
  // An empty handler disables Close, so the sheet can't be closed with it in the middle of an
  // upload or a delete.
  std::function<void()> close;
  if (!_deleting && !_uploading) close = [this] { base::spawn(_close()); };
  return ui::make<SheetMessenger>(
      _messenger, circleSheet({.title = tr("Circle"), .onClose = close, .children = std::move(rows),
                               .closeKey = "settings-close"}));
  (void)d;
}

std::unique_ptr<ui::StateBase> CircleSettingsSheet::createState() const {
  return std::make_unique<CircleSettingsSheetState>();
}

}  // namespace

// Looks at the text after the last dot, in lower case: "a.b.PNG" gives "png" and so image/png.
// Without a dot the whole name is compared, so "photo" gives none; a name ending in a dot leaves
// an empty kind and gives none too.
std::optional<std::string> photoContentType(const std::string& fileName) {
  const std::string lower = lowerText(fileName);
  const std::size_t dot = lower.rfind('.');
  const std::string kind = dot == std::string::npos ? lower : lower.substr(dot + 1);
  if (kind == "jpg" || kind == "jpeg") return "image/jpeg";
  if (kind == "png") return "image/png";
  if (kind == "webp") return "image/webp";
  return std::nullopt;
}

std::string deleteCircleText(std::size_t members) {
  // The count includes the viewer, so one is taken off: 1 member leaves 0 others, 2 leave 1, and 5
  // leave 4. Casting before subtracting turns a count of 0 into -1, which takes the first branch,
  // instead of wrapping to a huge unsigned number.
  const std::int64_t others = static_cast<std::int64_t>(members) - 1;
  if (others <= 0) return tr("Its chat is deleted. This can't be undone.");
  if (others == 1)
    return tr("Its chat is deleted for everyone, and the other member loses it too. This can't be undone.");
  return trf("Its chat is deleted for everyone, and the {0} other members lose it too. This can't be undone.", {others});
}

// The builder holds its own copy of the detail and doesn't depend on this coroutine's parameter.
// Dragging and dismissal are switched off so that those gestures can't bypass _close, which saves
// a changed name before it pops.
base::Task<std::optional<bool>> showCircleSettingsSheet(ui::Context& cx, CircleDetail detail) {
  auto shown = showAppSheet<bool>(
      [detail](ui::Context&) { return ui::make<CircleSettingsSheet>(detail); }, cx,
      {.barrierColor = ui::Color(0xB3000000), .enableDrag = false, .isDismissible = false, .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
