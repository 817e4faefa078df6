#pragma once
// The collection pages' views that a home rail's full listing shows too: the
// back row, the filter toolbar, the watch-status bar and the dimming of
// watched cards.

#include "features/collection/data/collection_filters.h"
#include "features/collection/widgets/back_row.h"
#include "features/collection/widgets/collection_toolbar.h"
#include "features/collection/widgets/watch_status_bar.h"
