/*
 * Turns key presses and the mouse back button into desktop commands and hands them to whatever
 * handlers are set at the time. DesktopKeys nests three layers around its child: the key map
 * outermost, then the actions that answer its intents, then the pointer listener. A key becomes an
 * intent, and the matching action runs only while its test says it is enabled. Command keys and
 * the back button both end in DesktopCommands::run, so one handler serves both.
 */
#include "features/shell/desktop_commands.h"

#include <array>
#include <utility>

#include "features/shell/app_refresh.h"
#include "ui/input/pointer.h"

namespace bl {

namespace {

// Read in both directions, by commandName and by named, so a new command needs a row here and the
// array size raised with it. If the size were larger than the number of rows, the spare ones would
// hold the first enum value and an empty name.
constexpr std::array<std::pair<DesktopCommand, std::string_view>, 10> kNames{{
    {DesktopCommand::back, "back"},
    {DesktopCommand::settings, "settings"},
    {DesktopCommand::search, "search"},
    {DesktopCommand::home, "home"},
    {DesktopCommand::collections, "collections"},
    {DesktopCommand::browse, "browse"},
    {DesktopCommand::circles, "circles"},
    {DesktopCommand::downloads, "downloads"},
    {DesktopCommand::checkForUpdates, "checkForUpdates"},
    {DesktopCommand::nextRegion, "nextRegion"},
}};

ui::Activator ctrl(std::string key) { return ui::Activator::of(std::move(key), {.control = true}); }

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run. A value
// without a row falls back to the name of the back command.
std::string_view commandName(DesktopCommand c) {
  for (const auto& [command, name] : kNames)
    if (command == c) return name;
  return "back";
}

// F6 sends the same command with or without Shift. The search command has no row, because Ctrl+F
// goes through DesktopSearchIntent in desktopShortcuts.
ui::ShortcutMap DesktopCommands::shortcuts() {
  auto command = [](DesktopCommand c) { return ui::intent<DesktopCommandIntent>(c); };
  return {
      {ui::Activator::of("Left", {.alt = true}), command(DesktopCommand::back)},
      {ctrl("comma"), command(DesktopCommand::settings)},
      {ctrl("1"), command(DesktopCommand::home)},
      {ctrl("2"), command(DesktopCommand::browse)},
      {ctrl("3"), command(DesktopCommand::collections)},
      {ctrl("4"), command(DesktopCommand::circles)},
      {ctrl("5"), command(DesktopCommand::downloads)},
      {ui::Activator::of("F6"), command(DesktopCommand::nextRegion)},
      {ui::Activator::of("F6", {.shift = true}), command(DesktopCommand::nextRegion)},
  };
}

// The match is exact and case-sensitive: "nextRegion" is found, while "nextregion" gives nullopt.
std::optional<DesktopCommand> DesktopCommands::named(std::string_view name) {
  for (const auto& [command, n] : kNames)
    if (n == name) return command;
  return std::nullopt;
}

bool DesktopCommands::run(DesktopCommand command) {
  if (!handler) return false;
  handler(command);
  return true;
}

ui::ShortcutMap desktopShortcuts() {
  ui::ShortcutMap map{
      {ui::Activator::of("Escape"), ui::intent<DesktopEscapeIntent>()},
      {ctrl("f"), ui::intent<DesktopSearchIntent>()},
      {ui::Activator::of("F5"), ui::intent<DesktopRefreshIntent>()},
      {ctrl("r"), ui::intent<DesktopRefreshIntent>()},
  };
  // The loop keeps the returned map alive until it ends, so its rows can be moved out instead of
  // copied.
  for (auto& row : DesktopCommands::shortcuts()) map.push_back(std::move(row));
  return map;
}

ui::Ref DesktopBackButton(ui::Ref child) {
  return ui::Listener({.behavior = ui::HitBehavior::translucent,
                       .onDown =
                           [](const ui::PointerDetails& d) {
                             // The window reports the back button by its number (8); it has no held bit.
                             if (d.device == ui::PointerDevice::mouse && d.button == 8)
                               DesktopCommands::run(DesktopCommand::back);
                           }},
                      std::move(child));
}

ui::Ref DesktopKeys(ui::Ref child) {
  // Each action pairs a callback with a test for whether it is enabled. The Escape and search
  // callbacks call their slots without checking them, so it is the test that keeps an empty slot
  // from being called.
  std::vector<ui::ActionRef> actions{
      ui::action<DesktopEscapeIntent>([](const DesktopEscapeIntent&) { DesktopEscapeAction::handler(); },
                                      [](const DesktopEscapeIntent&) { return bool(DesktopEscapeAction::handler); }),
      ui::action<DesktopSearchIntent>([](const DesktopSearchIntent&) { DesktopSearchAction::handler(); },
                                      [](const DesktopSearchIntent&) { return bool(DesktopSearchAction::handler); }),
      ui::action<DesktopRefreshIntent>([](const DesktopRefreshIntent&) { DesktopRefresh::refresh(); },
                                       [](const DesktopRefreshIntent&) { return DesktopRefresh::available(); }),
      ui::action<DesktopCommandIntent>([](const DesktopCommandIntent& i) { DesktopCommands::run(i.command); },
                                       [](const DesktopCommandIntent&) { return bool(DesktopCommands::handler); }),
  };
  return ui::Shortcuts(desktopShortcuts(), ui::Actions(std::move(actions), DesktopBackButton(std::move(child))),
                       "DesktopKeys");
}

}  // namespace bl
