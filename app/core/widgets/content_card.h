#pragma once
// The poster card of one title (rails, grids, collections) with its quick
// actions on the poster: stream, watchlist, watched and download. On the
// desktop layout the card reacts to the mouse and a secondary click opens a
// menu with the same actions. A plain tap is the caller's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/signal.h"
#include "base/observe/slot.h"
#include "ui/image/image_provider.h"
#include "ui/view.h"

namespace bl {

enum class PosterMark { watchlist, watched };

struct PosterStreamRequest {
  std::int64_t contentId = 0;
  std::optional<std::string> posterUrl;
  std::string title;
  std::optional<int> runtimeMinutes;
};

struct PosterDownloadRequest {
  std::int64_t contentId = 0;
  bool isSeries = false;
  std::optional<std::string> posterUrl;
  std::optional<int> runtimeMinutes;
  std::string title;
};

// Where the card reaches the subsystems it hands work to. Each slot is filled
// by its owner (the launcher, the download sheets, the viewer's marks) and
// does nothing while empty.
class PosterHooks {
 public:
  // Starts a launch from a view that is there while alive holds; calls onSettled when it has
  // settled (it may also just return).
  static inline base::Slot<base::Task<>(ui::Context&, base::AliveGuard alive, PosterStreamRequest,
                                        std::function<void()> onSettled)>
      startStream{"PosterHooks.startStream"};
  static inline base::Slot<void(ui::Context&, PosterDownloadRequest)> showDownloadSheet{
      "PosterHooks.showDownloadSheet"};
  static inline base::Slot<bool(PosterMark, std::int64_t contentId)> hasMark{"PosterHooks.hasMark"};
  // Shows the change at once and undoes it itself when the service refuses; throws then.
  static inline base::Slot<base::Task<>(PosterMark, std::int64_t contentId)> toggleMark{"PosterHooks.toggleMark"};
  // The edition's translation-state tag of a title, drawn in the poster's corner.
  static inline base::Slot<ui::Ref(std::int64_t contentId)> cornerTag{"PosterHooks.cornerTag"};
  // Whether someone is signed in; empty: nobody.
  static inline base::Slot<bool()> signedIn{"PosterHooks.signedIn"};
  // Any change of the viewer's marks.
  static inline base::Signal<> marksChanged;
};

// Every content type other than "MOVIE" is a series; a missing one is a film.
inline bool isSeriesType(const std::optional<std::string>& contentType) {
  return contentType.value_or("MOVIE") != "MOVIE";
}

class ContentCard : public ui::StatelessView {
 public:
  struct Fields {
    std::string title;
    std::optional<std::string> poster;
    double width = 140;
    std::optional<std::int64_t> contentId;
    std::optional<std::string> contentType;
    std::optional<int> runtimeMinutes;
    std::optional<std::string> rating;
    std::optional<int> year;
    std::optional<std::string> note;
    std::optional<std::string> typeLabel;
    std::function<void()> onTap;
  };
  explicit ContentCard(Fields f, ui::Key key = {}) : ui::StatelessView(std::move(key)), f(std::move(f)) {}
  const Fields f;
  ui::Ref build(ui::Context& cx) const override;
};

// The poster's picture: the CDN's rendition for the card's pixel width, decoded at that width.
class PosterImage : public ui::StatelessView {
 public:
  // source: none without a poster.
  PosterImage(ui::ImageSource source, int decodeWidth) : source(std::move(source)), decodeWidth(decodeWidth) {}
  const ui::ImageSource source;
  const int decodeWidth;
  ui::Ref build(ui::Context& cx) const override;
};

class PosterActions : public ui::StatefulView {
 public:
  struct Fields {
    // Whether the hover shows the actions; none: always.
    std::optional<bool> visible;
    // Whether they fade in and out; a change the hover did not make (the mouse first seen) is at once.
    bool fade = true;
    std::int64_t contentId = 0;
    std::optional<std::string> contentType;
    std::string title;
    std::optional<std::string> posterUrl;
    std::optional<int> runtimeMinutes;
    double buttonSize = 34, iconSize = 16, streamSize = 32, streamIconSize = 15;
    double inset = 6, gap = 6;
    bool showStream = true;
  };
  explicit PosterActions(Fields f) : f(std::move(f)) {}
  const Fields f;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// What a hovered card tells its poster; the card's press region tells it the mouse through setHovered.
class PosterHoverScope : public ui::InheritedView {
 public:
  PosterHoverScope(bool hovered, bool showActions, std::function<void(bool)> setHovered, ui::Ref child)
      : ui::InheritedView(std::move(child)),
        hovered(hovered),
        showActions(showActions),
        setHovered(std::move(setHovered)) {}
  const bool hovered;
  const bool showActions;
  const std::function<void(bool)> setHovered;
  bool updateShouldNotify(const ui::InheritedView& old) const override {
    const auto& o = static_cast<const PosterHoverScope&>(old);
    return o.hovered != hovered || o.showActions != showActions;
  }
};

class PosterHover : public ui::StatefulView {
 public:
  explicit PosterHover(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
  static const PosterHoverScope* of(ui::Context& cx) { return cx.dependOn<PosterHoverScope>(); }
};

}  // namespace bl
