# A run-time library: a shared object in the program folder, loaded by name at run time.
# It links only what it names; the core is never linked into it.
function(vexcord_runtime_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
                                           CXX_VISIBILITY_PRESET hidden)
  target_link_libraries(${name} PRIVATE vexcord_platform ${ARG_LIBS})
endfunction()

# A GoogleTest suite registered with CTest; every suite runs in a temporary home.
function(vexcord_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vexcord_test_main_gui ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE vexcord_test_main ${ARG_LIBS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A libFuzzer target (clang, VEXCORD_BUILD_FUZZ=ON): fuzz/<name>.cpp with a corpus in
# fuzz/corpus/<name>/.
function(vexcord_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
