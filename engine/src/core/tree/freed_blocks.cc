#include "freed_blocks.h"

#include <cstdlib>

#include "ui/idle_work.h"

namespace ui::detail {

namespace {

// A title page is a few thousand elements; a list scrolling a card away is a few dozen.
constexpr int kMany = 256;
// Past the sizes glibc serves from its small bins: such a request merges the fast bins first.
constexpr std::size_t kLargeRequest = 4096;

struct Freed {
  int gone = 0;
  int merges = 0;
  base::Subscription idle;
};

Freed& freed() {
  static Freed f;
  return f;
}

void merge() {
  Freed& f = freed();
  f.gone = 0;
  ++f.merges;
  // The very allocation the next large request would make, so its merge is paid here.
  void* volatile block = std::malloc(kLargeRequest);
  std::free(block);
}

}  // namespace

// Asked as the elements go, not after the frame: rows a list lets go in an idle turn are merged
// in a later one, before the next frame's first large allocation.
void noteElementGone() {
  Freed& f = freed();
  if (++f.gone < kMany || f.idle) return;
  f.idle = IdleWork::post([] {
    freed().idle.reset();
    merge();
    return false;
  });
}

int freedBlockMerges() { return freed().merges; }

}  // namespace ui::detail
