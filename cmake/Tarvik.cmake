# Helpers shared by every folder of the build.

set(TARVIK_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# The one precompiled header of the tree is made by the lowest library, which
# has the common standard and Qt Core headers; every other target reuses it, so
# every target compiles with the same warnings and language flags.
set(TARVIK_PCH_OWNER tarvik_foundation)

# tarvik_target_setup(<target>)
# What every library, test and program of the tree shares: unity batches, the
# precompiled header and moc where a source needs it.
function(tarvik_target_setup target)
  set_property(GLOBAL APPEND PROPERTY TARVIK_CHECKED_TARGETS ${target})
  if(TARVIK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  if(TARVIK_PCH)
    if(target STREQUAL TARVIK_PCH_OWNER)
      target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
    else()
      target_precompile_headers(${target} REUSE_FROM ${TARVIK_PCH_OWNER})
    endif()
  endif()
  # moc runs only for a target with a source that declares meta-objects; the
  # sources are read again whenever CMake configures (a new file does that).
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_src IN LISTS _sources)
    if(NOT IS_ABSOLUTE "${_src}")
      set(_src "${_dir}/${_src}")
    endif()
    if(EXISTS "${_src}")
      file(STRINGS "${_src}" _meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(_meta)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        break()
      endif()
    endif()
  endforeach()
endfunction()

# tarvik_library(<target> [DEPS <libs...>] [SOURCES <extra...>])
# Builds one static library from every .cpp/.h directly in the current folder.
function(tarvik_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src AND NOT ARG_SOURCES)
    # A folder whose first sources have not landed yet still gives a library.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp "")
    set(_src ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
  endif()
  add_library(${target} STATIC ${_src} ${ARG_SOURCES})
  tarvik_layer(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${TARVIK_WARNINGS})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  tarvik_target_setup(${target})
endfunction()

# tarvik_test(<folder> [LIBS <libs...>] [LABELS <labels...>])
# One test executable per folder under tests/, from every .cpp in it.
function(tarvik_test folder)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  string(REPLACE "/" "_" _name "test_${folder}")
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${_name} ${_src})
  target_link_libraries(${_name} PRIVATE tarvik_test_support ${ARG_LIBS})
  # "if (c) EXPECT_EQ(...);" is how tests check on a condition: the assertion
  # macros end in an if/else of their own, which GCC takes for a dangling else
  # once the file is compiled inside a unity batch.
  target_compile_options(${_name} PRIVATE ${TARVIK_WARNINGS} -Wno-dangling-else)
  tarvik_target_setup(${_name})
  add_test(NAME ${_name} COMMAND ${_name} --gtest_brief=1)
  set_tests_properties(${_name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    set_tests_properties(${_name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# Run-time folders of the application folder, copied beside the executable.
function(tarvik_copy_runtime_folders)
  foreach(dir definitions "sample models" packages dbmstemplates importmodel localrepositoryschema)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}")
      file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*")
      set(_outs)
      foreach(f IN LISTS _files)
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
        set(out "${TARVIK_APP_DIR}/${rel}")
        add_custom_command(OUTPUT "${out}" COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${out}"
          DEPENDS "${f}" VERBATIM)
        list(APPEND _outs "${out}")
      endforeach()
      string(MAKE_C_IDENTIFIER "${dir}" _id)
      add_custom_target(runtime_${_id} ALL DEPENDS ${_outs})
    endif()
  endforeach()
endfunction()

# tarvik_layer(<library>)
# Records a library of the tree; libraries are made in layer order, lowest first.
function(tarvik_layer target)
  set_property(GLOBAL APPEND PROPERTY TARVIK_LAYER_TARGETS ${target})
endfunction()

# The tree libraries a target links, directly or through another tree library.
function(_tarvik_linked target out)
  set(_seen)
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    get_target_property(_libs ${_t} LINK_LIBRARIES)
    foreach(_lib IN LISTS _libs)
      if(_lib MATCHES "^tarvik_" AND TARGET ${_lib} AND NOT _lib IN_LIST _seen)
        list(APPEND _seen ${_lib})
        list(APPEND _todo ${_lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# tarvik_include_check()
# After every target is made: writes what each target may include and adds
# the test "include_layers" (cmake/CheckIncludes.cmake), which fails on an
# include of a library above the including one in the layers, or of a library
# the target does not link.
function(tarvik_include_check)
  get_property(_layers GLOBAL PROPERTY TARVIK_LAYER_TARGETS)
  get_property(_targets GLOBAL PROPERTY TARVIK_CHECKED_TARGETS)
  set(_map "# Written by CMake (tarvik_include_check): what each target may include.\n")
  set(_folders)
  foreach(_lib IN LISTS _layers)
    get_target_property(_dir ${_lib} SOURCE_DIR)
    file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${_dir})
    set(_folder_${_lib} ${_folder})
    list(APPEND _folders ${_folder})
  endforeach()
  string(APPEND _map "set(TARVIK_LAYER_FOLDERS \"${_folders}\")\n")
  set(_i 0)
  foreach(_t IN LISTS _targets)
    get_target_property(_dir ${_t} SOURCE_DIR)
    get_target_property(_sources ${_t} SOURCES)
    set(_files)
    foreach(_src IN LISTS _sources)
      if(NOT IS_ABSOLUTE "${_src}")
        set(_src "${_dir}/${_src}")
      endif()
      if(_src MATCHES "^${CMAKE_SOURCE_DIR}/")
        list(APPEND _files ${_src})
      endif()
    endforeach()
    _tarvik_linked(${_t} _linked)
    set(_allowed)
    foreach(_lib IN LISTS _linked)
      if(DEFINED _folder_${_lib})
        list(APPEND _allowed ${_folder_${_lib}})
      endif()
    endforeach()
    # A library's own folder, and for an executable the folder it was made in.
    if(DEFINED _folder_${_t})
      set(_own ${_folder_${_t}})
    else()
      file(RELATIVE_PATH _own ${CMAKE_SOURCE_DIR} ${_dir})
      string(REGEX REPLACE "^tests/" "" _own "${_own}")
    endif()
    get_target_property(_type ${_t} TYPE)
    string(APPEND _map "set(T${_i}_NAME ${_t})\nset(T${_i}_OWN \"${_own}\")\n"
      "set(T${_i}_LAYERED ${_type})\nset(T${_i}_ALLOWED \"${_allowed}\")\nset(T${_i}_FILES \"${_files}\")\n")
    math(EXPR _i "${_i} + 1")
  endforeach()
  string(APPEND _map "set(TARVIK_TARGET_COUNT ${_i})\n")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/include-map.cmake CONTENT "${_map}")
  add_test(NAME include_layers COMMAND ${CMAKE_COMMAND} -DMAP=${CMAKE_BINARY_DIR}/include-map.cmake
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
endfunction()
