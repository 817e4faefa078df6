/*
 * Turns payment data into the texts a viewer reads, and loosely typed input into strict values.
 * Amounts arrive as hundredths of the currency unit and leave as labels; pasted text is reduced to
 * a reference or a phone number, or to nothing when it doesn't fit. Refusals become translated
 * lines, and a creator's page address is cut down to the one name needed for a gift page. The
 * functions share no state and can be called in any order.
 */
#include "features/premium/data/payment_rules.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {

// Two decimals, trailing zeros (and a bare point) dropped, commas every three digits of the whole part.
std::string _grouped(double major) {
  // The largest 64-bit amount divided by 100 has 17 whole digits, so 64 bytes are enough with sign
  // and decimals.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", major);
  // The point written by "%.2f" stops the loop below, so zeros of the whole part survive:
  // "1500.00" becomes "1500." and then "1500", while "2500.50" becomes "2500.5".
  std::string text = buf;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  const auto point = text.find('.');
  std::string whole = text.substr(0, point), rest = point == std::string::npos ? "" : text.substr(point);
  // The sign is set aside while grouping; otherwise "-150" would be taken for four characters and
  // become "-,150".
  const bool negative = !whole.empty() && whole[0] == '-';
  if (negative) whole.erase(0, 1);
  // Works from the right, so an inserted comma never shifts a position still to come. "1234567"
  // gets one at 4 and then one at 1: "1,234,567".
  for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(std::size_t(i), ",");
  return (negative ? "-" : "") + whole + rest;
}

bool isUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isAlnum(char c) { return g_ascii_isalnum(c); }

// Whatever isn't a digit counts as a letter, so callers must first have checked each character
// with isUpperOrDigit.
bool hasLetterAndDigit(std::string_view s, bool needDigit) {
  bool letter = false, digit = false;
  for (char c : s) (c >= '0' && c <= '9' ? digit : letter) = true;
  return letter && (digit || !needDigit);
}

std::string hostOf(const std::string& url, std::string* path) {
  const auto scheme = url.find("://");
  // The separator has to sit at index 5, so "https" must be the whole scheme; its letter case
  // doesn't matter. On this early return *path is left untouched.
  if (scheme == std::string::npos || g_ascii_strncasecmp(url.c_str(), "https", 5) != 0 || scheme != 5) return "";
  std::string rest = url.substr(scheme + 3);
  const auto slash = rest.find_first_of("/?#");
  std::string host = rest.substr(0, slash);
  if (const auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  if (const auto colon = host.find(':'); colon != std::string::npos) host = host.substr(0, colon);
  std::string p = slash == std::string::npos ? "" : rest.substr(slash);
  // The query and fragment go, so "/join/maker?x=1" yields the segment "maker" and not
  // "maker?x=1".
  if (const auto cut = p.find_first_of("?#"); cut != std::string::npos) p = p.substr(0, cut);
  *path = p;
  for (char& ch : host) ch = g_ascii_tolower(ch);
  return host;
}

}  // namespace

// A missing amount gives "", while 0 is a real amount and is written. Currencies without a branch
// here fall through to the dollar form.
std::string money(std::optional<std::int64_t> minor, std::string_view currency) {
  if (!minor) return "";
  const double major = double(*minor) / 100.0;
  if (currency == "KES") return "KES " + _grouped(major);
  if (currency == "NGN") return "₦" + _grouped(major);
  if (currency == "GHS") return "GH₵" + _grouped(major);
  char buf[64];
  // Whole amounts drop the decimals and others keep both: 19900 gives "199" and 149950 gives
  // "1499.50". _grouped would cut the last zero.
  if (*minor % 100 == 0)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*minor / 100));
  else
    std::snprintf(buf, sizeof buf, "%.2f", major);
  if (currency == "ETB") return std::string(buf) + " ETB";
  if (currency == "INR") return "₹" + std::string(buf);
  return "$" + std::string(buf);
}

// Looks first for a ten-character run standing alone in the text, then tries the whole text as a
// typed reference. The first pass takes capitals and digits as they are; the second also accepts
// lower case.
std::optional<std::string> telebirrReferenceIn(std::string_view text) {
  for (std::size_t i = 0; i + 10 <= text.size(); ++i) {
    if (i > 0 && isAlnum(text[i - 1])) continue;
    std::size_t n = 0;
    while (n < 10 && isUpperOrDigit(text[i + n])) ++n;
    // The run must end at a word boundary too, so ten characters out of a longer word don't count.
    if (n < 10 || (i + 10 < text.size() && isAlnum(text[i + 10]))) continue;
    const std::string_view run = text.substr(i, 10);
    // Both kinds are needed here, so a phone number such as 0912345678 is passed over and the
    // search goes on.
    if (hasLetterAndDigit(run, true)) return std::string(run);
  }
  std::string whole = trimText(text);
  for (char& c : whole) c = g_ascii_toupper(c);
  if (whole.size() != 10) return std::nullopt;
  for (char c : whole)
    if (!isUpperOrDigit(c)) return std::nullopt;
  // With nothing around it, a text of letters alone will do, but digits alone are still refused.
  if (!hasLetterAndDigit(whole, false)) return std::nullopt;
  return whole;
}

std::optional<std::string> ethiopianPhone(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  // At most one prefix is removed. "+251 91 234 5678" leaves 912345678 and comes back as
  // "0912345678"; "00251912345678" loses a single zero, is still 13 digits long and is refused.
  if (digits.rfind("251", 0) == 0)
    digits.erase(0, 3);
  else if (digits.rfind('0', 0) == 0)
    digits.erase(0, 1);
  if (digits.size() != 9 || (digits[0] != '9' && digits[0] != '7')) return std::nullopt;
  return "0" + digits;
}

std::string giftRefusalLine(std::exception_ptr error) {
  std::string message;
  std::optional<int> status;
  try {
    // Rethrowing is how the type behind an exception_ptr is found. A null pointer or any other
    // exception type leaves message and status empty and ends at the general line.
    if (error) std::rethrow_exception(error);
  } catch (const ApiException& e) {
    message = e.message();
    status = e.status();
  } catch (...) {
  }
  const std::pair<const char*, const char*> rows[] = {
      {"gift_recipient_not_found", "No Brisalune account uses that email. Ask them to sign up first, then gift."},
      {"gift_self", "That's your own email. To add days to your own plan, use Extend Premium."},
      {"gift_recipient_lifetime", "That account already has lifetime Premium. There is nothing to add."},
      {"gift_invalid_email", "That doesn't look like an email address."},
      {"gift_too_many_lookups", "Too many tries. Please wait an hour and try again."},
  };
  // Codes are looked for before the status, and anywhere in the message, so "gift_self" with a 401
  // gets its own line and not the sign-in one.
  for (const auto& [code, line] : rows)
    if (message.find(code) != std::string::npos) return tr(line);
  if (status == 401) return tr("Sign in to gift.");
  return tr("Couldn't check that email. Try again in a moment.");
}

std::optional<std::string> familyRefusalLine(std::string_view code) {
  if (code == "family_patreon")
    return tr("Your Premium is paid through Patreon, so a family plan can’t be added to it.");
  if (code == "family_in_other_family") return tr("You’re in someone else’s family. Leave it first to start your own.");
  if (code == "family_not_giftable") return tr("A family plan can’t be sent as a gift.");
  // No line for this code; the caller has to choose its own words.
  return std::nullopt;
}

std::string patreonGiftUrl(const std::optional<std::string>& creatorUrl) {
  std::string creator(kPatreonCreator);
  std::string path;
  const std::string host = creatorUrl ? hostOf(*creatorUrl, &path) : "";
  const std::string site = "patreon.com";
  const bool ours = host == site || (host.size() > site.size() && host.ends_with("." + site));
  if (ours) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
      // Without another slash, find gives npos and min turns it into the path's end, which also
      // ends the loop. Empty segments are skipped, so "/c/maker/" gives "c" and "maker".
      const auto next = std::min(path.find('/', at), path.size());
      if (next > at) parts.push_back(path.substr(at, next - at));
      at = next + 1;
    }
    // "c" and "join" come before the creator's name and are never the name: "/c/maker" gives
    // maker, and "/c" alone keeps the default creator.
    const bool prefixed = !parts.empty() && (parts[0] == "c" || parts[0] == "join");
    if (prefixed && parts.size() >= 2)
      creator = parts[1];
    else if (!prefixed && !parts.empty())
      creator = parts[0];
  }
  return std::string(kPatreonSite) + "/" + creator + "/gift";
}

std::string patreonJoinPage() { return std::string(kPatreonSite) + "/" + std::string(kPatreonCreator) + "/membership"; }

}  // namespace bl
