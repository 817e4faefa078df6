#pragma once
// Rails whose titles change in place: a row split by content type (tabs, or
// the home's type filter), a row of buckets picked in a dropdown, and a
// watch-type row that pages in more titles. Each asks for its whole list
// again with 24 more titles as the viewer nears its end.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/home/data/home_api.h"
#include "features/home/widgets/rail_controls.h"
#include "ui/view.h"

namespace bl {

using TitlesBySlice = std::map<std::string, std::vector<ApiContent>>;

struct TypeSlicedOptions {
  std::string title;
  std::optional<std::string> tagline;
  TitlesBySlice byType;
  // Given the count wanted per slice, a fresh map of every slice.
  std::function<base::Task<TitlesBySlice>(int)> moreLoader;
  ContentTypeFilter typeFilter = ContentTypeFilter::all;
  std::function<void(ui::Context&, const std::string& slice, const std::vector<ApiContent>& shown)> onOpen;
  std::string railKey;
  bool withNotes = false;
};

class TypeSlicedSection : public ui::StatefulView {
 public:
  explicit TypeSlicedSection(TypeSlicedOptions o, ui::Key key = {}) : StatefulView(std::move(key)), o(std::move(o)) {}
  const TypeSlicedOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TypeSlicedSectionState : public ui::State<TypeSlicedSection> {
 public:
  void initState() override { _byType = view().o.byType; }
  void didUpdateView(const TypeSlicedSection& old) override;
  ui::Ref build(ui::Context& cx) override;
  std::string sliceKey() const;
  std::vector<ApiContent> shown() const;
  void selectTab(int i) {
    setState([&] { _tab = i; });
  }
  base::Task<> loadMore(std::string slice);
  bool exhausted(const std::string& slice) const { return _exhausted.count(slice) > 0; }

 private:
  int _tab = 0;
  TitlesBySlice _byType;
  std::set<std::string> _exhausted;
  base::AliveFlag _alive;
};

struct BucketOptions {
  std::string title;
  std::vector<ApiBucket> buckets;
  std::string firstSlug;
  std::vector<ApiContent> firstTitles;
  // Given a slug and a limit; none: the watch type's titles.
  std::function<base::Task<std::vector<ApiContent>>(std::string, int)> fetch;
  std::function<void(ui::Context&, const std::string& slug, const std::vector<ApiContent>& shown)> onOpen;
  std::string railKey;
};

class BucketSection : public ui::StatefulView {
 public:
  explicit BucketSection(BucketOptions o, ui::Key key = {}) : StatefulView(std::move(key)), o(std::move(o)) {}
  const BucketOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class BucketSectionState : public ui::State<BucketSection> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  base::Task<> pick(std::string slug);
  base::Task<> loadMore();
  const std::string& slug() const { return _slug; }
  const std::optional<std::vector<ApiContent>>& items() const { return _items; }

 private:
  base::Task<std::vector<ApiContent>> fetch(std::string slug, int limit);
  std::string _slug;
  std::optional<std::vector<ApiContent>> _items;
  std::exception_ptr _error;
  bool _exhausted = false;
  base::AliveFlag _alive;
};

struct TailRailOptions {
  std::string title;
  std::optional<std::string> slug;
  std::vector<ApiContent> firstTitles;
  std::string railKey;
  std::function<void(ui::Context&, const std::vector<ApiContent>& shown)> onOpen;
};

class TailRailSection : public ui::StatefulView {
 public:
  explicit TailRailSection(TailRailOptions o, ui::Key key = {}) : StatefulView(std::move(key)), o(std::move(o)) {}
  const TailRailOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TailRailSectionState : public ui::State<TailRailSection> {
 public:
  void initState() override { _pool = view().o.firstTitles; }
  void didUpdateView(const TailRailSection& old) override;
  ui::Ref build(ui::Context& cx) override;
  base::Task<> loadMore();
  bool exhausted() const { return _exhausted; }
  std::size_t size() const { return _pool.size(); }

 private:
  std::vector<ApiContent> _pool;
  bool _exhausted = false;
  base::AliveFlag _alive;
};

}  // namespace bl
