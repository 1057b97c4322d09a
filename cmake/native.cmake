# Native configuration: unit tests of the portable code, benchmarks, fuzzers.
if(ZORVEK_TSAN)
  # Only the code that runs on two threads, built with ThreadSanitizer by the test below.
  add_executable(zorvek_tsan_tests tests/native/conversion/ConversionPipeline_test.cpp
                                   tests/native/base/BackgroundTask_test.cpp)
  target_link_libraries(zorvek_tsan_tests PRIVATE zorvek_conversion GTest::gtest_main)
  target_compile_options(zorvek_tsan_tests PRIVATE ${ZORVEK_WARNINGS})
  return()
endif()

file(GLOB_RECURSE ZORVEK_NATIVE_TESTS CONFIGURE_DEPENDS tests/native/*.cpp)
add_executable(zorvek_native_tests ${ZORVEK_NATIVE_TESTS})
target_link_libraries(zorvek_native_tests PRIVATE zorvek_app GTest::gtest_main GTest::gmock)
target_include_directories(zorvek_native_tests PRIVATE tests)
target_compile_options(zorvek_native_tests PRIVATE ${ZORVEK_WARNINGS})
gtest_discover_tests(zorvek_native_tests TEST_PREFIX "native." DISCOVERY_MODE PRE_TEST)

# ThreadSanitizer cannot share a build with AddressSanitizer: the pipeline and the background
# task are built again on their own, in a folder of this build, when the test runs.
add_test(NAME native.tsan.pipeline
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}/tsan
                 -DCXX_COMPILER=${CMAKE_CXX_COMPILER} -P ${CMAKE_SOURCE_DIR}/cmake/tsan-run.cmake)
set_tests_properties(native.tsan.pipeline PROPERTIES TIMEOUT 900)

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
if(ZORVEK_FUZZ AND EXISTS ${CMAKE_SOURCE_DIR}/fuzz/CMakeLists.txt)
  add_subdirectory(fuzz)
endif()
