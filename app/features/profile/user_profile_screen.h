#pragma once
// A viewer's public profile page: the header with follow, public statistics
// (live on the viewer's own profile), recently watched titles, latest reviews
// and public lists; and UserListsScreen with every public list.
//
//   openUserProfilePage(cx, "Ana", " @ana ", avatarUrl);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "features/me/data/mark_deltas.h"
#include "features/profile/data/profile_api.h"
#include "ui/view.h"

namespace bl {

// Trims the handle and drops its first "@"; nothing for an empty result.
void openUserProfilePage(ui::Context& cx, const std::string& name, const std::string& handle,
                     std::optional<std::string> avatarUrl = std::nullopt);
// The handle openUserProfilePage opens, or none.
std::optional<std::string> profileHandle(const std::string& handle);

// Columns of the public lists' grid: (W + 20) / 340, at least 1; cells W/cols wide, half that + 182 high.
struct ListGrid {
  int columns = 1;
  double cellWidth = 0, cellHeight = 0;
};
ListGrid listGrid(double width);

class UserProfileScreen : public ui::StatefulView {
 public:
  UserProfileScreen(std::string handle, std::optional<std::string> name, std::optional<std::string> avatar)
      : StatefulView(ui::Key("profile-" + handle)), handle(std::move(handle)), name(std::move(name)),
        avatar(std::move(avatar)) {}
  const std::string handle;
  const std::optional<std::string> name, avatar;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class UserProfileScreenState : public ui::State<UserProfileScreen> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  const std::optional<ApiProfile>& profile() const { return _profile; }
  const std::optional<ApiProfileStats>& stats() const { return _stats; }
  bool following() const { return _following; }
  bool failed() const { return _error != nullptr; }
  bool isSelf() const;
  // WATCHED, THIS YEAR, WATCHLIST, LIKED with the own profile's deltas.
  std::vector<std::int64_t> liveCounts() const;
  base::Task<> toggleFollow();

 private:
  base::Task<> load();
  base::Task<> reloadStats();
  void onMarks();
  ui::Ref header(ui::Context& cx);
  ui::Ref statsGrid(ui::Context& cx);
  ui::Ref reviews(ui::Context& cx);

  std::optional<ApiProfile> _profile;
  std::optional<ApiProfileStats> _stats;
  std::vector<ApiUserReview> _reviews;
  std::exception_ptr _error;
  bool _following = false, _busy = false;
  MarkDeltas _deltas;
  base::Subscription _marks;
  base::AliveFlag _alive;
};

class UserListsScreen : public ui::StatelessView {
 public:
  UserListsScreen(std::string handleLabel, std::vector<ApiList> lists)
      : handleLabel(std::move(handleLabel)), lists(std::move(lists)) {}
  const std::string handleLabel;
  const std::vector<ApiList> lists;
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
