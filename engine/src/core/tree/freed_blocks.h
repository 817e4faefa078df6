#pragma once
// Dropping a large part of the tree (a page the navigator let go, a whole stage) frees many small
// blocks at once. glibc keeps them in its fast bins unmerged and merges all of them on the next
// large allocation, which is then the next page's first frame. Once many elements have gone (in a
// frame, an idle turn or a stage torn down), the merge runs when the main loop is next idle. Main
// loop only.

namespace ui::detail {

// An element left the tree (its blocks are freed with it).
void noteElementGone();

// Merges done so far (tests).
int freedBlockMerges();

}  // namespace ui::detail
