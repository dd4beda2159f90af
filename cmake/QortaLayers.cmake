# The layers of the plug-in. Each layer is a folder under src/ and a library that links only the
# layers below it, so a call from a lower layer into a higher one fails to link. Since every layer
# includes from the same root (src/), a header of a higher layer could still be included without
# linking anything: qorta_layer_check refuses that while building, and the suite checks it again
# (layer_includes_<layer>).

# The folders under src/ that are layers, from the bottom up, and beside them the folders no layer
# may reach at all (the embedded host database plays the server).
set(QORTA_LAYER_FOLDERS platform shell framework lookup transfer plugin hostdb)
set(QORTA_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

# qorta_layer_check(<target> <layer> [SEES <layer>...])
# Before <target> is compiled, every #include under src/<layer> must name <layer> itself or one
# of the SEES layers; the build stops at the first file and line that names another.
function(qorta_layer_check target layer)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SEES")
  list(JOIN arg_SEES "," sees)
  list(JOIN QORTA_LAYER_FOLDERS "," folders)
  set(command ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DLAYER=${layer} -DSEES=${sees}
              -DLAYERS=${folders} -P ${QORTA_LAYER_CHECK_SCRIPT})
  get_target_property(sources ${target} SOURCES)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${layer}-includes.stamp)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${command}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${sources} ${QORTA_LAYER_CHECK_SCRIPT} ${CMAKE_CURRENT_LIST_FILE}
                     COMMENT "Checking the includes of the ${layer} layer"
                     VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
  set_property(GLOBAL APPEND PROPERTY QORTA_LAYER_CHECKS ${layer})
  set_property(GLOBAL PROPERTY QORTA_LAYER_CHECK_${layer} "${command}")
endfunction()

# qorta_layer(<layer> [SEES <layer>...] SOURCES <file>...)
# The static library qorta_<layer> of the files listed, linking the SEES layers (the ones below).
function(qorta_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SEES;SOURCES")
  add_library(qorta_${layer} STATIC ${arg_SOURCES})
  # A text is QStringLiteral, QLatin1String or QString::fromUtf8, never a bare const char*.
  target_compile_definitions(qorta_${layer} PRIVATE QT_NO_CAST_FROM_ASCII)
  foreach(below IN LISTS arg_SEES)
    target_link_libraries(qorta_${layer} PUBLIC qorta_${below})
  endforeach()
  qorta_layer_check(qorta_${layer} ${layer} SEES ${arg_SEES})
endfunction()

# The suite's copy of every build check: one test per layer, run on the sources as they are.
function(qorta_layer_tests)
  get_property(layers GLOBAL PROPERTY QORTA_LAYER_CHECKS)
  foreach(layer IN LISTS layers)
    get_property(command GLOBAL PROPERTY QORTA_LAYER_CHECK_${layer})
    add_test(NAME layer_includes_${layer} COMMAND ${command})
  endforeach()
endfunction()
