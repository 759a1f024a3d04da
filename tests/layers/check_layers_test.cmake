# Runs the layer check over a two-layer fixture: downward includes pass, every form of upward include fails.
cmake_minimum_required(VERSION 3.25)
set(kit ${CMAKE_CURRENT_LIST_DIR}/kit)
set(work ${WORK_DIR})
file(MAKE_DIRECTORY ${work})

function(expect name layer allowed content outcome)
  set(file ${kit}/${layer}/probe_${name}.cpp)
  file(WRITE ${file} "${content}\n")
  file(WRITE ${work}/${name}.files "${file}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${kit} -DLAYER=${layer} -DALLOWED=${allowed}
                  -DFILES_FROM=${work}/${name}.files -P ${SCRIPT}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  file(REMOVE ${file})
  if(outcome STREQUAL "pass" AND NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: expected to pass, failed:\n${error}")
  elseif(outcome STREQUAL "fail" AND result EQUAL 0)
    message(FATAL_ERROR "${name}: an upward include was accepted")
  endif()
endfunction()

expect(downward high low "#include \"kit/low/low.hpp\"" pass)
expect(same_layer low "" "#include \"kit/low/low.hpp\"" pass)
expect(outside low "" "#include <vector>\n#include \"other/x.hpp\"" pass)
expect(upward low "" "#include \"kit/high/high.hpp\"" fail)
expect(upward_angle low "" "#include <kit/high/high.hpp>" fail)
expect(upward_relative low "" "#include \"../high/high.hpp\"" fail)
expect(upward_spaced low "" "  #  include \"kit/high/high.hpp\"" fail)
expect(unknown_layer high low "#include \"kit/elsewhere/x.hpp\"" fail)
