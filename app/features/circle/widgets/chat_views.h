#pragma once
// The chat's plain views, drawn from what the chat hands them: its loading,
// failure and empty states, day rows, system lines, bubbles with reactions
// and poll options, the earlier button, the seen-by strip and the strips above
// the composer. Every control names itself to screen readers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/circle/data/circle_models.h"
#include "features/circle/widgets/circle_avatars.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

// A pill button with a screen reader's name; no action shows it disabled.
ui::Ref CirclePill(const std::string& label, std::function<void()> onTap, const std::string& key,
                   const std::string& tooltip = {});

ui::Ref ChatSkeleton();
ui::Ref ChatFailed(std::function<void()> retry);
ui::Ref ChatEmpty();
ui::Ref EarlierButton(bool busy, std::function<void()> onTap);
ui::Ref SeenBy(const std::vector<SocialUser>& people, bool dm);
ui::Ref DaySeparator(const CalendarDay& day);
ui::Ref SystemLine(const CircleMessage& m);

struct BubbleOptions {
  const CircleMessage* message = nullptr;
  bool own = false, showName = false, showFace = false;
  std::function<void()> onTap;
  std::function<void(ui::Offset)> onSecondary;  // desktop only
  // An option index, or none for the viewer's own vote (withdraws it).
  std::function<void(std::optional<std::int64_t>)> onVote;
  std::function<void(const std::string& emoji, bool on)> onReact;
};
ui::Ref Bubble(BubbleOptions o);

ui::Ref ComposerMode(bool editing, const std::string& author, const std::string& excerpt, std::function<void()> cancel);
ui::Ref PassNote(const std::string& text);
// The round send button: a spinner while busy, a check mark while editing.
ui::Ref SendButton(bool busy, bool editing, std::function<void()> onTap);
// The owner's suggestion to rename a circle still called after its first film.
ui::Ref RenameNudge(std::int64_t films, const std::string& name, std::function<void()> rename,
                    std::function<void()> keep);

}  // namespace bl
