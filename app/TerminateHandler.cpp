// The handler std::terminate calls, for the Windows program built with MinGW-w64. libstdc++'s
// prints the exception's demangled type to standard error, linking its demangler (some 45 KiB);
// a GUI program has no standard error and its error box reports what it can recover from.
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
