# Compiles sources in groups: a generated file includes a few sources of one
# folder, so the precompiled header is loaded and the headers' inline code is
# compiled once per group instead of once per source.
#
# Each folder has a fixed number of groups (cmake/unity-groups.txt) and a
# source's group is a hash of its file name: adding or removing a source
# recompiles the one group it joins or leaves, never the folder's other groups.
#
# CMake's own unity build names the sources by absolute path; these files name
# them relative to a folder on the include path, so they are the same in every
# checkout and the compiler cache serves a clone in another folder.
#
# Sources are compiled together, so two of them in one folder must not define
# the same name at file scope (anonymous namespaces included), nor leave a
# `using namespace` or a macro behind: scripts/check-groups, run by
# scripts/test, refuses them whatever the groups are.
#
#   tuitionix_unity_sources(<out-var> <base-dir> <tag> <budget-bytes> <sources>...)
# sets <out-var> to the generated files (or to the sources themselves when
# TUITIONIX_UNITY_BUILD is off). The budget only sizes the groups of a folder
# missing from cmake/unity-groups.txt.
option(TUITIONIX_UNITY_BUILD "Compile sources in groups (faster cold builds)" ON)
set(TUITIONIX_UNITY_COUNTS ${CMAKE_CURRENT_LIST_DIR}/unity-groups.txt)

# The group (0 to count - 1) of a source named `name`; scripts/check-groups
# computes the same.
function(tuitionix_unity_group out name count)
  string(MD5 hash "${name}")
  string(SUBSTRING "${hash}" 0 8 head)
  math(EXPR group "0x${head} % ${count}")
  set(${out} ${group} PARENT_SCOPE)
endfunction()

function(tuitionix_unity_sources out base tag budget)
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT TUITIONIX_UNITY_BUILD)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TUITIONIX_UNITY_COUNTS})
  file(STRINGS ${TUITIONIX_UNITY_COUNTS} lines)
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*([^ \t#]+)[ \t]+([0-9]+)")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
      set(count_${key} ${CMAKE_MATCH_2})
    endif()
  endforeach()

  list(SORT sources)
  set(folders)
  foreach(src ${sources})
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED sources_${key})
      list(APPEND folders ${folder})
    endif()
    list(APPEND sources_${key} ${src})
  endforeach()

  set(result)
  foreach(folder ${folders})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    set(count ${count_${key}})
    if(NOT count OR count LESS 1)
      # Until the folder has its line, as many groups as the budget asks.
      set(size 0)
      foreach(src ${sources_${key}})
        file(SIZE ${src} bytes)
        math(EXPR size "${size} + ${bytes}")
      endforeach()
      math(EXPR count "(${size} + ${budget} - 1) / ${budget}")
      if(count LESS 1)
        set(count 1)
      endif()
      message(STATUS "${folder}: no group count in cmake/unity-groups.txt, ${count} for now")
    endif()
    math(EXPR last "${count} - 1")
    foreach(g RANGE ${last})
      set(content_${g} "")
    endforeach()
    foreach(src ${sources_${key}})
      get_filename_component(name ${src} NAME)
      tuitionix_unity_group(g ${name} ${count})
      file(RELATIVE_PATH rel ${base} ${src})
      string(APPEND content_${g} "#include \"${rel}\"\n")
    endforeach()
    file(RELATIVE_PATH group ${base} ${CMAKE_SOURCE_DIR}/${folder})
    string(REPLACE "/" "_" group "${group}")
    foreach(g RANGE ${last})
      if(NOT content_${g} STREQUAL "")
        set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${tag}_${group}_${g}.cpp)
        # Written only when it changes, so a new configure recompiles nothing.
        file(CONFIGURE OUTPUT ${file} CONTENT "${content_${g}}")
        list(APPEND result ${file})
      endif()
    endforeach()
    # Group files this folder no longer has (a lowered count, an empty group)
    # would only mislead someone reading the build folder.
    file(GLOB old ${CMAKE_CURRENT_BINARY_DIR}/unity/${tag}_${group}_*.cpp)
    foreach(file ${old})
      get_filename_component(name ${file} NAME)
      if(name MATCHES "^${tag}_${group}_[0-9]+\\.cpp$" AND NOT file IN_LIST result)
        file(REMOVE ${file})
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
