# Warnings for the project's own targets; third-party headers come in as SYSTEM.
add_library(bl_warnings INTERFACE)
target_compile_options(bl_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wno-unused-parameter
  $<$<BOOL:${BL_WERROR}>:-Werror>)
