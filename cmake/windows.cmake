# Windows configuration: the product and the tests that need the real Win32 API (under Wine).
# comctl32 and imm32 are loaded by the window when it opens (src/platform/WindowLibraries_win.*),
# not linked: linked, they bring up the window system before a command-line run begins.
set(ZORVEK_WIN_LIBS user32 gdi32 kernel32 shell32 advapi32)
# libgcc and libstdc++ go into the executables: nothing has to sit beside them.
# No link time in the header, so that the same sources give the same bytes.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--large-address-aware -Wl,--no-insert-timestamp)

target_link_libraries(zorvek_platform PUBLIC ${ZORVEK_WIN_LIBS})

add_executable(Zorvek WIN32 src/app/WinMain.cpp src/app/TerminateHandler.cpp src/app/Zorvek.rc)
target_link_libraries(Zorvek PRIVATE zorvek_app)
target_link_options(Zorvek PRIVATE -municode)
target_compile_options(Zorvek PRIVATE ${ZORVEK_WARNINGS})

# The product is one file that users download, so its release build is made small: code is
# optimised for size, each function and datum gets a section of its own so that the linker
# drops those nothing uses, and the symbol tables and debug sections of the static libraries
# are stripped. The loops over the lines of ANSI text with CR LF or LF alone and of UTF-16
# text with CR LF, which nearly every byte of nearly every file goes through, keep the release
# optimisation: at -O2 the CR LF loop took about a tenth more time under Wine, at -Os the LF
# loop a third more and the UTF-16 loop a quarter more (bench/run shows their speed). The
# rest of the conversion (CR alone, UTF-16 with LF or CR, numbers that are not whole, the
# start and end of a piece) is made small: at the release optimisation its copies of the line
# loop made the program a fifth larger. The Win32 threads flavour of the compiler
# (cmake/mingw-i686.cmake) keeps the pthread library out. So built, the program is about
# 348,000 bytes, within its budget of 350,000 (bench/README.md, "The small release build",
# has the steps).
# No exe packer: virus scanners flag packed programs.
foreach(target zorvek_base zorvek_settings zorvek_conversion zorvek_platform zorvek_files zorvek_ui zorvek_app Zorvek)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:-Os;-ffunction-sections;-fdata-sections>")
endforeach()
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/conversion/ByteLineLoop.cpp
  ${CMAKE_SOURCE_DIR}/src/conversion/Utf16LineLoop.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<CONFIG:Release>:-O3>")
target_link_options(Zorvek PRIVATE "$<$<CONFIG:Release>:-s;-Wl,--gc-sections>")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
set_target_properties(Zorvek PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The version lives in project(VERSION); the version resource and the manifest take it from
# generated files.
set(ZORVEK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(src/app/Version.h.in ${ZORVEK_GENERATED_DIR}/Version.h @ONLY)
configure_file(src/app/Zorvek.exe.manifest.in ${ZORVEK_GENERATED_DIR}/Zorvek.exe.manifest @ONLY)
target_include_directories(Zorvek PRIVATE ${ZORVEK_GENERATED_DIR})
# windres reports no dependencies: name what the resources include, so a new icon is built in.
set_source_files_properties(src/app/Zorvek.rc PROPERTIES
  OBJECT_DEPENDS "${ZORVEK_GENERATED_DIR}/Version.h;${ZORVEK_GENERATED_DIR}/Zorvek.exe.manifest;${CMAKE_SOURCE_DIR}/src/app/Zorvek.ico")

add_subdirectory(tests/support)
add_subdirectory(tests/windows)
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e/CMakeLists.txt)
  add_subdirectory(tests/e2e)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
