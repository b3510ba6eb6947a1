# What a compiler needs to build this code: C++23's std::expected from the C++ library.
include(CheckCXXSourceCompiles)

# With members that are not trivial to copy: that is where older compilers fall short.
set(ORVEX_EXPECTED_PROBE "
#include <expected>
#include <string>
int main() {
    std::expected<std::string, int> e{\"x\"};
    auto copy = e;
    std::expected<void, std::string> v{std::unexpect, \"y\"};
    auto moved = std::move(v);
    return copy->size() + moved.error().size() == 2 ? 0 : 1;
}")
check_cxx_source_compiles("${ORVEX_EXPECTED_PROBE}" ORVEX_HAS_EXPECTED)

# libstdc++ 12 offers std::expected only when the compiler announces C++20 concepts in
# full (__cpp_concepts 202002L). Clang 16 implements what <expected> needs (conditionally
# trivial special members) but still announces 201907L, so it is told the finished value.
if(NOT ORVEX_HAS_EXPECTED AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ORVEX_CONCEPTS_FLAGS -D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined)
  string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${ORVEX_CONCEPTS_FLAGS}")
  check_cxx_source_compiles("${ORVEX_EXPECTED_PROBE}" ORVEX_HAS_EXPECTED_WITH_CONCEPTS)
  unset(CMAKE_REQUIRED_FLAGS)
  if(ORVEX_HAS_EXPECTED_WITH_CONCEPTS)
    add_compile_options(${ORVEX_CONCEPTS_FLAGS})
    set(ORVEX_HAS_EXPECTED ON)
  endif()
endif()

if(NOT ORVEX_HAS_EXPECTED)
  message(FATAL_ERROR "orvex needs a C++23 compiler and library with std::expected "
                      "(g++ 12 or newer, or clang 16 or newer); "
                      "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} has none")
endif()
