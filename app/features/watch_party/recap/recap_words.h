#pragma once
// What the recap cards say: the party in a few big words and numbers, the rules that fit those
// words into a card, the emojis that rise over it and the colours derived from its picture.
// Fixed English texts in every edition.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "features/watch_party/data/party_recap.h"

namespace bl::party {

struct StatTop {
  ui::Color color;
  std::string name;
  std::string value;
  bool operator==(const StatTop&) const = default;
};

struct StatEntry {
  std::string label;
  std::string value;
  std::optional<StatTop> top;
  bool operator==(const StatEntry&) const = default;
};

// The width a text takes in the painter's style, in the card's units.
using Measure = std::function<double(const std::string&)>;

struct Hsv {
  double h = 0, s = 0, v = 0;
};

std::vector<StatEntry> tallies(const PartyRecap& r);
std::vector<StatEntry> stats(const PartyRecap& r);
std::pair<std::string, std::string> together(const PartyRecap& r);  // label, value
std::string clock(double seconds);
std::string span(std::int64_t ms);
// The local date: "Friday, December 18".
std::string day(std::int64_t msSinceEpoch);
std::string fit(const Measure& measure, const std::string& text, double maxWidth);
std::vector<std::string> wrap(const Measure& measure, const std::string& text, int maxLines, double maxWidth);
std::string names(const Measure& measure, const std::vector<RecapPerson>& people, int shown, double maxWidth);
std::string nudge(const PartyRecap& r);
std::vector<std::string> risers(const std::vector<EmojiCount>& counts);
ui::Color roomOf();
// The light colour of a picture's straight RGBA bytes; none for a grey or dark picture.
std::optional<ui::Color> lightOf(std::span<const std::uint8_t> rgba);
Hsv hsv(double r, double g, double b);
ui::Color fromHsv(double h, double s, double v);

}  // namespace bl::party
