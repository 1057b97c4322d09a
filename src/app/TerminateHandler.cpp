#include <cstdlib>
#include <exception>

#include "app/ExitCode.h"

// libstdc++'s default terminate handler prints the type of the uncaught exception, demangled,
// to the standard error, which a windowed program does not have; and it brings the whole C++
// demangler (about 60 KB) into the program. This one ends the process at once, as that one
// does once it has printed, with the exit code of an error of the program itself: abort's
// own code, 3, would say that no run was asked for. Defined here, it is linked in place of
// the library's.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::_Exit(static_cast<int>(app::ExitCode::Internal)); }
}  // namespace __gnu_cxx
