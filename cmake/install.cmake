# What `cmake --install` puts where. Two components: `orvex` (the client with its
# manual, completions and documents) and `emulator` (the local stand-in of the service).
# Tests and bench tools are never installed.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)

install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT orvex)

if(TARGET orvex-emulator)
  install(TARGETS orvex-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT emulator)
endif()
install(DIRECTORY ${ORVEX_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT orvex
        FILES_MATCHING PATTERN "*.1")
