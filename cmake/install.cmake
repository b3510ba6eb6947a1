# What `cmake --install` puts where. Two components: `orvex` (the client with its
# manual, completions and documents) and `emulator` (the local stand-in of the service).
# Tests and bench tools are never installed.
include(GNUInstallDirs)
# Modes that do not depend on the umask of whoever installs: under umask 000 the
# directories cmake makes on the way would be world-writable. Files and programs get
# 0644 and 0755 from install() itself.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/completions.cmake)

install(TARGETS orvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT orvex)
install(DIRECTORY ${ORVEX_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT orvex
        FILES_MATCHING PATTERN "*.1")
# Where each shell looks for completions of installed programs.
install(FILES ${ORVEX_COMPLETION_DIR}/orvex.bash RENAME orvex
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT orvex)
install(FILES ${ORVEX_COMPLETION_DIR}/_orvex
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT orvex)
install(FILES ${ORVEX_COMPLETION_DIR}/orvex.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT orvex)
# The Debian copyright file (packaging/debian/copyright) is the packages' business.
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT orvex)

if(TARGET orvex-emulator)
  install(TARGETS orvex-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT emulator)
  install(FILES ${ORVEX_EMULATOR_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT emulator)
endif()
