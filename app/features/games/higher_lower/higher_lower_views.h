#pragma once
// The private views of Higher or Lower's screen.

#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/games/data/higher_lower_api.h"
#include "ui/view.h"

namespace bl::higher_lower {

inline const ui::Color kRight{0xFF10B981};

// The pair's two columns: gap 24 from 640 wide (else 12), at most 672 in all, and on the
// desktop layout at most (height - 400) * 4/3 plus the gap, never below 320.
ui::Ref PairFrame(std::function<ui::Ref(ui::Context&, double column, double gap)> builder);
// One column: the poster with its verdict frame, title, year and the bottom view.
ui::Ref Side(const DeckCard& card, double paintedWidth, ui::Ref bottom, std::optional<bool> verdict);
ui::Ref RatingBox(std::string label, std::string value, std::string spoken, std::optional<bool> verdict);
// Fades in while sliding 56 from the right (at once under reduced motion).
ui::Ref SlideIn(ui::Ref child, bool delayed, ui::Key key);
ui::Ref AnswerButtons(const std::string& title, std::function<void()> higher, std::function<void()> lower);
ui::Ref Waiting(bool stalled, std::function<void()> retry);
ui::Ref Dealing();
ui::Ref Figure(std::string label, std::int64_t value, double size);
ui::Ref Missed(const DeckCard& card, std::optional<std::string> note);
// The faces of the text a run first shows after its start (the best under the streak once
// beaten, the end's figures and missed pair) matched in idle turns, not in an answer's frame.
base::Task<void> warmUpRunText(double textScale, double pixelRatio);

}  // namespace bl::higher_lower
