# Checks the includes of every target against the layers and the libraries it
# links (the map is written by tarvik_include_check):
#   cmake -DMAP=<build>/include-map.cmake -P cmake/CheckIncludes.cmake
# An include names a library by its folder ("diagram/core/TDGConnector.h"). A
# library may include its own folder and the libraries it links, never one
# above it in the layers; a test or program may include the libraries it links.
# Includes of other folders (test helpers, system headers) are not checked.
cmake_minimum_required(VERSION 3.25)
include(${MAP})

set(_faults 0)
math(EXPR _last "${TARVIK_TARGET_COUNT} - 1")
foreach(_i RANGE ${_last})
  set(_own "${T${_i}_OWN}")
  set(_allowed ${T${_i}_ALLOWED})
  list(FIND TARVIK_LAYER_FOLDERS "${_own}" _own_layer)
  set(_library OFF)
  if(T${_i}_LAYERED STREQUAL "STATIC_LIBRARY")
    set(_library ON)
    list(APPEND _allowed "${_own}")
  endif()
  foreach(_file IN LISTS T${_i}_FILES)
    if(NOT EXISTS "${_file}")
      continue()
    endif()
    file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"/]+\"")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)/[^\"/]+\".*" "\\1" _folder "${_line}")
      list(FIND TARVIK_LAYER_FOLDERS "${_folder}" _layer)
      if(_layer LESS 0)
        continue()
      endif()
      if(_library AND _own_layer GREATER_EQUAL 0 AND _layer GREATER _own_layer)
        message("${_file}: ${_line}: ${_folder} is above ${_own} in the layers")
        math(EXPR _faults "${_faults} + 1")
      elseif(NOT _folder IN_LIST _allowed)
        message("${_file}: ${_line}: ${T${_i}_NAME} does not link the library of ${_folder}")
        math(EXPR _faults "${_faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} include(s) outside the layers or the declared libraries")
endif()
message("Includes of ${TARVIK_TARGET_COUNT} targets follow the layers and the declared libraries")
