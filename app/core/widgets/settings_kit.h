#pragma once
// The controls every settings card is made of, shared by the account settings
// and the other screens that look like them (family, TV, support, requests,
// orders, downloads): a titled card, a pill button of three kinds with a busy
// face, a switch, a boxed note, a pill text field, and the question before a
// destructive action. All of them keep no data: their owner rebuilds them.
//
//   SettingsCard({.title = tr("Sessions"), .trailing = SettingsSwitch({.value = on, .onChanged = set}),
//                 .child = body})
//   SettingsButton({.label = tr("Log out"), .onTap = out, .kind = SettingsButtonKind::danger, .busy = busy})
//   if (co_await confirmDestructive(cx, tr("End session?"), text, tr("End"))) ...

#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "core/widgets/app_icon.h"
#include "ui/editing/text_editing.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

struct SettingsCardOptions {
  std::optional<std::string> title;
  std::optional<std::string> subtitle;
  std::optional<int> subtitleMaxLines;
  std::optional<IconData> icon;
  std::optional<ui::Color> iconColor;
  // Shown in the ring in place of icon.
  ui::Ref leading;
  ui::Ref trailing;
  std::function<void()> onTap;
  ui::Ref child;
};
ui::Ref SettingsCard(SettingsCardOptions o, ui::Key key = {});

enum class SettingsButtonKind { plain, filled, danger };

struct SettingsButtonOptions {
  std::string label;
  // Absent: disabled.
  std::function<void()> onTap;
  std::optional<IconData> icon;
  SettingsButtonKind kind = SettingsButtonKind::plain;
  bool busy = false;
  std::optional<ui::Color> fill;
  std::optional<ui::Color> foreground;
  // The full width where the layout is not compact (only where the width is bounded).
  bool expand = false;
};
ui::Ref SettingsButton(SettingsButtonOptions o, ui::Key key = {});
// Whether a button here takes its compact look: the desktop layout, except in a
// dialog-form sheet outside its action row.
bool settingsButtonCompact(ui::Context& cx);

struct SettingsSwitchOptions {
  bool value = false;
  // Absent: disabled.
  std::function<void(bool)> onChanged;
  // What a reader hears; the caller's row label.
  std::string semanticLabel;
};
ui::Ref SettingsSwitch(SettingsSwitchOptions o, ui::Key key = {});

ui::Ref SettingsNote(std::string text);

// Kinds of what is typed; a hardware keyboard shows no difference, input methods may.
enum class SettingsKeyboard { text, number, email };

struct SettingsFieldOptions {
  ui::TextEditingController* controller = nullptr;
  std::string hint;
  SettingsKeyboard keyboardType = SettingsKeyboard::text;
  bool autofocus = false;
  std::function<void(const std::string&)> onSubmitted;
};
ui::Ref SettingsField(SettingsFieldOptions o, ui::Key key = {});

// A modal question with "Cancel" and confirmLabel in the danger colour; true only for confirmLabel.
base::Task<bool> confirmDestructive(ui::Context& cx, std::string title, std::string message, std::string confirmLabel);

}  // namespace bl
