# quillmoor_add_tests(<folder> SOURCES a_test.cpp ... DEPS quillmoor_x ...)
# Builds quillmoor_<folder>_tests from the given sources with GoogleTest and
# registers every test case with ctest. Tests run in their own build folder,
# never in $HOME: HOME and the XDG folders point into the build tree.
function(quillmoor_add_tests folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target quillmoor_${folder}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  set(home ${CMAKE_BINARY_DIR}/test-home/${folder})
  file(MAKE_DIRECTORY ${home})
  # Every test runs through env(1) with its own HOME, XDG folders and TMPDIR.
  # (The ENVIRONMENT test property loses all but its first entry on its way
  # through gtest_discover_tests; an emulator prefix is passed intact.)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;QT_QPA_PLATFORM=offscreen;TMPDIR=${home}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300)
endfunction()
