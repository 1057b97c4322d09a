# Native configuration: unit tests of the portable code, benchmarks, fuzzers.
file(GLOB_RECURSE ZORVEK_NATIVE_TESTS CONFIGURE_DEPENDS tests/native/*.cpp)
add_executable(zorvek_native_tests ${ZORVEK_NATIVE_TESTS})
target_link_libraries(zorvek_native_tests PRIVATE zorvek_portable GTest::gtest_main GTest::gmock)
target_include_directories(zorvek_native_tests PRIVATE tests)
gtest_discover_tests(zorvek_native_tests TEST_PREFIX "native." DISCOVERY_MODE PRE_TEST)

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
if(ZORVEK_FUZZ AND EXISTS ${CMAKE_SOURCE_DIR}/fuzz/CMakeLists.txt)
  add_subdirectory(fuzz)
endif()
