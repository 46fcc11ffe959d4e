set(QUILLORY_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The libraries from top to bottom: each may use only those after it. A folder of src/ that is not named
# here cannot become a library, so a new folder takes its place in the order first.
set(QUILLORY_LAYERS
  app timerlist settings tutorial statusitem core model toolkit
  platform_ui platform_x11 platform_usernotifications platform_data platform_reminders platform_services
  platform_layers platform_graphics platform_foundation)

# quillory_library(<name> [DEPS <targets>...])
# One static library made of every .cpp and .h in the calling folder. Configuring fails when DEPS names a
# library above <name>; building fails when an #include and DEPS disagree (see CheckLayers.cmake).
function(quillory_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  list(FIND QUILLORY_LAYERS ${name} _rank)
  if(_rank EQUAL -1)
    message(FATAL_ERROR "library ${name} has no place in QUILLORY_LAYERS (cmake/Quillory.cmake)")
  endif()
  foreach(_dep IN LISTS ARG_DEPS)
    list(FIND QUILLORY_LAYERS ${_dep} _dep_rank)
    if(NOT _dep_rank EQUAL -1 AND NOT _dep_rank GREATER _rank)
      message(FATAL_ERROR "back edge ${name} -> ${_dep}: ${_dep} stands above ${name} in QUILLORY_LAYERS, "
                          "so ${name} may not link it")
    endif()
  endforeach()

  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY QUILLORY_LIBS ${name})

  set(_args ${CMAKE_CURRENT_BINARY_DIR}/${name}_layers.cmake)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_layers.stamp)
  file(CONFIGURE OUTPUT ${_args} CONTENT [=[
set(LIB "@name@")
set(DIR "@CMAKE_CURRENT_SOURCE_DIR@")
set(ROOT "@CMAKE_SOURCE_DIR@")
set(LINKS "@ARG_DEPS@")
set(LAYERS "@QUILLORY_LAYERS@")
set(STAMP "@_stamp@")
]=] @ONLY)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DARGS=${_args} -P ${QUILLORY_CMAKE_DIR}/CheckLayers.cmake
    DEPENDS ${_sources} ${_args} ${QUILLORY_CMAKE_DIR}/CheckLayers.cmake
    COMMENT "Checking the includes of ${name} against its link list" VERBATIM)
  add_custom_target(${name}_layers DEPENDS ${_stamp})
  add_dependencies(${name} ${name}_layers)
endfunction()

# quillory_test(<name> [DBUS] [DEPS <targets>...] [LABELS <labels>...])
# One GoogleTest executable made of every .cpp in the calling folder, registered with CTest.
# DBUS runs it on a private session bus.
function(quillory_test name)
  cmake_parse_arguments(ARG "DBUS" "TIMEOUT" "DEPS;LABELS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
  if(ARG_DBUS)
    add_test(NAME ${name} COMMAND dbus-run-session -- $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}>)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin;LANG=en_US.UTF-8;LC_ALL=C.UTF-8")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  else()
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
endfunction()
