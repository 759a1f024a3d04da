# A static library of one layer. Its sources may include only its own layer and the layers below:
# every header prefix in FORBIDDEN is refused at build time, before anything is compiled.
function(layered_library target)
  cmake_parse_arguments(LAYER "" "" "SOURCES;FORBIDDEN;LINK" ${ARGN})
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_link_libraries(${target} PUBLIC ${LAYER_LINK})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer-checked)
  set(checked ${LAYER_SOURCES})
  list(FILTER checked INCLUDE REGEX "\\.(cpp|hpp)$")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSTAMP=${stamp} "-DFORBIDDEN=${LAYER_FORBIDDEN}" "-DSOURCES=${checked}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_includes.cmake
    VERBATIM
    DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/check_layer_includes.cmake
    COMMENT "Checking the includes of ${target}")
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()
