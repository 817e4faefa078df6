#pragma once
// Rebuilds the hero when the continue-watching state of one of its titles
// changes (an entry made or dropped, another episode), so its "Play" and
// "Resume" labels follow the store without a rebuild on every saved position.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/observe/subscription.h"
#include "ui/view.h"

namespace bl {

class ResumeAware : public ui::StatefulView {
 public:
  ResumeAware(std::vector<std::int64_t> ids, std::function<ui::Ref(ui::Context&)> builder, ui::Key key = {})
      : StatefulView(std::move(key)), ids(std::move(ids)), builder(std::move(builder)) {}
  const std::vector<std::int64_t> ids;
  const std::function<ui::Ref(ui::Context&)> builder;
  // Per id in order "-" without an entry, else "+" and its episode label; joined with "|".
  static std::string signatureOf(const std::vector<std::int64_t>& ids);
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ResumeAwareState : public ui::State<ResumeAware> {
 public:
  void initState() override;
  void didUpdateView(const ResumeAware& old) override;
  void dispose() override { _sub = {}; }
  ui::Ref build(ui::Context& cx) override { return view().builder(cx); }

 private:
  std::string _seen;
  base::Subscription _sub;
};

}  // namespace bl
