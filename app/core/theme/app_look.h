#pragma once
// Looks (five complete palettes with a brightness) and accents (seven colours
// that replace a look's brand and ring). Both are constants; ids are what the
// preferences store and the account keep.
//
//   const bl::AppLook& look = bl::resolveLook(prefs.look());
//   bl::AppColors p = bl::colorsFor(look, "teal");

#include <array>
#include <optional>
#include <string_view>

#include "app_colors.h"

namespace bl {

enum class Brightness { light, dark };

struct AppLook {
  std::string_view id;
  std::string_view label;
  std::string_view blurb;
  Brightness brightness;
  AppColors colors;

  static const AppLook dark;
  static const AppLook light;
  static const AppLook oled;
  static const AppLook sepia;
  static const AppLook midnight;

  // In declaration order.
  static const std::array<const AppLook*, 5>& values();
  // The look whose id equals the text exactly; none otherwise.
  static const AppLook* byId(std::optional<std::string_view> id);

  bool operator==(const AppLook& o) const { return id == o.id; }
};

struct AppAccent {
  std::string_view id;
  std::string_view label;
  ui::Color darkColour;
  ui::Color lightColour;

  static const AppAccent gold;
  static const AppAccent blue;
  static const AppAccent purple;
  static const AppAccent pink;
  static const AppAccent red;
  static const AppAccent green;
  static const AppAccent teal;

  static const std::array<const AppAccent*, 7>& values();
  static const AppAccent* byId(std::optional<std::string_view> id);

  bool operator==(const AppAccent& o) const { return id == o.id; }
};

// The look preference's extra choice: follow the device's light or dark setting.
inline constexpr std::string_view kSystemLook = "system";
// The accent preference's extra choice: the look's own brand colour.
inline constexpr std::string_view kAutoAccent = "auto";

// "system" or a look id.
bool isLookChoice(std::optional<std::string_view> id);
// "auto" or an accent id.
bool isAccentChoice(std::optional<std::string_view> id);
// The look to paint with for a stored id: dark for "system" and for anything unknown.
const AppLook& resolveLook(std::optional<std::string_view> id);
// The look's palette with the accent applied (in the accent's colour for the look's brightness).
AppColors colorsFor(const AppLook& look, std::optional<std::string_view> accentId);

namespace palette_detail {
constexpr ui::Color rgb(std::uint32_t v) { return ui::Color(0xFF000000u | v); }
constexpr AppColors make(std::uint32_t background, std::uint32_t text, std::uint32_t card, std::uint32_t sheet,
                         std::uint32_t onPrimary, std::uint32_t secondary, std::uint32_t mutedText,
                         std::uint32_t highlight, std::uint32_t danger, std::uint32_t line, std::uint32_t inputLine,
                         std::uint32_t brand, std::uint32_t ink) {
  // text, onCard, onSheet, primary, onSecondary and onHighlight share one value in every look;
  // muted equals secondary; ring and wordmark equal brand.
  return AppColors{.background = rgb(background),
                   .text = rgb(text),
                   .card = rgb(card),
                   .onCard = rgb(text),
                   .sheet = rgb(sheet),
                   .onSheet = rgb(text),
                   .primary = rgb(text),
                   .onPrimary = rgb(onPrimary),
                   .secondary = rgb(secondary),
                   .onSecondary = rgb(text),
                   .muted = rgb(secondary),
                   .mutedText = rgb(mutedText),
                   .highlight = rgb(highlight),
                   .onHighlight = rgb(text),
                   .danger = rgb(danger),
                   .line = rgb(line),
                   .inputLine = rgb(inputLine),
                   .brand = rgb(brand),
                   .ring = rgb(brand),
                   .wordmark = rgb(brand),
                   .ink = rgb(ink)};
}
}  // namespace palette_detail

inline constexpr AppLook AppLook::dark{
    "dark", "Dark", "The Brisalune look", Brightness::dark,
    palette_detail::make(0x0E0E0D, 0xF5F2EA, 0x161513, 0x1A1815, 0x161310, 0x201E1B, 0xB8AFA4, 0x2A2723, 0xC4503A,
                         0x2E2A26, 0x2E2A26, 0xE8A13A, 0xFFFFFF)};
inline constexpr AppLook AppLook::light{
    "light", "Light", "Bright and clean", Brightness::light,
    palette_detail::make(0xF6F5F1, 0x15130F, 0xFFFFFF, 0xFFFFFF, 0xF6F5F1, 0xEDEBE5, 0x524C44, 0xE6E3DB, 0xB73A23,
                         0xDFDBD2, 0xCBC5BA, 0x9C5A0C, 0x15130F)};
inline constexpr AppLook AppLook::oled{
    "oled", "True black", "Pure black for OLED screens", Brightness::dark,
    palette_detail::make(0x000000, 0xF5F2EA, 0x0D0D0C, 0x131312, 0x000000, 0x181716, 0xB3AA9F, 0x211F1D, 0xD0573F,
                         0x252321, 0x292725, 0xE8A13A, 0xFFFFFF)};
inline constexpr AppLook AppLook::sepia{
    "sepia", "Sepia", "Warm paper, easy on the eyes", Brightness::light,
    palette_detail::make(0xF3EAD8, 0x2C2218, 0xFBF5E9, 0xFDF8EE, 0xF8F1E3, 0xEADFC9, 0x5A4B37, 0xE3D6BC, 0xA5361F,
                         0xDDCFB4, 0xD2C2A4, 0x8F4518, 0x2C2218)};
inline constexpr AppLook AppLook::midnight{
    "midnight", "Midnight", "Deep blue with a cool accent", Brightness::dark,
    palette_detail::make(0x0B1120, 0xEEF2F8, 0x111A2D, 0x152036, 0x0B1120, 0x18233A, 0xA5B2C8, 0x1F2C46, 0xE2664E,
                         0x233150, 0x273656, 0x7FB2FF, 0xFFFFFF)};

inline constexpr AppAccent AppAccent::gold{"gold", "Gold", palette_detail::rgb(0xE8A13A),
                                           palette_detail::rgb(0x9C5A0C)};
inline constexpr AppAccent AppAccent::blue{"blue", "Blue", palette_detail::rgb(0x6EA8FF),
                                           palette_detail::rgb(0x1D5FC4)};
inline constexpr AppAccent AppAccent::purple{"purple", "Purple", palette_detail::rgb(0xB392FF),
                                             palette_detail::rgb(0x6B3FC4)};
inline constexpr AppAccent AppAccent::pink{"pink", "Pink", palette_detail::rgb(0xFF6FAE),
                                           palette_detail::rgb(0xB0215E)};
inline constexpr AppAccent AppAccent::red{"red", "Red", palette_detail::rgb(0xFF6B5E), palette_detail::rgb(0xB3261E)};
inline constexpr AppAccent AppAccent::green{"green", "Green", palette_detail::rgb(0x5FD38D),
                                            palette_detail::rgb(0x1A7040)};
inline constexpr AppAccent AppAccent::teal{"teal", "Teal", palette_detail::rgb(0x3FD0C0),
                                           palette_detail::rgb(0x0B7166)};

}  // namespace bl
