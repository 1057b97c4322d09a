# Builds the two-thread code and its tests with ThreadSanitizer and runs them: a data race
# fails the test. Called by ctest with SOURCE_DIR, BINARY_DIR and CXX_COMPILER.
function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

if(NOT EXISTS ${BINARY_DIR}/CMakeCache.txt)
  step(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo
       -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DZORVEK_SANITIZE=OFF -DZORVEK_TSAN=ON)
endif()
step(${CMAKE_COMMAND} --build ${BINARY_DIR} --target zorvek_tsan_tests -j2)
set(ENV{TSAN_OPTIONS} "halt_on_error=1 second_deadlock_stack=1")
step(${BINARY_DIR}/zorvek_tsan_tests)
