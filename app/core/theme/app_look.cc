/*
 * Turns stored preference ids into looks, accents and finished palettes. Both byId() lookups scan
 * their values() table and give null for a missing or unknown id, which the choice checks,
 * resolveLook() and colorsFor() build on.
 */
#include "app_look.h"

namespace bl {

const std::array<const AppLook*, 5>& AppLook::values() {
  // byId() finds only what is listed here, so a new look needs an entry and a larger array size.
  static constexpr std::array<const AppLook*, 5> all{&dark, &light, &oled, &sepia, &midnight};
  return all;
}

const AppLook* AppLook::byId(std::optional<std::string_view> id) {
  if (!id) return nullptr;
  for (const AppLook* l : values()) {
    if (l->id == *id) return l;
  }
  return nullptr;
}

const std::array<const AppAccent*, 7>& AppAccent::values() {
  static constexpr std::array<const AppAccent*, 7> all{&gold, &blue, &purple, &pink, &red, &green, &teal};
  return all;
}

const AppAccent* AppAccent::byId(std::optional<std::string_view> id) {
  if (!id) return nullptr;
  for (const AppAccent* a : values()) {
    if (a->id == *id) return a;
  }
  return nullptr;
}

bool isLookChoice(std::optional<std::string_view> id) { return id && (*id == kSystemLook || AppLook::byId(id)); }

bool isAccentChoice(std::optional<std::string_view> id) { return id && (*id == kAutoAccent || AppAccent::byId(id)); }

const AppLook& resolveLook(std::optional<std::string_view> id) {
  const AppLook* look = AppLook::byId(id);
  return look ? *look : AppLook::dark;
}

AppColors colorsFor(const AppLook& look, std::optional<std::string_view> accentId) {
  const AppAccent* accent = AppAccent::byId(accentId);
  // "auto" is no accent's id, so it lands here too. With "teal", a light look gets 0B7166 and a
  // dark one 3FD0C0.
  if (!accent) return look.colors;
  return look.colors.withAccent(look.brightness == Brightness::light ? accent->lightColour : accent->darkColour);
}

}  // namespace bl
