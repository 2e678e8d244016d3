include(GoogleTest)

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
# Subfolders of those are the parent folder's own business.
function(kolvi_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    set(path ${dir}/${child})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${path})
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${path}/CMakeLists.txt)
        add_subdirectory(${path})
      else()
        kolvi_add_subdirectories(${path})
      endif()
    endif()
  endforeach()
endfunction()

set(KOLVI_WARNINGS -Wall -Wextra -Wpedantic)

# kolvi_library(NAME SOURCES ... [LINK ...])
# One static library a subsystem folder; headers are included as "folder/Header.h" from src/.
function(kolvi_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KOLVI_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# kolvi_module_library(NAME FILE_NAME SOURCES ... [LINK ...])
# A library the program opens itself when first needed (FILE_NAME.so, no "lib" prefix): only its entry
# is exported, so it carries none of the program's own symbols, only what the program hands in. It
# lies, built and installed, in KOLVI_MODULE_DIR, where the program looks for it.
function(kolvi_module_library name file_name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KOLVI_WARNINGS})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    PREFIX ""
    OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${KOLVI_MODULE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  install(TARGETS ${name} LIBRARY DESTINATION ${KOLVI_MODULE_DIR})
endfunction()

# kolvi_test(NAME SOURCES ... [LINK ...] [LABELS ...])
# LABELS name the facilities of the test desktop a test needs: display, keyring, a11y, audio, dbus.
function(kolvi_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINK;LABELS;RUNNER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # RUNNER: the command the test executable runs through, when it is listed and when it runs.
  if(ARG_RUNNER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_RUNNER}")
  endif()
  target_compile_options(${name} PRIVATE ${KOLVI_WARNINGS})
  target_link_libraries(${name} PRIVATE kolvi_testsupport ${ARG_LINK})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # One label a test: "desktop" when it needs the test desktop, else "unit" (ctest -L unit runs anywhere).
  set(labels unit)
  if(ARG_LABELS)
    set(labels desktop)
  else()
    # kolvi_unit_tests builds just what ctest -L unit runs (the sanitized CI run builds only that).
    if(NOT TARGET kolvi_unit_tests)
      add_custom_target(kolvi_unit_tests)
    endif()
    add_dependencies(kolvi_unit_tests ${name})
  endif()
  # Tests that drive the one shared display, keyboard or sound server must not overlap.
  set(locks "")
  foreach(label IN LISTS ARG_LABELS)
    if(label MATCHES "^(display|a11y|audio)$")
      list(APPEND locks desktop)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES locks)
  set(props LABELS ${labels} TIMEOUT ${ARG_TIMEOUT})
  # A test that needs no display (a unit test, or one that needs only the bus, the keyring or the
  # sound server) runs offscreen. On the shared display of the test desktop its windows would
  # otherwise get the enter and leave events of the pointer the desktop tests move, and lie over
  # their windows, taking the clicks and wheel turns meant for them.
  if(NOT ("display" IN_LIST ARG_LABELS OR "a11y" IN_LIST ARG_LABELS))
    list(APPEND props ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  # Sound runs in real time: a recognition test starved by a busy machine hears too little.
  if("audio" IN_LIST ARG_LABELS)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(locks)
    list(APPEND props RESOURCE_LOCK ${locks})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()
