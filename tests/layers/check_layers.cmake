# Checks that no layer includes a layer above it, and that the layers below the window hold no Qt.
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# Lists every include that runs against the layers and fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P check_layers.cmake")
endif()

# What each layer may include: folders ("core") or single files ("indesign/automation.h").
set(layers util core indesign host commands dialogs ui app tools)
# The automation interface's own library: the interface, the call counts, the COM backend.
set(indesign_api indesign/automation.h indesign/call_counts.h indesign/com_automation.h)
set(may_util util)
set(may_core core util)
set(may_indesign indesign core util)
set(may_host host ${indesign_api} util)
set(may_commands commands indesign core util)
set(may_dialogs dialogs util)
set(may_ui ui dialogs commands indesign core util)
set(may_app app ui dialogs commands indesign host core util)
set(may_tools tools util)
# The automation interface is a library of its own, below the rest of indesign/.
foreach(file automation.h automation.cpp call_counts.h call_counts.cpp com_automation.h com_automation.cpp)
  set(may_indesign/${file} ${indesign_api} util)
endforeach()
# Layers that build without Qt.
set(without_qt util core indesign host commands tools)

# Folders that are the project's own, so `#include <core/x.h>` counts as well as quotes.
set(project_folders ${layers} tests bench fuzz)

# The layer (or single-file rule) that governs a file given relative to the tree.
function(rule_of relative out)
  if(DEFINED may_${relative})
    set(${out} ${relative} PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" top "${relative}")
  set(${out} ${top} PARENT_SCOPE)
endfunction()

# Whether the project file `target` (relative) is one the rule lets its files include.
function(allowed rule target out)
  foreach(entry ${may_${rule}})
    if(target STREQUAL entry OR target MATCHES "^${entry}/")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

set(violations "")
foreach(layer ${layers})
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.hpp ${SOURCE_DIR}/${layer}/*.cpp
       ${SOURCE_DIR}/${layer}/*.c ${SOURCE_DIR}/${layer}/*.in)
  list(SORT files)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    rule_of(${relative} rule)
    get_filename_component(folder ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      # Qt's headers are <QWidget>, <QtCore/...>: capital Q.
      if(quote STREQUAL "<" AND name MATCHES "^Q" AND layer IN_LIST without_qt)
        list(APPEND violations "${relative}: includes <${name}>, but ${layer} builds without Qt")
        continue()
      endif()
      # A quoted name is looked up beside the file first, then from the tree's root.
      set(target "")
      if(quote STREQUAL "\"" AND EXISTS ${folder}/${name} AND NOT IS_DIRECTORY ${folder}/${name})
        get_filename_component(full ${folder}/${name} ABSOLUTE)
        file(RELATIVE_PATH target ${SOURCE_DIR} ${full})
      else()
        string(REGEX REPLACE "/.*" "" top "${name}")
        if(top IN_LIST project_folders)
          get_filename_component(full ${SOURCE_DIR}/${name} ABSOLUTE)
          file(RELATIVE_PATH target ${SOURCE_DIR} ${full})
        endif()
      endif()
      if(target STREQUAL "" OR target MATCHES "^\\.\\./")
        continue()
      endif()
      allowed(${rule} ${target} ok)
      if(NOT ok)
        string(REPLACE ";" ", " may "${may_${rule}}")
        list(APPEND violations "${relative}: includes \"${target}\", but ${rule} may include only ${may}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n  " listed "${violations}")
  message(FATAL_ERROR "${count} include(s) run against the layers:\n  ${listed}\n"
                      "(the layers and what each may use: docs/architecture.md)")
endif()
message(STATUS "Every include keeps to the layers.")
