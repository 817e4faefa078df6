#pragma once
// Giving Premium to someone else: gift links bought on the website, Premium
// sent straight to an account found by its e-mail (looked up first, then the
// Premium screen in its gift mode), or a Patreon gift outside the Amharic edition.

#include <memory>
#include <string>

#include "ui/view.h"

namespace bl {

class GiftPremiumCard : public ui::StatefulView {
 public:
  // The website's page that sells gift links, for this platform.
  static std::string giftLinksUrl();
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
