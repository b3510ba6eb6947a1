# AddressSanitizer and UndefinedBehaviorSanitizer (ORVEX_SANITIZE, the asan preset), as the
# INTERFACE target orvex_sanitize that our targets link (cmake/own_targets.cmake); empty
# otherwise. Any report ends the program: a finding never passes as a warning.
option(ORVEX_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(orvex_sanitize INTERFACE)
if(ORVEX_SANITIZE)
  target_compile_options(orvex_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(orvex_sanitize INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
