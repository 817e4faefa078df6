#pragma once
// The tag area of the tag browse page, built from the page's state at every
// redraw: with search text the tags that match, otherwise the categories and
// the tags of all groups or of the one picked. It never changes the query:
// taps go back through the page's actions.

#include <functional>
#include <string>
#include <vector>

#include "features/browse/data/tag_browse.h"
#include "ui/editing/text_editing.h"
#include "ui/view.h"

namespace bl {

struct TagPickerInputs {
  const TagVocab& vocab;
  const TagWords& words;
  bool wordsAsked = false;
  const std::string& searchText;
  const std::vector<std::string>& selected;
  const TagFacets& facets;  // empty: the vocabulary's counts
  const std::string& category;
  std::function<void(const std::string& slug)> toggle;
  std::function<void(const std::string& id)> pick;
};

// The pieces of the tag area, in order.
ui::Refs tagPickerSections(const TagPickerInputs& in);

// The search field of the page's header: no clear button.
ui::Ref TagSearchField(ui::TextEditingController* controller, std::function<void()> onTap,
                       std::function<void(const std::string&)> onChanged);

// Six faint pills while the vocabulary loads.
ui::Ref TagGroupSkeleton();

}  // namespace bl
