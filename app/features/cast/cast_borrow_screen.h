#pragma once
// Borrowing a TV by the code it shows: the "/cast-borrow" page holds the code
// page until a usable code is known, then the flow that looks the code up, asks
// to connect, connects and hands the TV to the controller, one face at a time.
//
//   base::spawn(ui::Navigator::of(cx).push(castBorrowRoute(&cast(), std::nullopt)));
//   base::spawn(openCastLink(root, "abc-234"));   // a cast link's code

#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

class CastController;

struct CastBorrowDoors {
  // The page that signs a TV in to the account, opened with no link.
  static inline base::Slot<void(ui::Context&)> openConnectTv{"CastBorrowDoors.openConnectTv"};
};

// controller: none for the process-wide one; link: a cast link's code as given.
std::shared_ptr<ui::Route> castBorrowRoute(CastController* controller, std::optional<std::string> link);
base::Task<> openCastBorrow(ui::NavigatorState& root, std::string link);
// What the app shell's cast-link hook calls.
base::Task<> openCastLink(ui::NavigatorState& root, std::string link);

class CastBorrowScreen : public ui::StatelessView {
 public:
  CastBorrowScreen(std::optional<std::string> code, bool badLink, bool typed, CastController* controller)
      : code(std::move(code)), badLink(badLink), typed(typed), controller(controller) {}
  const std::optional<std::string> code;
  const bool badLink;
  const bool typed;
  CastController* const controller;
  ui::Ref build(ui::Context& cx) const override;
};

// The code page.
class TypeCastCode : public ui::StatelessView {
 public:
  TypeCastCode(bool badLink, CastController* controller) : badLink(badLink), controller(controller) {}
  const bool badLink;
  CastController* const controller;
  ui::Ref build(ui::Context& cx) const override;
};

class CastBorrowFlow : public ui::StatefulView {
 public:
  CastBorrowFlow(std::string code, CastController& controller, bool typed)
      : code(std::move(code)), controller(controller), typed(typed) {}
  const std::string code;
  CastController& controller;
  const bool typed;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
