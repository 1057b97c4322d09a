#include <cstdlib>
#include <exception>

// libstdc++'s default terminate handler prints the type of the uncaught exception, demangled,
// to the standard error, which a windowed program does not have; and it brings the whole C++
// demangler (about 60 KB) into the program. This one ends the process as that one does once it
// has printed. Defined here, it is linked in place of the library's.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
