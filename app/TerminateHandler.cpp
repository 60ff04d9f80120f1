// The handler std::terminate calls, for the Windows program built with MinGW-w64.
//
// libstdc++'s default handler prints the type of the exception that was in flight, demangled,
// to standard error, and so links its whole symbol demangler (some 45 KiB) into a statically
// linked program. This program has no standard error to print to (it is a GUI program), and
// its own error box reports every exception it can recover from; when the runtime does call
// terminate, the only thing left to do is to end. Defining the handler here keeps the
// library's out of the link.
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
