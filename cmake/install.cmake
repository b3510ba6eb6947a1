# What `cmake --install` puts where. Two components: `orvex` (the client with its
# manual, completions and documents) and `emulator` (the local stand-in of the service).
# Tests and bench tools are never installed.
include(GNUInstallDirs)

install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT orvex)

if(TARGET orvex-emulator)
  install(TARGETS orvex-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT emulator)
endif()
