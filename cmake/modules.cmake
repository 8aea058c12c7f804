# A module's headers are included as "<module>/<file>.h" by the module itself and by the targets
# that link it, and by no other: each module's include folder holds only a link to its own source
# folder, so an include that the link graph does not allow fails to compile.
function(pelko_module_headers target module folder)
  set(root ${CMAKE_BINARY_DIR}/include/${module})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${module} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
