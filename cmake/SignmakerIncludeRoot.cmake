# The include root of the program's logic, ${PROJECT_BINARY_DIR}/include: links to the
# logic folders as they are and, of platform/, to the interface headers alone (added by
# platform/CMakeLists.txt with signmaker_stage_interface_headers). The backends' folders
# (platform/linux, qt, win32, png), skin/, services/ and tests/ are not in it, so a
# library that sees only this root cannot include a backend's header, not even by
# accident. The `platform` target gives this root to everything that links it; each
# backend adds the source root for itself alone (PRIVATE), and so do the tests.
set(SIGNMAKER_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
set(SIGNMAKER_LOGIC_DIRS text web download maker update app resources)

file(MAKE_DIRECTORY ${SIGNMAKER_INCLUDE_ROOT}/platform)
foreach(dir IN LISTS SIGNMAKER_LOGIC_DIRS)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${SIGNMAKER_INCLUDE_ROOT}/${dir} SYMBOLIC)
endforeach()

# signmaker_stage_interface_headers(HEADER...): the interface headers of platform/ (names
# inside that folder) that the include root holds; links to others left from an earlier
# configuration go.
function(signmaker_stage_interface_headers)
  set(staged_dir ${SIGNMAKER_INCLUDE_ROOT}/platform)
  file(GLOB staged RELATIVE ${staged_dir} ${staged_dir}/*)
  foreach(name IN LISTS staged)
    if(NOT name IN_LIST ARGN)
      file(REMOVE ${staged_dir}/${name})
    endif()
  endforeach()
  foreach(name IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/platform/${name})
      message(FATAL_ERROR "platform/${name} is listed as an interface header but does not exist")
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/platform/${name} ${staged_dir}/${name} SYMBOLIC)
  endforeach()
endfunction()
