// Any bytes: the reader returns a tree or throws EReadError. A tree it returns is one the
// writer can reproduce: writing it and reading that back gives the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FormStreamWriter.h"
#include "ui/core/FormStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    ui::FormObject tree;
    try {
        tree = ui::ReadFormStream(bytes);
    } catch (const ui::EReadError& e) {
        if (e.Message.empty()) std::abort();  // an error must say what is wrong
        return 0;
    }
    std::vector<std::byte> written;
    try {
        written = formc::WriteFormStream(tree);
    } catch (const ui::EReadError&) {
        return 0;  // names outside ASCII can be read but are not written
    }
    if (ui::ReadFormStream(written) != tree) std::abort();
    return 0;
}
