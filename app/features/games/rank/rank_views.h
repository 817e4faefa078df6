#pragma once
// The private views of the taste-ranking screen: a title tile, the pair, the ranking and the
// held-round card.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/games/data/rank_api.h"
#include "ui/view.h"

namespace bl::rank {

// A theme key as the viewer reads it: words apart, the first one capitalised.
std::string themeLabel(const std::string& key);

// A 2:3 poster with its title under it; chosen, it is framed in the accent colour.
ui::Ref TitleTile(const RankItem& item, double paintedWidth, bool chosen);
// The two titles side by side, each pickable and spoken "I like {0} more".
ui::Ref PairView(const std::pair<RankItem, RankItem>& pair, std::optional<std::int64_t> chosenId, bool choosing,
                 std::function<void(bool left)> onPick);
// Picks made out of twelve, full from twelve on, with "{0} picked".
ui::Ref RoundProgress(std::int64_t asked);
// A bar of done out of goal.
ui::Ref MarkProgress(std::int64_t done, std::int64_t goal);
// The titles in order, numbered.
ui::Ref RankingList(const std::vector<RankedItem>& items);

}  // namespace bl::rank
