#pragma once
// One franchise: its name, a save button and its description over all of its
// titles as a collection page. The caller's name and description show until
// the detail arrives.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/api_franchise.h"
#include "ui/view.h"

namespace bl {

// Pushes the page on the shell's navigator and completes when it closes; an empty slug opens nothing.
base::Task<> openFranchise(ui::Context& cx, std::string name, std::string slug,
                           std::optional<std::string> description = std::nullopt);

class FranchiseScreen : public ui::StatefulView {
 public:
  FranchiseScreen(std::string slug, std::string name, std::optional<std::string> description)
      : StatefulView(ui::Key("franchise-screen")),
        slug(std::move(slug)),
        name(std::move(name)),
        description(std::move(description)) {}
  const std::string slug, name;
  const std::optional<std::string> description;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FranchiseScreenState : public ui::State<FranchiseScreen> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  base::Task<> toggleSaved();
  std::optional<std::int64_t> franchiseId() const;
  bool isSaved() const;

 private:
  base::Task<> loadSaved();
  base::Task<ApiPage> load();

  std::optional<ApiFranchiseDetail> _detail;
  std::string _name;
  std::optional<std::string> _description;
  std::optional<std::set<std::int64_t>> _saved;
  bool _busy = false;
  int _taps = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
