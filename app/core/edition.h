#pragma once
// The process-wide edition switch: the main edition (English texts) or the
// Amharic-translation edition. Off unless the background queue entry sets it.

#include <string>

namespace bl {

class AppEdition {
 public:
  // False until set; read on every text lookup.
  static inline bool amharic = false;

  // The application title: "Brisalune", or with the Amharic word for translation.
  static std::string name();
};

}  // namespace bl
