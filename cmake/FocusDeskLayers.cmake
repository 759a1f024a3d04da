# Layered libraries. Headers are included from the project root ("learnkit/records/x.hpp"), so include
# directories cannot hide an upper layer; instead every build checks the #include lines of each layer
# before compiling it and fails on an include of a layer it may not use.
set(FOCUSDESK_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)

# focusdesk_layer_check(<target> ROOT <component folder> LAYER <folder name>
#                       [ALLOWED <folder names below>...] [SOURCES <files>...])
# <target> compiles only after the check passed. SOURCES defaults to every .cpp/.hpp under ROOT/LAYER.
# Example for an application layer: focusdesk_layer_check(learnapp_screens
#   ROOT ${PROJECT_SOURCE_DIR}/learnapp LAYER screens ALLOWED controller platform)
function(focusdesk_layer_check target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "ROOT;LAYER" "ALLOWED;SOURCES")
  if(NOT ARG_ROOT OR NOT ARG_LAYER)
    message(FATAL_ERROR "focusdesk_layer_check(${target}): ROOT and LAYER are required")
  endif()
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_ROOT}/${ARG_LAYER}/*.cpp ${ARG_ROOT}/${ARG_LAYER}/*.hpp)
  endif()
  list(FILTER sources INCLUDE REGEX "\\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/layer_checks)
  list(JOIN sources "\n" listed)
  file(CONFIGURE OUTPUT ${dir}/${target}.files CONTENT "${listed}\n")
  list(JOIN ARG_ALLOWED "," allowed)
  add_custom_command(OUTPUT ${dir}/${target}.ok
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} -DLAYER=${ARG_LAYER} -DALLOWED=${allowed}
            -DFILES_FROM=${dir}/${target}.files -P ${FOCUSDESK_LAYER_CHECK_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E touch ${dir}/${target}.ok
    DEPENDS ${sources} ${dir}/${target}.files ${FOCUSDESK_LAYER_CHECK_SCRIPT}
    COMMENT "Checking the includes of layer ${ARG_LAYER}"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${dir}/${target}.ok)
  add_dependencies(${target} ${target}_layer_check)
endfunction()

# focusdesk_layered_library(<target> ROOT <component folder> LAYER <folder name> [BELOW <layer targets>...]
#                           [ALLOWED <extra folder names>...])
# A static library of every source under ROOT/LAYER (new files join it on the next build), linking only
# the layer targets below it, and checked so that it includes nothing but itself, those layers and ALLOWED.
function(focusdesk_layered_library target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "ROOT;LAYER" "BELOW;ALLOWED")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_ROOT}/${ARG_LAYER}/*.cpp ${ARG_ROOT}/${ARG_LAYER}/*.hpp)
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX) # a layer may hold headers only
  target_link_libraries(${target} PUBLIC ${ARG_BELOW})
  set(allowed ${ARG_ALLOWED})
  foreach(below IN LISTS ARG_BELOW)
    get_target_property(layer ${below} FOCUSDESK_LAYERS)
    list(APPEND allowed ${layer})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  # A layer may use everything the layers below it may use, and those layers themselves.
  set_target_properties(${target} PROPERTIES FOCUSDESK_LAYERS "${ARG_LAYER};${allowed}")
  focusdesk_layer_check(${target} ROOT ${ARG_ROOT} LAYER ${ARG_LAYER} ALLOWED ${allowed} SOURCES ${sources})
endfunction()
