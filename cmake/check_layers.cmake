# The include-direction check: a unit may include headers of its own folder
# and of the folders below it in the table, never of a folder above it.
# Run as: cmake -DROOT=<source folder> -DSTAMP=<file> -P check_layers.cmake
#
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Map every header of the layered folders to its layer (the deepest listed
# folder that holds it).
set(header_layer_names)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
     ${ROOT}/shared/*.h ${ROOT}/shared/*.cpp ${ROOT}/legacy/*.h ${ROOT}/legacy/*.cpp
     ${ROOT}/main/*.h ${ROOT}/main/*.cpp ${ROOT}/print/*.h ${ROOT}/print/*.cpp
     ${ROOT}/dataset/*.h ${ROOT}/dataset/*.cpp
     ${ROOT}/reports/*.h ${ROOT}/reports/*.cpp ${ROOT}/utilities/*.h ${ROOT}/utilities/*.cpp)
function(layer_of path out)
  set(best -1)
  set(bestlen 0)
  set(i 0)
  foreach(l ${layers})
    string(LENGTH "${l}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL "${l}/" AND len GREATER bestlen)
      set(best ${i})
      set(bestlen ${len})
    endif()
    math(EXPR i "${i}+1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

foreach(f ${files})
  if(f MATCHES "\\.h$")
    get_filename_component(n ${f} NAME)
    layer_of(${f} l)
    set(layer_of_${n} ${l})
  endif()
endforeach()

set(errors "")
foreach(f ${files})
  layer_of(${f} mine)
  if(mine LESS 0)
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${incs})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    get_filename_component(n ${inc} NAME)
    if(DEFINED layer_of_${n})
      set(theirs ${layer_of_${n}})
      if(theirs GREATER mine)
        list(GET layers ${mine} a)
        list(GET layers ${theirs} b)
        string(APPEND errors "  ${f} (${a}) includes ${inc} (${b})\n")
      endif()
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Upward includes (a lower folder may not include a higher one):\n${errors}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
