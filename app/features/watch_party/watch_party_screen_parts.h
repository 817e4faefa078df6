#pragma once
// What the watch-party screen shows, from what its state knows: the poster,
// then the first body that applies (in the party, another device, removed,
// ended, could not open, loading, the invitation).

#include <optional>
#include <string>

#include "features/watch_party/data/party_session.h"
#include "features/watch_party/data/party_state.h"
#include "ui/view.h"

namespace bl::party {

class PartyScreenModel {
 public:
  virtual ~PartyScreenModel() = default;
  virtual const std::string& code() const = 0;
  virtual const std::optional<PartyPreview>& preview() const = 0;
  virtual const std::optional<std::string>& errorLine() const = 0;
  virtual const PartySession* session() const = 0;
  virtual bool joining() const = 0;
  virtual bool waiting() const = 0;
  virtual bool signedIn() const = 0;
  virtual void join() = 0;
  virtual void play() = 0;
  virtual void leave() = 0;
  // Opens the invite sheet for the running session.
  virtual void invite() = 0;
  virtual void watchHere() = 0;
  virtual void openRecap() = 0;
  virtual void signIn() = 0;
  virtual void premium() = 0;
};

ui::Ref partyScreenPage(ui::Context& cx, PartyScreenModel& m);

// "Title · label", else the preview's title, else "A watch party".
std::string partyTitleLine(const std::optional<PartyItem>& item, const std::optional<PartyPreview>& preview);
// " (1 h 30 min left today)" of a guest time in ms.
std::string guestTimeLeft(std::int64_t ms);

}  // namespace bl::party
