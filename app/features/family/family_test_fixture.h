#pragma once
// The family screens' tests: the Premium views' root over the fake service, with the
// family's answers written as JSON, frames pumped until a view shows, and the Premium
// screen's door recorded.

#include <functional>
#include <string>

#include "base/async/run_until.h"
#include "core/api/premium_status.h"
#include "features/auth/test_viewer.h"
#include "features/family/data/family_api.h"
#include "features/family/family_doors.h"
#include "features/family/family_screen.h"
#include "features/premium/premium_test_fixture.h"

namespace bl::family_test {

// An invite code and the lookup it goes to.
inline constexpr const char* kCode = "ABCD0123EFGH4567";
inline constexpr const char* kLookup = "/svc/api/family/invites/lookup";

class FamilyViewTest : public premium_test::PremiumViewTest {
 protected:
  void SetUp() override {
    PremiumViewTest::SetUp();
    family::resetForTest();
    PremiumStatus::resetForTest();
    svc.on("*", "/svc/*").status(404);
    premiumDoor = FamilyDoors::openPremium.fill([this](ui::Context&, bool family) -> base::Task<> {
      premiumOpened.push_back(family);
      co_return;
    });
  }
  void TearDown() override {
    test::signOutViewer();
    settleExchanges();
    premiumDoor = {};
    PremiumViewTest::TearDown();
  }
  bool shows(ui::Tester& t, const std::string& text) {
    return settle(t, [&] { return t.exists(ui::find::text(text)); });
  }
  // Frames and the service's answers for a while (spinners never settle).
  void idle(ui::Tester& t) {
    for (int i = 0; i < 20; ++i) {
      t.pump(16);
      exchangesEnd(200);
    }
  }

  std::vector<bool> premiumOpened;
  base::Subscription premiumDoor;
};

}  // namespace bl::family_test
