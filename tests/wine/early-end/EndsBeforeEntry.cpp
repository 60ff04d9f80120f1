// A program that ends before its entry point: a TLS callback, which the loader runs before
// the entry point, ends the process. The driver must name that at once, with the exit code.
#include <windows.h>

namespace {

void NTAPI EndBeforeEntry(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH) TerminateProcess(GetCurrentProcess(), 42);
}

}  // namespace

// The C runtime's TLS directory takes every callback between .CRT$XLA and .CRT$XLZ.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK endBeforeEntry = EndBeforeEntry;

int main() { return 0; }
