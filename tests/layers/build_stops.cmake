# cmake -DFIXTURE=DIR -DWORK=DIR -DGENERATOR=NAME -P build_stops.cmake
#
# Configures and builds the fixture project FIXTURE in WORK: the build must
# fail, and fail at the layer check, naming the include up the table.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK} -G ${GENERATOR}
                RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the fixture does not configure:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}
                RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(built EQUAL 0)
  message(FATAL_ERROR "the fixture's includes up its table built:\n${output}")
endif()
if(NOT output MATCHES "middle/low/up.cpp: middle/low/ \\(lib_low\\) includes \"middle/middle.h\"")
  message(FATAL_ERROR "the build failed, but not at the layer check:\n${output}")
endif()
message("the build stopped at the layer check")
