# cmake -DTABLE=FILE -DROOT=DIR -P check_layers.cmake
#
# Reads the yaro_layer(NAME DIR DEPS...) lines of FILE and checks every .h and
# .cpp under DIR/<layer folder>: an #include "folder/..." may name the
# layer's own folder or the folder of a layer it depends on, directly or
# through another; one that names any other layer's folder points up the
# table. A layer's folder may lie inside another's (controller/speech inside
# controller): a file, and an included path, belong to the layer of the
# longest folder that holds them. Each include up the table is printed with
# its file; the script fails if there is one, or if the table has no layer.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED TABLE OR NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DTABLE=CMakeLists.txt -DROOT=tree -P check_layers.cmake")
endif()

get_filename_component(ROOT ${ROOT} ABSOLUTE)

file(STRINGS ${TABLE} table_lines REGEX "^[ \t]*yaro_layer\\(")
set(layers "")
set(folders "")
foreach(line ${table_lines})
  string(REGEX REPLACE "^[ \t]*yaro_layer\\(([^)]*)\\).*$" "\\1" arguments "${line}")
  string(REGEX REPLACE "[ \t]+" ";" arguments "${arguments}")
  list(POP_FRONT arguments name folder)
  list(APPEND layers ${name})
  list(APPEND folders ${folder})
  set(folder_of_${name} ${folder})
  set(deps_of_${name} ${arguments})
endforeach()
list(LENGTH layers layer_count)
if(layer_count EQUAL 0)
  message(FATAL_ERROR "${TABLE}: no yaro_layer lines")
endif()

# The folders a layer may include: its own and those of everything below it.
function(reachable name out)
  set(seen ${name})
  set(queue ${name})
  while(queue)
    list(POP_FRONT queue current)
    foreach(dep ${deps_of_${current}})
      if(NOT dep IN_LIST seen AND DEFINED folder_of_${dep})
        list(APPEND seen ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(result "")
  foreach(layer ${seen})
    list(APPEND result ${folder_of_${layer}})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The layer folder that holds `path` (relative to ROOT), the longest one; ""
# when none does.
function(owning_folder path out)
  set(best "")
  string(LENGTH "${best}" best_length)
  foreach(folder ${folders})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${folder})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(faults 0)
foreach(name ${layers})
  set(folder ${folder_of_${name}})
  reachable(${name} allowed)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(SORT sources)
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${ROOT} ${source})
    owning_folder("${shown}" owner)
    if(NOT owner STREQUAL folder)
      continue()  # a file of a layer inside this one's folder
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"([^\"]+)\"" quoted "${line}")
      owning_folder("${CMAKE_MATCH_1}" included)
      if(included AND NOT included IN_LIST allowed)
        message("${shown}: ${folder}/ (${name}) includes ${quoted}, "
                "and ${included}/ is not below it in the layer table")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) point up the layer table")
endif()
message("every include points down the layer table (${layer_count} layers)")
