#pragma once
// The text rules of payments: money texts, a Telebirr reference in a pasted
// SMS, an Ethiopian mobile number, the viewer's lines for refused gifts and
// family orders, and the Patreon pages.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace bl {

// "150 ETB", "1499.50 ETB", "₹199", "$4.50", "KES 1,500", "₦2,500.5", "GH₵12,345.67"; "" without an amount.
std::string money(std::optional<std::int64_t> minor, std::string_view currency);

std::optional<std::string> telebirrReferenceIn(std::string_view text);
// Ten digits beginning "09" or "07", or none.
std::optional<std::string> ethiopianPhone(std::string_view text);

std::string giftRefusalLine(std::exception_ptr error);
std::optional<std::string> familyRefusalLine(std::string_view code);

inline constexpr std::string_view kPatreonSite = "https://www.patreon.com";
inline constexpr std::string_view kPatreonCreator = "brisalune";
// The creator's gift page, or the service's own.
std::string patreonGiftUrl(const std::optional<std::string>& creatorUrl);
// The service's own page where a membership is joined.
std::string patreonJoinPage();

}  // namespace bl
