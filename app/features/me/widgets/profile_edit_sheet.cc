/*
 * Holds the edited values in the sheet's state and compares them with the signed-in user when
 * saving. Typing in the user name field starts a delayed availability check, and picking a picture
 * uploads it at once but only keeps its address for the next save. Saving validates, sends the
 * differences, refreshes AuthService and closes the sheet. Work that waits takes an alive guard
 * first and tests it before touching the state again, because the sheet can close in the meantime.
 * Uploading and saving each have a flag that turns off the controls that would clash with them.
 */
#include "features/me/widgets/profile_edit_sheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/cdn_image.h"
#include "core/file_pick.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/me/data/profile_edit_api.h"
#include "features/me/widgets/settings_sheet.h"
#include "features/shell/app_sheet.h"
#include "platform/images/network_image.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// 5 * 1024 * 1024 is 5,242,880 bytes. A file of exactly that size is accepted, because pickImage
// refuses only what is larger.
constexpr std::uintmax_t kPortraitLimit = 5u * 1024 * 1024;
constexpr ui::Color kFree(0xFF4ADE80);

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return s;
}

// Rethrows the stored exception to learn its type. Only an ApiException yields a message for the
// reader; other failures give nullopt, and the snack bar then shows its title alone.
std::optional<std::string> detailOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
  }
  return std::nullopt;
}

// The text is translated first and uppercased afterwards, so the lookup uses the key as written.
ui::Ref label(const AppColors& c, const char* text) {
  std::string up = tr(text);
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char ch) { return std::toupper(ch); });
  return ui::Padding({.bottom = 8}, ui::Text(up, {.style = AppTypography::body(10.5, {.color = c.mutedText, .weight = 700})}));
}

class ProfileEditSheet : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ProfileEditState : public ui::State<ProfileEditSheet> {
 public:
  // Without a signed-in user the fields start empty and the initial stays "?". The listener is
  // attached last, once _account and both controllers are in place, since its handler reads them.
  void initState() override {
    const auto& user = AuthService::instance().user();
    _name = std::make_unique<ui::TextEditingController>(user ? user->name : "");
    _account = user ? user->username.value_or("") : "";
    _username = std::make_unique<ui::TextEditingController>(_account);
    if (user) {
      _image = user->image;
      _gender = user->gender;
      _initial = user->initial();
    }
    _typing = _username->textChanges().listen([this] { onUsernameChanged(); });
  }
  // The timer's callback and the typing listener both use this state, so they are stopped before
  // the controllers they read are destroyed.
  void dispose() override {
    _timer.cancel();
    _typing = {};
    _name.reset();
    _username.reset();
  }

  ui::Ref build(ui::Context& cx) override;

 private:
  // Shows errors through the sheet's own messenger, found by the _messenger key that build hands
  // to the frame.
  void snack(std::string title, std::optional<std::string> detail = std::nullopt) {
    showAppSnackBar(context(), std::move(title),
                    {.detail = std::move(detail), .kind = AppSnackKind::error,
                     .messenger = SheetMessenger::messengerOf(_messenger)});
  }

  // Waits for a pause in typing before asking. Each change cancels the timer of the one before, so
  // typing "anna" quickly asks once, for "anna", and not for "ann". The account's own name and
  // texts of up to two bytes are not asked about, and they clear the earlier answer.
  void onUsernameChanged() {
    _timer.cancel();
    const std::string v = lower(trimText(_username->text()));
    if (v == lower(_account) || v.size() <= 2) {
      setState([&] {
        _available.reset();
        _checking = false;
      });
      return;
    }
    setState([&] { _checking = true; });
    // The text is captured by value because the field may have changed by the time the 400 ms are
    // over.
    _timer = base::Timer::once(400, [this, v] { base::spawn(check(v)); });
  }

  // The answer is empty when availability could not be told, and status then shows no line.
  base::Task<> check(std::string v) {
    auto alive = _alive.guard();
    auto asking = ProfileEditApi::isUsernameAvailable(v);
    const std::optional<bool> answer = co_await asking;
    // The guard is tested first, as the other conditions read members that are gone with the
    // state. An answer for older text is dropped: if "ann" returns while "anna" is typed,
    // _checking stays on until the check for "anna" clears it.
    if (!alive || !mounted() || lower(trimText(_username->text())) != v) co_return;
    setState([&] {
      _available = answer;
      _availableFor = v;
      _checking = false;
    });
  }

  // The last answer, only when it was given for the text now typed.
  std::optional<bool> availableNow() const {
    // _available alone is not enough, because it keeps the previous answer while a new check is
    // pending.
    if (_availableFor != lower(trimText(_username->text()))) return std::nullopt;
    return _available;
  }

  // Builds the request from the fields that differ from the user, so an empty map means there is
  // nothing to save. A missing picture and an empty one count as equal.
  std::map<std::string, std::string> changes(const AuthUser& user, const std::string& name,
                                             const std::string& handle) const {
    std::map<std::string, std::string> body;
    if (name != user.name) body["name"] = name;
    if (_image.value_or("") != user.image.value_or("")) body["image"] = _image.value_or("");
    // The comparison ignores case, so changing "ann" to "Ann" alone sends nothing. A new handle
    // "Ann_B" goes out twice: "ann_b" as username and "Ann_B" as displayUsername.
    if (lower(handle) != lower(_account)) {
      body["username"] = lower(handle);
      body["displayUsername"] = handle;
    }
    if (_gender && _gender != user.gender) body["gender"] = *_gender;
    return body;
  }

  base::Task<> save() {
    const auto user = AuthService::instance().user();
    // Pressing enter in a field also leads here, and that path does not look at _saving itself, so
    // a second save is stopped at this point.
    if (!user || _saving) co_return;
    const std::string name = trimText(_name->text());
    if (name.empty()) co_return snack(tr("A name is needed"));
    const std::string handle = trimText(_username->text());
    const bool changed = lower(handle) != lower(_account);
    // The length rule applies only to a changed handle, so an account without one can still save
    // its name or picture. "ab" is refused and "abc" passes.
    if (changed && handle.size() <= 2) co_return snack(tr("A handle needs at least three characters"));
    // Only a known "taken" stops the save. With no answer yet the optional is empty, which does
    // not equal false, and the request goes ahead.
    if (changed && availableNow() == false) co_return snack(trf("@{0} is taken", {handle}));
    std::map<std::string, std::string> body = changes(*user, name, handle);
    if (body.empty()) {
      ui::Navigator::of(context()).maybePop();
      co_return;
    }
    auto alive = _alive.guard();
    // The page's messenger and its guard are fetched before the wait and the pop, while the
    // sheet's context can still be used to look them up.
    ui::SnackBarMessengerState* page = ui::SnackBarMessenger::maybeOf(context());
    const base::AliveGuard pageShown = page ? page->alive() : base::AliveGuard();
    setState([&] { _saving = true; });
    // The failure is stored and dealt with after the try, so success and failure both pass the
    // same alive check before touching the state.
    std::exception_ptr failure;
    try {
      auto saving = ProfileEditApi::update(std::move(body));
      co_await saving;
      auto reading = AuthService::instance().refresh(true);
      co_await reading;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive || !mounted()) co_return;
    if (failure) {
      setState([&] { _saving = false; });
      snack(tr("That did not save"), detailOf(failure));
      co_return;
    }
    ui::Navigator::of(context()).pop();
    // The success message belongs to the page below, as the sheet's own messenger leaves with the
    // sheet. It is skipped if that page has gone too.
    if (pageShown && page) showAppSnackBar(page->context(), tr("Profile updated"), {.messenger = page});
  }

  base::Task<> pickImage() {
    if (_uploading) co_return;
    auto alive = _alive.guard();
    auto picking = FilePick::once([] {
      return platform::filePicker().pickFile(
          {.title = tr("Choose a picture"), .extensions = {"jpg", "jpeg", "png", "webp", "gif"}});
    });
    const std::optional<std::optional<platform::PickedFile>> picked = co_await picking;
    // There are two layers of optional, one from FilePick::once and one from the picker. If either
    // is empty, the method ends quietly.
    if (!alive || !mounted() || !picked || !*picked) co_return;
    const platform::PickedFile file = **picked;
    const std::string fileName = file.path.filename().string();
    // The type is judged from the file name, not from the contents, and a name it doesn't
    // recognise is refused before the file's size is read.
    const std::optional<std::string> type = portraitContentType(fileName);
    if (!type) co_return snack(tr("That kind of image is not supported"), tr("Pick a JPEG, PNG, WebP or GIF."));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file.path, ec);
    // The error must be tested before the size: on failure file_size returns the largest possible
    // value, and the file would be reported as too large.
    if (ec) co_return snack(tr("That image could not be read"));
    if (size > kPortraitLimit) co_return snack(tr("That image is too large"), tr("The limit is 5 MB."));
    setState([&] { _uploading = true; });
    std::exception_ptr failure;
    std::string url;
    try {
      auto sending = ProfileEditApi::uploadAvatar(file.path.string(), *type, fileName);
      url = co_await sending;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive || !mounted()) co_return;
    // A failed upload keeps the earlier picture. A successful one changes only this sheet until
    // save sends the new address.
    setState([&] {
      _uploading = false;
      if (!failure) _image = url;
    });
    if (failure) snack(tr("That image did not upload"), detailOf(failure));
  }

  ui::Ref portrait(const AppColors& c);
  ui::Ref genderChip(const AppColors& c, const char* value);
  ui::Ref status(const AppColors& c);

  std::unique_ptr<ui::TextEditingController> _name, _username;
  // _account is the user name as it was when the sheet opened; the checks for a changed handle
  // compare against it.
  std::string _account, _initial = "?";
  std::optional<std::string> _image, _gender;
  bool _uploading = false, _saving = false, _checking = false;
  // Empty means not known, true means free and false means taken. _availableFor holds the
  // lowercased text that the answer was given for.
  std::optional<bool> _available;
  std::string _availableFor;
  base::Timer _timer;
  base::Subscription _typing;
  ui::GlobalKey _messenger;
  base::AliveFlag _alive;
};

// The spinner takes precedence over the picture, and the picture over the initial, which also
// stands in for an empty address.
ui::Ref ProfileEditState::portrait(const AppColors& c) {
  ui::Ref inside = ui::Center(ui::Text(_initial, {.style = AppTypography::head(32, {.color = c.text})}));
  if (_uploading) {
    inside = ui::Center(ui::CircularProgress({.size = 20, .color = c.mutedText, .strokeWidth = 2}));
  } else if (_image && !_image->empty()) {
    inside = ui::Image(platform::networkImage(cdnImage(*_image, 240)),
                       {.fit = ui::BoxFit::cover,
                        .decodeWidth = 240,
                        .placeholder = [](ui::Context& cx) { return ui::ColoredBox(AppColors::of(cx).muted); },
                        .error = [](ui::Context& cx, const std::string&) { return ui::ColoredBox(AppColors::of(cx).muted); }});
  }
  // The 3 px of padding show the gradient as a ring. The inner corner radius is the outer one less
  // that padding, 22 - 3 = 19, so the two curves run parallel.
  ui::Ref ring = ui::Box(
      {.width = 98,
       .height = 98,
       .padding = {3, 3, 3, 3},
       .decoration = {.gradient = ui::Gradient::linear({ui::Color(0xFFFDE68A), ui::Color(0xFFF59E0B), ui::Color(0xFF78350F)},
                                                       ui::Alignment::topLeft, ui::Alignment::bottomRight),
                      .radius = 22}},
      ui::ClipRRect(19, ui::Box({.decoration = {.color = c.muted}}, inside)));
  ui::Ref badge = ui::Box({.width = 30, .height = 30,
                           .decoration = {.color = c.text, .shape = ui::Shape::circle,
                                          .border = ui::Border::all(c.card, 2)},
                           .alignment = ui::Alignment::center},
                          AppIcon(AppIcons::plus, {.size = 16, .color = c.card}));
  // The callback stays empty during an upload, so a tap can't open the picker a second time.
  std::function<void()> tap;
  if (!_uploading) tap = [this] { base::spawn(pickImage()); };
  return ui::Center(Tactile({.onTap = tap, .scale = 0.95, .semanticLabel = tr("Change picture")},
                            ui::Sized({.width = 104, .height = 104},
                                      ui::Stack({ring, ui::Positioned({.right = 0, .bottom = 0}, badge)})),
                            ui::Key("profile-portrait")));
}

// The chip compares and stores the untranslated value and uses tr only for what is shown, so the
// saved gender doesn't depend on the language. Tapping the selected chip clears the choice.
ui::Ref ProfileEditState::genderChip(const AppColors& c, const char* value) {
  const bool selected = _gender == value;
  return Tactile({.onTap = [this, v = std::string(value)] {
                    setState([&] { _gender = _gender == v ? std::nullopt : std::optional<std::string>(v); });
                  },
                  .scale = 0.95,
                  .semanticLabel = tr(value),
                  .selected = selected},
                 ui::AnimatedContainer(
                     {.height = 38,
                      .padding = ui::Insets::symmetric(18, 0),
                      .decoration = {.color = selected ? c.text : c.background,
                                     .radius = 999,
                                     .border = ui::Border::all(selected ? c.text : c.line, 1)},
                      .alignment = ui::Alignment::center},
                     {.durationMs = 160},
                     ui::Text(tr(value), {.style = AppTypography::body(13.5, {.color = selected ? c.background : c.text,
                                                                              .weight = 600})})),
                 ui::Key(std::string("gender-") + value));
}

// Returns null when there is nothing to tell, and build then adds neither line nor gap. _checking
// is tested first so that an old answer isn't shown beside newer text.
ui::Ref ProfileEditState::status(const AppColors& c) {
  const std::string typed = trimText(_username->text());
  if (_checking) return ui::Text(tr("Checking…"), {.style = AppTypography::body(12.5, {.color = c.mutedText})});
  if (!_available) return nullptr;
  if (*_available) return ui::Text(trf("@{0} is free", {typed}), {.style = AppTypography::body(12.5, {.color = kFree})});
  return ui::Text(trf("@{0} is taken", {typed}), {.style = AppTypography::body(12.5, {.color = c.danger})});
}

ui::Ref ProfileEditState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  // Enter is ignored during an upload, just as the save button is off, because a save at that
  // moment would go out without the new picture.
  auto submit = [this](const std::string&) {
    if (!_uploading) base::spawn(save());
  };
  ui::Refs col = {
      SettingsSheetHandle(cx), ui::Gap(16),
      ui::Text(tr("Edit profile"), {.style = AppTypography::head(20, {.color = c.text, .weight = 600})}),
      ui::Gap(18), portrait(c), ui::Gap(20), label(c, "Name"),
      SettingsField({.controller = _name.get(), .hint = tr("Your name"), .onSubmitted = submit}, ui::Key("profile-name")),
      ui::Gap(16), label(c, "Username"),
      SettingsField({.controller = _username.get(), .hint = "username", .onSubmitted = submit},
                    ui::Key("profile-username"))};
  if (ui::Ref line = status(c)) {
    col.push_back(ui::Gap(6));
    col.push_back(line);
  }
  std::function<void()> cancel, saveTap;
  // Cancel is off while saving, so the button can't close the sheet before the result is known.
  if (!_saving) cancel = [this] { ui::Navigator::of(context()).maybePop(); };
  if (!_uploading) saveTap = [this] { base::spawn(save()); };
  col.insert(col.end(),
             {ui::Gap(16), label(c, "Gender"),
              ui::Row({genderChip(c, "Male"), ui::Gap(10), genderChip(c, "Female"), ui::Spacer()}), ui::Gap(24),
              ui::make<SheetActions>(ui::Refs{
                  SettingsButton({.label = tr("Cancel"), .onTap = cancel, .expand = true}, ui::Key("profile-cancel")),
                  SettingsButton({.label = tr("Save"),
                                  .onTap = saveTap,
                                  .kind = SettingsButtonKind::filled,
                                  .busy = _saving,
                                  .expand = true},
                                 ui::Key("profile-save"))})});
  return SettingsSheetFrame(cx, _messenger, std::move(col), {.fill = c.card, .radius = 28});
}

std::unique_ptr<ui::StateBase> ProfileEditSheet::createState() const { return std::make_unique<ProfileEditState>(); }

}  // namespace

// Hands back no result. Callers see a saved change through AuthService, which save refreshes
// before it closes the sheet.
base::Task<> showProfileEditSheet(ui::Context& cx) {
  auto shown = showAppSheetAny([](ui::Context&) { return ui::make<ProfileEditSheet>(); }, cx,
                               {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_await shown;
}

}  // namespace bl
