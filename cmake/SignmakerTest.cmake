include(GoogleTest)

# signmaker_add_test(NAME [DESKTOP] SOURCES ... LIBS ... [LABELS ...] [FIXTURES name])
# One GoogleTest executable; its cases are registered with CTest one by one.
# Window tests run on Qt's offscreen platform. In the Windows tree each test program
# runs under Wine, through the cross-compiling emulator (cmake/mingw-i686.cmake).
# DESKTOP marks tests that activate windows and move the keyboard focus: in the Windows
# tree they all share the Wine session's one desktop, whose foreground window a test
# running beside them would take (deactivating theirs and dropping its focus), so they
# run one at a time. Qt's offscreen platform keeps each process to itself.
function(signmaker_add_test name)
  cmake_parse_arguments(T "DESKTOP" "" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Tests see the whole source tree, the backends' own headers included.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Each property value must hold no ";": the discovered tests' properties are
  # passed on as one flat list, so a list value would be cut into names and values.
  # An empty value would shift the list the same way, so LABELS is left out when empty.
  set(properties
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      ENVIRONMENT_MODIFICATION "SIGNMAKER_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}"
      TIMEOUT 300)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  # In the Windows tree every test runs in the Wine session that a fixture starts
  # (tests/support/wine_session.sh); the fixtures of tests/support require it in turn.
  if(WIN32 AND NOT T_FIXTURES)
    set(T_FIXTURES wine_session)
  endif()
  if(T_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  if(WIN32 AND T_DESKTOP)
    list(APPEND properties RESOURCE_LOCK wine_desktop)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
