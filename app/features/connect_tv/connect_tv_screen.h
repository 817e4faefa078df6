#pragma once
// Signing a TV in to the account by the code it shows: the "/connect-tv" page
// holds the code page until a usable code is known, then the flow that looks
// the code up, approves it and waits for the TV to take the sign-in. The
// settings card opens it, and tvConnections counts the TVs it connected.
//
//   base::spawn(openConnectTv(ui::Navigator::rootOf(cx), std::nullopt));
//   auto sub = tvConnections().listen([&] { reloadSessions(); });

#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/value.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

// TVs connected from this device since start.
base::Value<int>& tvConnections();

// link: a pair link's code as given, none when opened from the app.
base::Task<> openConnectTv(ui::NavigatorState& root, std::optional<std::string> link);

class ConnectTvScreen : public ui::StatelessView {
 public:
  ConnectTvScreen(std::optional<std::string> code, bool badLink, bool typed)
      : code(std::move(code)), badLink(badLink), typed(typed) {}
  const std::optional<std::string> code;
  const bool badLink;
  const bool typed;
  ui::Ref build(ui::Context& cx) const override;
};

class TypeTvCode : public ui::StatelessView {
 public:
  explicit TypeTvCode(bool badLink) : badLink(badLink) {}
  const bool badLink;
  ui::Ref build(ui::Context& cx) const override;
};

class ConnectTvFlow : public ui::StatefulView {
 public:
  ConnectTvFlow(std::string code, bool typed) : code(std::move(code)), typed(typed) {}
  const std::string code;
  const bool typed;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The settings card "TV" with "Connect a TV".
ui::Ref ConnectTvCard();

}  // namespace bl
