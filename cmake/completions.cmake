# The shell completion scripts to install, printed by the built orvex itself so that they
# always match it. orvex reads its configuration file before any command; an empty HOME of
# the build's own keeps the builder's file (or a broken one) out of it.
set(ORVEX_COMPLETION_DIR ${CMAKE_CURRENT_BINARY_DIR}/completions)
set(ORVEX_COMPLETION_FILES
  ${ORVEX_COMPLETION_DIR}/orvex.bash ${ORVEX_COMPLETION_DIR}/_orvex ${ORVEX_COMPLETION_DIR}/orvex.fish)
add_custom_command(
  OUTPUT ${ORVEX_COMPLETION_FILES}
  COMMAND ${CMAKE_COMMAND} -DORVEX=$<TARGET_FILE:orvex> -DDIR=${ORVEX_COMPLETION_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/write_completions.cmake
  DEPENDS orvex ${CMAKE_CURRENT_LIST_DIR}/write_completions.cmake
  COMMENT "Writing the completion scripts of orvex"
  VERBATIM)
add_custom_target(orvex-completions ALL DEPENDS ${ORVEX_COMPLETION_FILES})
