# Hardening of everything we build, as the INTERFACE target orvex_hardening that our
# targets link (cmake/own_targets.cmake): the programs take their stack, control flow, GOT
# and load address defences from the compiler and linker. Sanitizer builds go without: the
# sanitizers do their own checking and do not mix with all of these.
#
# ORVEX_HARDENING lists the defences the build asked for, for the check of a built program
# (tests/architecture/check_hardening.sh); the build writes them, one line, to the file
# ORVEX_HARDENING_FILE too, for a build without the tests (scripts/test's release step).
add_library(orvex_hardening INTERFACE)
set(ORVEX_HARDENING "")
set(ORVEX_HARDENING_FILE ${PROJECT_BINARY_DIR}/hardening.txt)
if(ORVEX_SANITIZE)
  file(WRITE ${ORVEX_HARDENING_FILE} "\n")
  return()
endif()
list(APPEND ORVEX_HARDENING nx-stack)

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Position-independent executables, so that the load address is random too.
check_pie_supported(OUTPUT_VARIABLE ORVEX_PIE_ERROR LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set_property(TARGET orvex_hardening PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
  list(APPEND ORVEX_HARDENING pie)
else()
  message(STATUS "hardening: no position-independent executables: ${ORVEX_PIE_ERROR}")
endif()

# orvex_harden_compile(FLAG VAR [DEFENCE]): adds FLAG to orvex_hardening where the
# compiler has it, and DEFENCE to ORVEX_HARDENING.
macro(orvex_harden_compile flag var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    target_compile_options(orvex_hardening INTERFACE ${flag})
    list(APPEND ORVEX_HARDENING ${ARGN})
  endif()
endmacro()
orvex_harden_compile(-fstack-protector-strong ORVEX_HAS_STACK_PROTECTOR_STRONG stack-guard)
orvex_harden_compile(-fstack-clash-protection ORVEX_HAS_STACK_CLASH_PROTECTION)
orvex_harden_compile(-fcf-protection ORVEX_HAS_CF_PROTECTION)

# Full RELRO: every symbol bound at start, then the GOT made read-only.
check_linker_flag(CXX "LINKER:-z,relro,-z,now" ORVEX_HAS_RELRO_NOW)
if(ORVEX_HAS_RELRO_NOW)
  target_link_options(orvex_hardening INTERFACE "LINKER:-z,relro,-z,now")
  list(APPEND ORVEX_HARDENING relro-now)
endif()

# Checked string and memory functions. glibc does them only in optimised code and warns
# about the macro otherwise, so they go only where the build type optimises. Level 3
# checks sizes known at run time too; it needs the compiler's __builtin_dynamic_object_size.
# A level preset by the environment's flags is replaced, not redefined.
string(TOUPPER "${CMAKE_BUILD_TYPE}" ORVEX_BUILD_TYPE_UPPER)
string(REGEX MATCHALL "(^| )-O[^ ]*" ORVEX_OPT_FLAGS
       "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${ORVEX_BUILD_TYPE_UPPER}}")
list(POP_BACK ORVEX_OPT_FLAGS ORVEX_LAST_OPT_FLAG)
string(STRIP "${ORVEX_LAST_OPT_FLAG}" ORVEX_LAST_OPT_FLAG)
if(ORVEX_LAST_OPT_FLAG AND NOT ORVEX_LAST_OPT_FLAG STREQUAL "-O0")
  check_cxx_source_compiles("
    int main() { char b[4]; return static_cast<int>(__builtin_dynamic_object_size(b, 0)) - 4; }"
    ORVEX_HAS_DYNAMIC_OBJECT_SIZE)
  if(ORVEX_HAS_DYNAMIC_OBJECT_SIZE)
    target_compile_options(orvex_hardening INTERFACE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
  else()
    target_compile_options(orvex_hardening INTERFACE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  list(APPEND ORVEX_HARDENING fortify)
endif()

string(REPLACE ";" " " ORVEX_HARDENING_LINE "${ORVEX_HARDENING}")
file(WRITE ${ORVEX_HARDENING_FILE} "${ORVEX_HARDENING_LINE}\n")
