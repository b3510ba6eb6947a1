# orvex_gtest_tests(TARGET [PREFIX prefix] [ENVIRONMENT NAME=value...]): the tests of a
# GoogleTest binary, labelled unit. Each test is a ctest test of its own (PREFIX then the
# gtest name), except under the sanitizers: there every process start costs much, so the
# whole binary runs once, as the one test PREFIX then TARGET.
include(GoogleTest)

function(orvex_gtest_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "ENVIRONMENT")
  set(properties LABELS unit)
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(ORVEX_SANITIZE)
    add_test(NAME ${arg_PREFIX}${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${arg_PREFIX}${target} PROPERTIES ${properties})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${arg_PREFIX}" PROPERTIES ${properties})
  endif()
endfunction()
