# Every target this project defines, in any of its folders, links the build's flags:
# orvex_warnings, orvex_sanitize and orvex_hardening. Targets of other projects (imported
# packages) keep their own. Included last, once all targets exist.

# orvex_own_targets(DIR OUT): the targets defined in DIR and the folders below it.
function(orvex_own_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orvex_own_targets(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

orvex_own_targets(${PROJECT_SOURCE_DIR} ORVEX_OWN_TARGETS)
foreach(target ${ORVEX_OWN_TARGETS})
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    target_link_libraries(${target} PRIVATE orvex_warnings orvex_sanitize orvex_hardening)
  endif()
endforeach()
