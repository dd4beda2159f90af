# Precompiled Qt headers. On these small machines most of a build is spent parsing the same Qt
# headers again for every source file; each group of targets with the same compile flags shares
# one precompiled header. QORTA_PRECOMPILE=OFF builds without them.
option(QORTA_PRECOMPILE "Precompile the common Qt headers" ON)
if(QORTA_PRECOMPILE)
  # A precompiled header the compiler refuses would silently cost the whole gain: say so.
  add_compile_options(-Winvalid-pch)
endif()

# A library's own precompiled header.
function(qorta_precompile target header)
  if(QORTA_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${header})
  endif()
endfunction()

# The tests are one executable each: they share one precompiled header, built by an executable of
# their own kind (same flags, same Qt modules) so that the compiler accepts it for every test.
function(qorta_precompile_test_host)
  if(QORTA_PRECOMPILE)
    add_executable(qorta_test_pch ${PROJECT_SOURCE_DIR}/cmake/PrecompiledMain.cpp)
    target_link_libraries(qorta_test_pch PRIVATE qorta_testsupport_db Qt6::Widgets Qt6::PrintSupport)
    target_precompile_headers(qorta_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/PrecompiledTest.h)
  endif()
endfunction()

function(qorta_precompile_test target)
  target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::PrintSupport)
  if(QORTA_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM qorta_test_pch)
  endif()
endfunction()
