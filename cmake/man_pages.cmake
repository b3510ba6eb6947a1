# The manual pages, written at build time from the same command tree that --help reads,
# by a program of its own (never installed) so that the installed orvex carries none of it.

add_executable(orvex-man-pages src/man_pages.cpp)
orvex_layer_view(man_pages.cpp "${ORVEX_MAN_PAGES_USES}")
target_include_directories(orvex-man-pages PRIVATE ${ORVEX_VIEWS}/man_pages.cpp)
foreach(folder ${ORVEX_MAN_PAGES_USES})
  target_link_libraries(orvex-man-pages PRIVATE orvex_${folder})
endforeach()

# The date on the pages: SOURCE_DATE_EPOCH when the packager sets it, else the date of the
# last commit, so that two builds of one source give the same pages. Only a tree that is
# not a git checkout falls back to today.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP ORVEX_MAN_DATE "%Y-%m-%d" UTC)
else()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC git -C ${PROJECT_SOURCE_DIR} log -1 --format=%cd --date=format-local:%Y-%m-%d
    OUTPUT_VARIABLE ORVEX_MAN_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE ORVEX_GIT_RESULT ERROR_QUIET)
  if(NOT ORVEX_GIT_RESULT EQUAL 0 OR NOT ORVEX_MAN_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
    string(TIMESTAMP ORVEX_MAN_DATE "%Y-%m-%d" UTC)
  endif()
endif()

# One directory per install component; cleared first so that a page of a command that is
# gone does not linger and get installed.
set(ORVEX_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man/orvex/man1)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/orvex.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORVEX_MAN_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVEX_MAN_DIR}
  COMMAND $<TARGET_FILE:orvex-man-pages> ${ORVEX_MAN_DIR} ${ORVEX_MAN_DATE} "orvex ${PROJECT_VERSION}"
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/man/orvex.stamp
  DEPENDS orvex-man-pages
  COMMENT "Writing the manual pages of orvex"
  VERBATIM)
add_custom_target(orvex-man ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/orvex.stamp)

# The emulator's page, from its --help (the emulator shares no code with the client).
if(TARGET orvex-emulator)
  set(ORVEX_EMULATOR_PAGE ${CMAKE_CURRENT_BINARY_DIR}/man/emulator/man1/orvex-emulator.1)
  add_custom_command(
    OUTPUT ${ORVEX_EMULATOR_PAGE}
    COMMAND ${CMAKE_COMMAND} -DEMULATOR=$<TARGET_FILE:orvex-emulator> -DOUT=${ORVEX_EMULATOR_PAGE}
            -DDATE=${ORVEX_MAN_DATE} "-DSOURCE=orvex ${PROJECT_VERSION}"
            -P ${CMAKE_CURRENT_LIST_DIR}/write_emulator_page.cmake
    DEPENDS orvex-emulator ${CMAKE_CURRENT_LIST_DIR}/write_emulator_page.cmake
    COMMENT "Writing the manual page of orvex-emulator"
    VERBATIM)
  add_custom_target(orvex-emulator-man ALL DEPENDS ${ORVEX_EMULATOR_PAGE})
endif()
