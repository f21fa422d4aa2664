# SPDX-License-Identifier: GPL-3.0-or-later
# A run-time library: a shared object in the program folder, loaded by name at run time.
# It links only what it names; the core is never linked into it.
function(vexcord_runtime_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
                                           CXX_VISIBILITY_PRESET hidden)
  target_link_libraries(${name} PRIVATE vexcord_platform ${ARG_LIBS})
endfunction()

# The headers most files of target include (pch: a file of cmake/pch/ or a path),
# precompiled when VEXCORD_PCH is on: once for the first target of its kind, which the
# later ones of that kind reuse (they share its compile flags and definitions).
function(vexcord_precompile target kind pch)
  if(NOT VEXCORD_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY VEXCORD_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  if(NOT IS_ABSOLUTE ${pch})
    set(pch ${PROJECT_SOURCE_DIR}/cmake/pch/${pch})
  endif()
  target_precompile_headers(${target} PRIVATE ${pch})
  set_property(GLOBAL PROPERTY VEXCORD_PCH_OWNER_${kind} ${target})
endfunction()

# A GoogleTest suite registered with CTest; every suite runs in a temporary home.
function(vexcord_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Tests are built for compile time (the code they test keeps its own optimisation): line
  # tables are enough for a failing test's backtrace, and full debug information and -O2
  # are half of what compiling a test costs.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${name} PRIVATE -O1 -g1)
  endif()
  # The gtest printers for Qt's strings reach every file: through the precompiled header,
  # which must come first, or on their own.
  if(VEXCORD_PCH)
    if(ARG_GUI)
      vexcord_precompile(${name} window_test ${PROJECT_SOURCE_DIR}/tests/support/window_test_pch.h)
    else()
      vexcord_precompile(${name} test ${PROJECT_SOURCE_DIR}/tests/support/test_pch.h)
    endif()
  else()
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h)
  endif()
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

# Links the headers src/<path> (paths relative to src/) into an include root of their own
# under the build folder and adds that root to <target>. A target then reaches exactly the
# headers of the targets it links, so a wrong-way include fails to compile.
function(vexcord_stage_headers target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header ${ARGN})
    get_filename_component(dir ${root}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${header} ${root}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The headers directly in src/<folder>/ (not its subfolders), relative to src/.
function(vexcord_folder_headers folder out)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# One layer of src/ as library vexcord_<layer>, linked to the layers it builds on
# (cmake/VexcordLayers.cmake). Call it from src/<layer>/CMakeLists.txt.
function(vexcord_layer layer)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES" ${ARGN})
  if(ARG_SHARED)
    add_library(vexcord_${layer} SHARED ${ARG_SOURCES})
  else()
    add_library(vexcord_${layer} STATIC ${ARG_SOURCES})
  endif()
  if(layer STREQUAL "platform")
    vexcord_precompile(vexcord_${layer} std std_pch.h)
  elseif(layer IN_LIST VEXCORD_WINDOW_LAYERS)
    vexcord_precompile(vexcord_${layer} widgets qt_widgets_pch.h)
  else()
    vexcord_precompile(vexcord_${layer} core qt_core_pch.h)
  endif()
  vexcord_folder_headers(${layer} headers)
  vexcord_stage_headers(vexcord_${layer} PUBLIC ${headers})
  # Layers not built yet are skipped; the closure still reaches what lies below them.
  vexcord_layer_closure(${layer} below)
  foreach(dep ${below})
    if(TARGET vexcord_${dep})
      target_link_libraries(vexcord_${layer} PUBLIC vexcord_${dep})
    endif()
  endforeach()
  # A window layer also builds on the windows of the layers below it.
  if(layer IN_LIST VEXCORD_WINDOW_LAYERS)
    target_link_libraries(vexcord_${layer} PUBLIC Qt6::Widgets)
    foreach(dep ${below})
      if(TARGET vexcord_${dep}_ui)
        target_link_libraries(vexcord_${layer} PUBLIC vexcord_${dep}_ui)
      endif()
    endforeach()
  endif()
endfunction()

# The windows of a layer, src/<layer>/ui/, as library vexcord_<layer>_ui over its core and
# the window libraries of the layers below.
function(vexcord_layer_ui layer)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(vexcord_${layer}_ui STATIC ${ARG_SOURCES})
  vexcord_precompile(vexcord_${layer}_ui widgets qt_widgets_pch.h)
  vexcord_folder_headers(${layer}/ui headers)
  vexcord_stage_headers(vexcord_${layer}_ui PUBLIC ${headers})
  target_link_libraries(vexcord_${layer}_ui PUBLIC vexcord_${layer} Qt6::Widgets)
  vexcord_layer_closure(${layer} below)
  foreach(dep ${below})
    if(TARGET vexcord_${dep}_ui)
      target_link_libraries(vexcord_${layer}_ui PUBLIC vexcord_${dep}_ui)
    endif()
  endforeach()
endfunction()
