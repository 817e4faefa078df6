/*
 * Reads the viewer's referral state and builds the link and the invitation text from it. A view
 * reaches the caller of fetchReferrals only while its on flag is set; a failed call, an unreadable
 * answer and a switched-off programme all end as nullopt.
 */
#include "features/premium/data/referrals.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/service_host.h"

namespace bl {

std::optional<ReferralInvite> ReferralInvite::fromJson(const base::Json* j) {
  if (!j || !j->is_object()) return std::nullopt;
  const auto* days = base::member(*j, "days");
  // The type is checked first, so days given as text are refused. Zero or fewer days also means no
  // invite.
  if (!days || !days->is_number() || apiInt(*days).value_or(0) <= 0) return std::nullopt;
  return ReferralInvite{base::readString(*j, "firstName").value_or(""), *apiInt(*days)};
}

std::optional<ReferralView> ReferralView::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  ReferralView v;
  // Only a JSON true counts; 1 or "true" leaves the view off.
  v.on = base::member(j, "on") && *base::member(j, "on") == true;
  v.code = base::readString(j, "code");
  // After this a code that is present is never empty, so link() only has to test for presence.
  if (v.code && v.code->empty()) v.code.reset();
  v.days = apiIntAt(j, "days").value_or(0);
  v.minPlanDays = apiIntAt(j, "minPlanDays").value_or(0);
  v.paid = apiIntAt(j, "paid").value_or(0);
  v.daysEarned = apiIntAt(j, "daysEarned").value_or(0);
  v.invitedBy = ReferralInvite::fromJson(base::member(j, "invitedBy"));
  return v;
}

std::optional<std::string> ReferralView::link() const {
  if (!code) return std::nullopt;
  return siteRoot() + "/r/" + *code;
}

base::Task<std::optional<ReferralView>> fetchReferrals() {
  try {
    const Decoded answer = co_await api().getJson("/api/referrals/me");
    auto view = answer ? ReferralView::fromJson(*answer) : std::nullopt;
    if (view && view->on) co_return view;
  } catch (...) {
  }
  co_return std::nullopt;
}

std::string inviteText(const ReferralView& view) {
  const std::string plan =
      view.minPlanDays > 30 ? std::to_string(view.minPlanDays) + " days or longer" : std::string("a month or longer");
  return "Watch every film and series on Brisalune, full speed and no ads. Get Premium for " + plan +
         " with my link and you get " + std::to_string(view.days) + " extra days free: " + view.link().value_or("");
}

}  // namespace bl
