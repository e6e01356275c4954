# Compiles sources in groups: a generated file includes a few sources of one
# folder, so the precompiled header is loaded and the headers' inline code is
# compiled once per group instead of once per source. A group stops growing at
# a size budget, so an edit recompiles a few seconds' worth of code, not a
# whole folder.
#
# CMake's own unity build names the sources by absolute path; these files name
# them relative to a folder on the include path, so they are the same in every
# checkout and the compiler cache serves a clone in another folder.
#
# Sources are compiled together, so two of them in one folder must not define
# the same name at file scope (anonymous namespaces included).
#
#   tuitionix_unity_sources(<out-var> <base-dir> <tag> <budget-bytes> <sources>...)
# sets <out-var> to the generated files (or to the sources themselves when
# TUITIONIX_UNITY_BUILD is off).
option(TUITIONIX_UNITY_BUILD "Compile sources in groups (faster cold builds)" ON)

function(tuitionix_unity_sources out base tag budget)
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT TUITIONIX_UNITY_BUILD)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  list(SORT sources)
  set(result)
  set(dir "")
  set(content "")
  set(size 0)
  set(index 0)
  set(group "")
  # A group takes sources of one folder while under the budget.
  macro(_tuitionix_unity_flush)
    if(NOT content STREQUAL "")
      set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${tag}_${group}_${index}.cpp)
      # Written only when it changes, so a new configure recompiles nothing.
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
      list(APPEND result ${file})
      math(EXPR index "${index} + 1")
      set(content "")
      set(size 0)
    endif()
  endmacro()
  foreach(src ${sources})
    get_filename_component(src_dir ${src} DIRECTORY)
    file(SIZE ${src} bytes)
    math(EXPR after "${size} + ${bytes}")
    if(NOT src_dir STREQUAL dir)
      _tuitionix_unity_flush()
      set(dir ${src_dir})
      # Numbered within the folder: a source added to one folder leaves the
      # other folders' groups (and their compiled objects) as they were.
      file(RELATIVE_PATH group ${base} ${src_dir})
      string(REPLACE "/" "_" group "${group}")
      set(index 0)
    elseif(size GREATER 0 AND after GREATER budget)
      _tuitionix_unity_flush()
    endif()
    file(RELATIVE_PATH rel ${base} ${src})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR size "${size} + ${bytes}")
  endforeach()
  _tuitionix_unity_flush()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
