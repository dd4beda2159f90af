# Refuses an include that reaches a layer above the one it is written in.
#
#   cmake -DROOT=<src> -DLAYER=<name> -DSEES=<a,b,...> -DLAYERS=<a,b,...> -P CheckLayerIncludes.cmake
#
# Every source and header under ROOT/LAYER is read; an #include whose path starts with one of
# LAYERS (the layer folders, and any other folder the library must not reach, such as hostdb) is
# allowed only when that folder is LAYER itself or one of SEES (the layers below it; may be
# empty). A path that climbs with ".." is refused too, since it could reach any folder. Each
# refusal is reported as "file:line: error: ..." and the script fails when there is one; it
# prints nothing when all is well.
cmake_minimum_required(VERSION 3.25)

foreach(argument ROOT LAYER LAYERS)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "CheckLayerIncludes: ${argument} is not set")
  endif()
endforeach()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
string(REPLACE "," ";" below "${SEES}")
set(sees ${below} ${LAYER})
string(REPLACE "," ";" layers "${LAYERS}")
list(JOIN layers "|" layerAlternatives)

file(GLOB_RECURSE files LIST_DIRECTORIES false
     "${ROOT}/${LAYER}/*.h" "${ROOT}/${LAYER}/*.hpp" "${ROOT}/${LAYER}/*.cpp" "${ROOT}/${LAYER}/*.inl")
list(SORT files)

set(refusals 0)
foreach(file IN LISTS files)
  file(READ "${file}" text)
  # Most files include nothing suspect: read them line by line only when one might.
  if(NOT text MATCHES "#[ \t]*include[ \t]*[\"<]((${layerAlternatives})/|[^\">\n]*\\.\\.)")
    continue()
  endif()
  # One list element per line: the characters CMake's lists treat specially become harmless ones.
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  file(RELATIVE_PATH shown "${ROOT}" "${file}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    if(included MATCHES "(^|/)\\.\\.(/|$)")
      message("${shown}:${number}: error: ${LAYER} includes \"${included}\": include by the path from the "
              "source root, not by climbing out of the folder")
      math(EXPR refusals "${refusals} + 1")
    elseif(included MATCHES "^([^/]+)/")
      set(folder "${CMAKE_MATCH_1}")
      if(folder IN_LIST layers AND NOT folder IN_LIST sees)
        if(below)
          list(JOIN below ", " allowed)
        else()
          set(allowed "no other layer")
        endif()
        message("${shown}:${number}: error: ${LAYER} includes \"${included}\", but ${LAYER} sees only "
                "itself and ${allowed}")
        math(EXPR refusals "${refusals} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(refusals GREATER 0)
  message(FATAL_ERROR "${refusals} include(s) in ${ROOT}/${LAYER} reach a layer it must not see")
endif()
