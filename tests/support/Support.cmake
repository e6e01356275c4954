# Included by the top-level file ahead of the libraries: Ninja starts the
# steps that are ready in the order they are declared, and every test program
# waits for this target's precompiled header, so declared first it is built
# while the libraries compile rather than after them, alone on one core.
# Shared fixture: fresh global and year databases per test case.
file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp ${CMAKE_SOURCE_DIR}/tests/support/*.h)
add_library(tuitionix_testsupport STATIC ${SUPPORT_SOURCES})
target_include_directories(tuitionix_testsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(tuitionix_testsupport PUBLIC tuitionix_core Qt6::Test)
# Test objects and their precompiled header were once cached with Qt's
# test-folder paths in them (ignored by the cache's key): this definition
# keeps those entries from being served again.
target_compile_definitions(tuitionix_testsupport PUBLIC TUITIONIX_TESTS_WITHOUT_FOLDER_PATHS)
# The test programs reuse this target's precompiled header, so they and it are
# compiled with the same options.
target_compile_options(tuitionix_testsupport PUBLIC ${TUITIONIX_TEST_COMPILE_OPTIONS})
if(TUITIONIX_PRECOMPILED_HEADERS)
  # Named through the include path, not by absolute path, so the header's
  # wrapper is the same in every checkout and the compiler cache serves a
  # clone in another folder.
  target_precompile_headers(tuitionix_testsupport PRIVATE <pch_gui.h> <QtTest>)
  set_source_files_properties(${CMAKE_BINARY_DIR}/tuitionix_testsupport_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endif()
