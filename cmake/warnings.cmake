# Warnings of our own code, as the INTERFACE target orvex_warnings that our targets link
# (cmake/our_targets.cmake). They are errors only in developer and CI builds (the dev and
# asan presets, scripts/test): another compiler, or another release of the same one, warns
# about other things, and that must not stop a user or a packager from building.
option(ORVEX_WERROR "treat compiler warnings as errors (developer and CI builds)" OFF)

add_library(orvex_warnings INTERFACE)
# Designated initializers leave the other members at their defaults on purpose.
target_compile_options(orvex_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(ORVEX_WERROR)
  target_compile_options(orvex_warnings INTERFACE -Werror)
endif()

# GCC 12 warns, when it optimises, that `"text" + std::move(s)` (libstdc++'s
# basic_string::insert at the front) makes memcpy copy overlapping memory: a false alarm
# from the inliner (GCC bugs 105329 and 105651). The idiom is everywhere and nothing is
# wrong with it, so that one warning goes, for that one compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(orvex_warnings INTERFACE -Wno-restrict)
endif()
