#include "host/window_geometry.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace host {

namespace {
constexpr const char* kGroup = "window";
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 400;
// The file holds five short keys; anything far larger is not ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Edges in 64 bits: a saved rectangle near the integer limits has its far edge past them.
Rect intersect(const Rect& a, const Rect& b) {
  const std::int64_t x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const std::int64_t x2 = std::min(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
  const std::int64_t y2 = std::min(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
  if (x2 <= x1 || y2 <= y1) return {};
  // Never wider than either rectangle, so the sizes fit.
  return {int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
}

// v pulled into [lo, lo + span - size]; the far end may lie past the integer limit.
int clampInto(int v, int lo, int span, int size) {
  const std::int64_t hi = std::int64_t(lo) + span - size;
  return int(std::min<std::int64_t>(std::max(v, lo), hi));
}

// The whole file when it is a regular file of at most maxBytes; otherwise nothing.
std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking, so a FIFO or a device at the path cannot hold up the start.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> out;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uintmax_t(st.st_size) <= maxBytes) {
    std::string text(maxBytes + 1, '\0');
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < text.size() && (n = read(fd, text.data() + got, text.size() - got)) != 0) {
      if (n < 0 && errno != EINTR) break;
      if (n > 0) got += std::size_t(n);
    }
    // Grown past the limit since fstat, or a read error: as unreadable.
    if (n >= 0 && got <= maxBytes) {
      text.resize(got);
      out = std::move(text);
    }
  }
  close(fd);
  return out;
}
}  // namespace

std::string windowIniPath() {
  gchar* p = g_build_filename(g_get_user_config_dir(), "brisalune", "window.ini", nullptr);
  std::string out(p);
  g_free(p);
  return out;
}

std::optional<SavedGeometry> loadGeometry(const std::string& path) {
  const auto text = readSmallRegularFile(path, kMaxFileBytes);
  if (!text) return std::nullopt;
  GKeyFile* kf = g_key_file_new();
  if (!g_key_file_load_from_data(kf, text->data(), text->size(), G_KEY_FILE_NONE, nullptr)) {
    g_key_file_free(kf);
    return std::nullopt;
  }
  SavedGeometry g;
  g.width = g_key_file_get_integer(kf, kGroup, "width", nullptr);
  g.height = g_key_file_get_integer(kf, kGroup, "height", nullptr);
  GError* err = nullptr;
  int x = g_key_file_get_integer(kf, kGroup, "x", &err);
  if (err) {
    g_error_free(err);
  } else {
    g.x = x;
  }
  g.y = g_key_file_get_integer(kf, kGroup, "y", nullptr);
  g.maximized = g_key_file_get_boolean(kf, kGroup, "maximized", nullptr);
  g_key_file_free(kf);
  return g;
}

std::optional<RestorePlan> planRestore(const SavedGeometry& saved, const std::vector<Rect>& workAreas,
                                       int primaryIndex) {
  if (saved.width < kMinWidth || saved.height < kMinHeight) return std::nullopt;
  RestorePlan plan{saved.width, saved.height, std::nullopt, std::nullopt, saved.maximized};

  std::optional<Rect> area;
  bool keepPosition = false;
  if (saved.x) {
    const Rect want{*saved.x, saved.y, saved.width, saved.height};
    std::int64_t best = 0;
    for (const Rect& wa : workAreas) {
      if (wa.width <= 0 || wa.height <= 0) continue;
      Rect i = intersect(wa, want);
      std::int64_t a = std::int64_t(i.width) * std::int64_t(i.height);
      if (a > best) {
        best = a;
        area = wa;
      }
    }
    keepPosition = area.has_value();
  }
  if (!keepPosition) {
    int idx = primaryIndex >= 0 ? primaryIndex : 0;
    if (idx < int(workAreas.size())) area = workAreas[idx];
  }

  int x = saved.x.value_or(0), y = saved.y;
  if (area && area->width > 0 && area->height > 0) {
    plan.width = std::min(plan.width, area->width);
    plan.height = std::min(plan.height, area->height);
    if (keepPosition) {
      x = clampInto(x, area->x, area->width, plan.width);
      y = clampInto(y, area->y, area->height, plan.height);
    }
  }
  // A maximized window is not moved; the size is what it returns to.
  if (keepPosition && !plan.maximized) {
    plan.x = x;
    plan.y = y;
  }
  return plan;
}

bool saveGeometry(const std::string& path, const Rect& rect, bool maximized) {
  if (rect.width < kMinWidth || rect.height < kMinHeight) return false;
  GKeyFile* kf = g_key_file_new();
  g_key_file_set_integer(kf, kGroup, "width", rect.width);
  g_key_file_set_integer(kf, kGroup, "height", rect.height);
  g_key_file_set_integer(kf, kGroup, "x", rect.x);
  g_key_file_set_integer(kf, kGroup, "y", rect.y);
  g_key_file_set_boolean(kf, kGroup, "maximized", maximized);
  gchar* dir = g_path_get_dirname(path.c_str());
  bool ok = g_mkdir_with_parents(dir, 0700) == 0 && g_key_file_save_to_file(kf, path.c_str(), nullptr);
  g_free(dir);
  g_key_file_free(kf);
  return ok;
}

}  // namespace host
