# The layer check over a small tree of known faults: it must fail and name each of them, and
# only them (violations/ also holds includes that keep to the layers).
#   cmake -DCHECK=<check_layers.cmake> -DTREE=<violations> -P check_layers_catches.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${output}")
endif()
set(expected
  "util/text.h: includes \"core/word.h\""
  "core/view.cpp: includes \"ui/window.h\""
  "indesign/automation.h: includes \"indesign/scan.h\""
  "host/host.cpp: includes \"indesign/scan.h\""
  "commands/list.cpp: includes <QString>, but commands builds without Qt"
  "dialogs/box.cpp: includes \"commands/list.h\"")
foreach(fault ${expected})
  string(FIND "${output}" "${fault}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check missed: ${fault}\n${output}")
  endif()
endforeach()
list(LENGTH expected count)
if(NOT output MATCHES "\n *${count} include\\(s\\) run against the layers")
  message(FATAL_ERROR "the check should list exactly ${count} faults:\n${output}")
endif()
