#pragma once
// The later subsystems that doors wait for. A waiting slot names one
// (base::waitsFor(later::castTv)); the wiring test lists the doors under it
// until it lands and fills them.

namespace bl::later {

inline constexpr char watchParty[] = "Watch-party session and sync";
inline constexpr char partyScreens[] = "Watch-party screens";
inline constexpr char voiceRoom[] = "Voice room";
inline constexpr char castTv[] = "Cast and TV pairing";
inline constexpr char searchBrowse[] = "Search and browse";
inline constexpr char collection[] = "Collection";
inline constexpr char circles[] = "Circles";
inline constexpr char meProfiles[] = "Me, stats and profiles";
inline constexpr char accountSettings[] = "Account settings";
inline constexpr char premiumFamily[] = "Premium and family";
inline constexpr char games[] = "Games";
inline constexpr char titlePages[] = "Title requests, support, studio and person pages";
inline constexpr char amharicEdition[] = "Amharic-translation edition";

}  // namespace bl::later
