# signmaker_ship_licence(NAME FILE): the licence text of a library that the Windows program
# links statically, where the library is found; the Windows zip carries it as
# licences/NAME.txt (packaging/CMakeLists.txt).
function(signmaker_ship_licence name file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The licence text of ${name} is not at ${file}")
  endif()
  set_property(GLOBAL APPEND PROPERTY SIGNMAKER_LICENCES "${name}=${file}")
endfunction()
