#pragma once
// The facts and credits of a title's page: parental rating, origin, audience
// and tags; the directors, actors and studios with their expand controls; and
// the titled section frame the page's sections share. A person opens the
// person page and a studio the studio page.
//
//   ui::make<DetailSection>("Actors", std::nullopt, ui::make<PersonGrid>(actors, "credits/42/actors", 2))

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/content/data/content_detail.h"
#include "ui/view.h"

namespace bl {

// Parental rating, country of origin, audience and tags; nothing without any.
ui::Ref DetailMeta(const ContentDetail& detail);
// Directors, actors and studios; nothing without any.
ui::Ref DetailCredits(const ContentDetail& detail);

class DetailSection : public ui::StatelessView {
 public:
  DetailSection(std::string title, std::optional<std::string> count, ui::Ref child)
      : title(std::move(title)), count(std::move(count)), child(std::move(child)) {}
  const std::string title;
  const std::optional<std::string> count;
  const ui::Ref child;
  ui::Ref build(ui::Context& cx) const override;
};

ui::Ref ShowMoreRow(std::int64_t hiddenCount, bool expanded, std::function<void()> onTap);

// People without repeats of a person id; entries without one are all kept.
std::vector<CreditedPerson> uniquePeople(const std::vector<CreditedPerson>& people);
// The grid's columns at a width: 4, or on the desktop as many 144-wide as fit.
int personColumns(double width, bool desktop);
// Whether hiding people beyond the limit is worth a control: at least half the limit would hide.
bool collapses(std::size_t count, std::size_t limit);

class PersonGrid : public ui::StatefulView {
 public:
  PersonGrid(std::vector<CreditedPerson> people, std::string scope, std::optional<int> rows)
      : people(std::move(people)), scope(std::move(scope)), rows(rows) {}
  const std::vector<CreditedPerson> people;
  const std::string scope;
  const std::optional<int> rows;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class StudioList : public ui::StatefulView {
 public:
  explicit StudioList(std::vector<Studio> studios) : studios(std::move(studios)) {}
  const std::vector<Studio> studios;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The person and studio pages, pushed on the nearest navigator.
void openPerson(ui::Context& cx, const CreditedPerson& person, const std::string& heroScope);
void openStudio(ui::Context& cx, const Studio& studio);

}  // namespace bl
