set(YARO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# yaro_layer(NAME DIR DEPS...): a static library of every .cpp under DIR
# (host/main/ holds the executable's entry and is left out). A folder with
# no sources yet gives an interface library, so later layers can link it.
# A layer whose folder lies inside DIR keeps its own sources; it is declared
# first.
function(yaro_layer name dir)
  get_property(declared GLOBAL PROPERTY yaro_layer_folders)
  foreach(folder ${declared})
    string(FIND "${dir}/" "${folder}/" at)
    if(at EQUAL 0)
      message(FATAL_ERROR "yaro_layer(${name} ${dir}): ${dir} lies inside ${folder}, "
                          "declared before it; declare the inner layer first")
    endif()
  endforeach()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/host/main/")
  set(sources "")
  foreach(source ${found})
    set(inner FALSE)
    foreach(folder ${declared})
      string(FIND "${source}" "${CMAKE_SOURCE_DIR}/${folder}/" at)
      if(at EQUAL 0)
        set(inner TRUE)
      endif()
    endforeach()
    if(NOT inner)
      list(APPEND sources ${source})
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  set_property(GLOBAL APPEND PROPERTY yaro_layer_names ${name})
  set_property(GLOBAL APPEND PROPERTY yaro_layer_folders ${dir})
endfunction()

# yaro_hold_layers(TABLE): the build itself runs check_layers.cmake on the
# yaro_layer lines of TABLE before it compiles any layer, and again whenever
# a header or source of a layer changes: an #include up the table stops
# `cmake --build`, not only the test.
function(yaro_hold_layers table)
  get_property(names GLOBAL PROPERTY yaro_layer_names)
  get_property(folders GLOBAL PROPERTY yaro_layer_folders)
  set(watched "")
  foreach(folder ${folders})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h
         ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND watched ${found})
  endforeach()
  list(REMOVE_DUPLICATES watched)
  set(stamp ${CMAKE_BINARY_DIR}/layers_hold.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DROOT=${CMAKE_SOURCE_DIR}
            -P ${YARO_CMAKE_DIR}/check_layers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${watched} ${table} ${YARO_CMAKE_DIR}/check_layers.cmake
    COMMENT "Checking that every #include points down the layer table"
    VERBATIM)
  add_custom_target(yaro_layers_hold ALL DEPENDS ${stamp})
  foreach(name ${names})
    add_dependencies(${name} yaro_layers_hold)
  endforeach()
endfunction()

# yaro_test_suite(NAME DIR LIBS...): one GoogleTest executable of every .cpp
# under tests/DIR.
function(yaro_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
