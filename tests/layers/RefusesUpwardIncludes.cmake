# The include check run on tree/, a small source tree whose shell layer reaches upwards: it must
# fail naming each offending file and line, and only those; the tree's transfer layer, which
# includes only layers below it, must pass.
#
#   cmake -DSCRIPT=<CheckLayerIncludes.cmake> -DFIXTURE=<tree> -P RefusesUpwardIncludes.cmake
cmake_minimum_required(VERSION 3.25)

set(layers platform,shell,framework,lookup,transfer,plugin,hostdb)

function(check layer sees)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DLAYER=${layer} -DSEES=${sees} -DLAYERS=${layers}
                          -P ${SCRIPT}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(status ${status} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

check(shell platform)
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "the check let the shell layer include transfer, lookup, framework and hostdb")
endif()
set(expected
    "shell/dialogs/U_Aviso.h:3: error: shell includes \"../../lookup/C_PesquisaGlobal.h\""
    "shell/dialogs/U_Aviso.h:4: error: shell includes \"hostdb/Driver.h\", but shell sees only itself and platform"
    "shell/dialogs/U_Aviso.h:8: error: shell includes \"transfer/U_Transferencia_Material_Almoxarifado.h\", but shell sees only itself and platform"
    "shell/dialogs/U_Aviso.h:10: error: shell includes \"framework/C_EntryGrid2.h\", but shell sees only itself and platform"
    "4 include(s) in ")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "the refusal does not say: ${line}")
  endif()
endforeach()
string(REGEX MATCHALL "error: " refusals "${output}")
list(LENGTH refusals count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "expected the 4 refusals above and no other, got ${count}")
endif()

check(transfer platform,shell,framework,lookup)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the check refused the transfer layer's includes of the layers below it:\n${output}")
endif()
