/*
 * Turns a party recap into the short texts, emoji order and colours that the cards draw. stats()
 * puts the figure from together() first and then reshapes what tallies() gives; wrap() and names()
 * both end in fit(), which cuts text by the width the caller's Measure reports. lightOf() and
 * roomOf() work out a colour through hsv() and fromHsv(). The functions keep no state between
 * calls, so they need no set order, but day() depends on the local time zone.
 */
#include "features/watch_party/recap/recap_words.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>

namespace bl::party {

namespace {

const char* const kEllipsis = "…";

std::string number(double v) { return std::to_string(static_cast<std::int64_t>(std::round(v))); }

// The unit is chosen on the raw milliseconds, before rounding, so 59,500 gives "60 SEC" while
// 60,000 gives "1 MIN". Halves round up: 90,000 gives "2 MIN".
std::string talk(std::int64_t ms) {
  if (ms < 60000) return number(double(ms) / 1000) + " SEC";
  return number(double(ms) / 60000) + " MIN";
}

// The leader of one count: exactly one person holds the largest, and it is above 0.
std::optional<StatTop> most(const PartyRecap& r, std::int64_t RecapPerson::*count,
                            const std::function<std::string(std::int64_t)>& write) {
  // This also keeps front() below off an empty list.
  if (r.people.size() < 2) return std::nullopt;
  std::int64_t best = r.people.front().*count;
  for (const auto& p : r.people) best = std::max(best, p.*count);
  if (best <= 0) return std::nullopt;
  const RecapPerson* leader = nullptr;
  // The second pass looks for another holder of the best count: 5 and 5 give no leader, 2 and 9
  // give the second person.
  for (const auto& p : r.people) {
    if (p.*count != best) continue;
    if (leader) return std::nullopt;
    leader = &p;
  }
  return StatTop{leader->color, leader->name, write(best)};
}

std::string decimal(std::int64_t n) { return std::to_string(n); }

// UTF-16 length, as the fitting rule counts.
std::size_t units(const std::string& s) {
  std::size_t n = 0;
  // An emoji above 0xFFFF counts as 2, so fit() can still drop a lone emoji, while a lone letter
  // counts as 1 and stays.
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) n += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  return n;
}

void dropLastChar(std::string& s) {
  if (s.empty()) return;
  const char* start = s.c_str();
  // Stepping back by a whole character keeps the text valid UTF-8 after the cut.
  const char* last = g_utf8_find_prev_char(start, start + s.size());
  s.resize(last ? std::size_t(last - start) : 0);
}

std::string trimEnd(std::string s) {
  while (!s.empty()) {
    const char* start = s.c_str();
    const char* last = g_utf8_find_prev_char(start, start + s.size());
    if (!last || !g_unichar_isspace(g_utf8_get_char(last))) break;
    s.resize(std::size_t(last - start));
  }
  return s;
}

// Pieces between runs of white space; a leading run gives an empty first piece when asked.
std::vector<std::string> split(const std::string& s, bool keepLeadingEmpty) {
  std::vector<std::string> out;
  std::string cur;
  bool any = false;
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) {
    if (g_unichar_isspace(g_utf8_get_char(p))) {
      // With the flag set, " Zed" gives "" and "Zed"; without it, just "Zed". Once anything has
      // been read, further runs of white space add no empty piece.
      if (!cur.empty() || (keepLeadingEmpty && !any)) out.push_back(cur);
      cur.clear();
      any = true;
      continue;
    }
    cur.append(p, std::size_t(g_utf8_next_char(p) - p));
    any = true;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

std::vector<StatEntry> tallies(const PartyRecap& r) {
  std::vector<StatEntry> out;
  if (r.reactions > 0) out.push_back({"REACTIONS", decimal(r.reactions), most(r, &RecapPerson::reactions, decimal)});
  if (r.messages > 0) out.push_back({"MESSAGES", decimal(r.messages), most(r, &RecapPerson::messages, decimal)});
  // Mic time needs three full seconds: 2,999 ms leaves the entry out, 3,000 shows "3 SEC".
  if (r.talkMs >= 3000) out.push_back({"ON THE MIC", talk(r.talkMs), most(r, &RecapPerson::talkMs, talk)});
  return out;
}

std::vector<StatEntry> stats(const PartyRecap& r) {
  auto [label, value] = together(r);
  std::vector<StatEntry> out{{label, value, std::nullopt}};
  for (StatEntry e : tallies(r)) {
    const auto space = e.value.find(' ');
    // Exactly one space means a number with its unit. "12 MIN" under "ON THE MIC" becomes "12"
    // under "MIN ON THE MIC"; plain counts have no space and pass unchanged.
    const bool two = space != std::string::npos && e.value.find(' ', space + 1) == std::string::npos;
    if (two) {
      const std::string unit = e.value.substr(space + 1);
      e.label = unit + " " + e.label;
      e.value = e.value.substr(0, space);
      if (e.top) {
        // The leader's unit goes only if it matches the one now in the label. With a total of "1
        // MIN" and a leader at "40 SEC", the leader keeps "SEC", or 40 would read as minutes.
        if (const auto at = e.top->value.find(" " + unit); at != std::string::npos) {
          e.top->value.erase(at, unit.size() + 1);
        }
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::pair<std::string, std::string> together(const PartyRecap& r) {
  std::int64_t total = 0;
  // Takes the longest single watch, not the sum, so two people over the same hour count as one
  // hour.
  for (const auto& p : r.people) total = std::max(total, p.watchMs);
  const std::string word = r.people.size() >= 2 ? "TOGETHER" : "WATCHED";
  const double hours = double(total) / 3600000;
  if (hours >= 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", hours);
    // One decimal below ten hours, whole hours from ten on: 9,000,000 ms gives "2.5" and
    // 59,999,999 gives "17".
    return {"HOURS " + word, hours >= 10 ? number(hours) : std::string(buf)};
  }
  // The floor of 1 also covers an empty party. Just under an hour rounds to "60" minutes, because
  // the hour test above uses the unrounded value.
  const auto minutes = std::max<std::int64_t>(1, std::llround(double(total) / 60000));
  return {(minutes == 1 ? "MINUTE " : "MINUTES ") + word, decimal(minutes)};
}

std::string clock(double seconds) {
  // Rounding comes before the split so that seconds carry: 59.5 gives "1:00", not "0:60".
  // Non-finite input becomes 0 first, since clamp would let a NaN through to the integer cast.
  const double rounded = std::isfinite(seconds) ? std::round(seconds) : 0;
  const auto s = static_cast<std::int64_t>(std::clamp(rounded, 0.0, 2147483648.0));
  const std::int64_t h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
  char buf[48];
  if (h == 0) {
    std::snprintf(buf, sizeof buf, "%lld:%02lld", (long long)m, (long long)sec);
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", (long long)h, (long long)m, (long long)sec);
  }
  return buf;
}

std::string span(std::int64_t ms) {
  // Rounded to whole minutes before the hour test, so 3,570,000 ms (59.5 minutes) reads "1 h".
  const std::int64_t m = std::llround(double(ms) / 60000);
  if (m < 60) return decimal(m) + " min";
  const std::int64_t h = m / 60, rest = m % 60;
  return rest == 0 ? decimal(h) + " h" : decimal(h) + " h " + decimal(rest) + " min";
}

std::string day(std::int64_t msSinceEpoch) {
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  // floor keeps times before 1970 in the right second: -1 ms belongs to second -1, where plain
  // truncation would give 0.
  const auto t = static_cast<std::time_t>(std::floor(double(msSinceEpoch) / 1000));
  std::tm local{};
  localtime_r(&t, &local);
  return std::string(kDays[local.tm_wday]) + ", " + kMonths[local.tm_mon] + " " + std::to_string(local.tm_mday);
}

std::string fit(const Measure& measure, const std::string& text, double maxWidth) {
  if (measure(text) <= maxWidth) return text;
  std::string s = text;
  // At ten units a character and a width of 60, "a longer one" shrinks to "a lon…". The loop stops
  // at one unit, so "x" in a width of 5 still gives "x…", wider than asked.
  while (units(s) > 1) {
    if (measure(s + kEllipsis) <= maxWidth) break;
    dropLastChar(s);
  }
  return trimEnd(s) + kEllipsis;
}

std::vector<std::string> wrap(const Measure& measure, const std::string& text, int maxLines, double maxWidth) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Each pass takes one paragraph. Empty paragraphs add no line, so "top\n\nbottom" gives two
  // lines.
  while (from <= text.size()) {
    const std::size_t nl = text.find('\n', from);
    const std::string para = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    std::string line;
    for (const std::string& word : split(para, false)) {
      const std::string candidate = line.empty() ? word : line + " " + word;
      // A single word wider than the line is still accepted on a line of its own; fit() shortens
      // it further down.
      if (!line.empty() && measure(candidate) > maxWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    if (!line.empty()) lines.push_back(line);
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  const bool more = int(lines.size()) > maxLines;
  if (more) lines.resize(std::size_t(std::max(0, maxLines)));
  for (std::string& l : lines) l = fit(measure, l, maxWidth);
  // The last kept line must show that text was dropped, even when it fits by itself. At a width of
  // 30, "c d" becomes "c d…", which is too wide, and is cut to "c…".
  if (more && !lines.empty()) lines.back() = fit(measure, lines.back() + kEllipsis, maxWidth);
  return lines;
}

std::string names(const Measure& measure, const std::vector<RecapPerson>& people, int shown, double maxWidth) {
  std::vector<std::string> first;
  for (const auto& p : people) {
    const auto pieces = split(p.name, true);
    first.push_back(pieces.empty() ? "" : pieces.front());
  }
  if (first.size() <= 1) return fit(measure, first.empty() ? "" : first.front(), maxWidth);
  const int count = int(first.size());
  int n = std::min(shown, count);
  if (n < 1) return "";
  auto lineFor = [&](int k) {
    std::string line;
    // Once k covers everyone the last name follows the "&"; otherwise the "&" leads to the number
    // left out.
    if (k >= count) {
      for (int i = 0; i + 1 < count; ++i) line += (i ? ", " : "") + first[std::size_t(i)];
      return line + " & " + first.back();
    }
    for (int i = 0; i < k; ++i) line += (i ? ", " : "") + first[std::size_t(i)];
    return line + " & " + std::to_string(count - k) + " more";
  };
  // Gives up one name at a time until the line fits. With Ann, Bo, Cy, Di and Ed at ten units a
  // character and a width of 199, five, four and three names are too wide, and "Ann, Bo & 3 more"
  // at 160 fits.
  for (; n > 1; --n) {
    const std::string line = lineFor(n);
    if (measure(line) <= maxWidth) return fit(measure, line, maxWidth);
  }
  return fit(measure, lineFor(1), maxWidth);
}

std::string nudge(const PartyRecap& r) {
  if (r.unfinished()) return "Finish it together";
  return r.people.size() >= 2 ? "Start to finish, together" : "Next time, bring your friends";
}

std::vector<std::string> risers(const std::vector<EmojiCount>& counts) {
  std::int64_t total = 0;
  for (const auto& c : counts) total += c.n;
  // At most eight emojis rise, and fewer when there were fewer reactions. A total of 0 returns
  // early, before it could become a divisor below.
  const std::int64_t c = std::min<std::int64_t>(total, 8);
  if (c < 1) return {};
  const std::size_t taken = std::min(counts.size(), std::size_t(c));
  std::vector<double> shares(taken);
  std::vector<std::int64_t> base(taken);
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < taken; ++i) {
    shares[i] = double(counts[i].n) / double(total) * double(c);
    // Each kind taken gets at least one place, even with a count of 0, so the sum can pass c and
    // leave a debt.
    base[i] = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(shares[i])));
    sum += base[i];
  }
  std::int64_t left = c - sum;
  std::vector<std::size_t> order(taken);
  std::iota(order.begin(), order.end(), 0);
  auto rest = [&](std::size_t i) { return shares[i] - std::floor(shares[i]); };
  // Spare places go to the largest fractions, ties in input order. Counts 7, 2, 1 give shares 5.6,
  // 1.6, 0.8 and bases 5, 1, 1; the one spare place goes to the third, for 5, 1, 2.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rest(a) > rest(b); });
  for (std::size_t i : order) {
    if (left <= 0) break;
    ++base[i];
    --left;
  }
  // Pays the debt from the largest base. Counts 0, 0, 3 start as 1, 1, 3 for three places and end
  // as 1, 1, 1. As no more kinds than places were taken, a debt means some base is above 1, so
  // none drops to 0.
  while (left < 0) {
    std::size_t top = 0;
    for (std::size_t i = 1; i < taken; ++i) {
      if (base[i] > base[top]) top = i;
    }
    --base[top];
    ++left;
  }
  const std::int64_t rounds = *std::max_element(base.begin(), base.end());
  std::vector<std::string> out;
  // Deals in rounds, so kinds mix at the start and the most frequent one fills the tail.
  for (std::int64_t k = 0; k < rounds; ++k) {
    for (std::size_t i = 0; i < taken; ++i) {
      if (k < base[i]) out.push_back(counts[i].emoji);
    }
  }
  return out;
}

// Takes channels from 0 to 255 and gives the hue as a fraction of a full turn. For 129, 216, 208
// green leads with a spread of 87, so the hue is (79 / 87 + 2) / 6, about 0.485.
Hsv hsv(double r, double g, double b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double h = 0;
  if (d != 0) {
    if (mx == r) {
      // Adding 6 before fmod keeps the hue from going negative when blue exceeds green.
      h = std::fmod((g - b) / d + 6, 6);
    } else if (mx == g) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
  }
  return {h / 6, mx == 0 ? 0 : d / mx, mx / 255};
}

ui::Color fromHsv(double h, double s, double v) {
  // The offsets 5, 3 and 1 pick red, green and blue. For h = 0, s = 1, v = 1, offset 5 gives 255
  // and the other two give 0: pure red.
  auto channel = [&](double n) {
    const double k = std::fmod(n + 6 * h, 6);
    const double x = v - v * s * std::max(0.0, std::min({k, 4 - k, 1.0}));
    return std::uint32_t(std::llround(x * 255)) & 0xFF;
  };
  return ui::Color(0xFF000000u | channel(5) << 16 | channel(3) << 8 | channel(1));
}

ui::Color roomOf() {
  const Hsv teal = hsv(129, 216, 208);
  return fromHsv(teal.h, std::clamp(teal.s, 0.35, 0.7), 0.075);
}

std::optional<ui::Color> lightOf(std::span<const std::uint8_t> rgba) {
  if (rgba.size() < 3) return std::nullopt;
  double weights = 0, rs = 0, gs = 0, bs = 0;
  for (std::size_t i = 0; i + 2 < rgba.size(); i += 4) {
    const double r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double s = mx == 0 ? 0 : (mx - mn) / mx;
    // Vivid, bright pixels weigh most. Greys have no saturation and add nothing, so they can't
    // wash out the average.
    const double w = s * s * (mx / 255);
    weights += w, rs += r * w, gs += g * w, bs += b * w;
  }
  // Asks for a mean weight of at least 0.01 per pixel, which also keeps the divisions below away
  // from zero.
  if (weights < double(rgba.size()) / 4 * 0.01) return std::nullopt;
  const Hsv c = hsv(rs / weights, gs / weights, bs / weights);
  return fromHsv(c.h, std::clamp(c.s, 0.4, 0.75), 0.96);
}

}  // namespace bl::party
