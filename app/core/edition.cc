/*
 * Picks the title by the process-wide edition flag at each call.
 */
#include "core/edition.h"

namespace bl {

std::string AppEdition::name() { return amharic ? "Brisalune ትርጉም" : "Brisalune"; }

}  // namespace bl
