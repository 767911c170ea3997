// What the setup executable does when the C++ runtime has to terminate (an
// exception that nothing catches, a noexcept function that throws): it ends
// at once, as std::abort does.
//
// GCC's default handler writes the exception's demangled type to stderr,
// which a GUI-subsystem process does not have, and it brings the C++
// demangler along, about 45 KB of the executable. Defining the handler here
// keeps the library's version out of the link; the tests, which link the
// library without this file, keep the verbose one.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
