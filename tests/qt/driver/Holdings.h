#pragma once
// What the program under test holds, read inside it by the holdings probe.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace xdriver {

// Read inside the program by the holdings probe (tests/qt/probe, preloaded with LD_PRELOAD and
// answering on the socket ANCHORFORM_HOLDINGS_SOCKET names): its live heap blocks, the bytes
// in use on its heap, its widgets and its windows. The bytes are shown, not checked: Qt's own
// buffers grow in place over a storm (some 60-80 KiB over ten thousand sizes, with the number
// of blocks flat), which would hide a small leak or fake one.
struct ProgramHoldings {
    std::int64_t HeapBlocks = 0, HeapBytes = 0, Widgets = 0, Windows = 0;
};
ProgramHoldings HoldingsOf(const std::filesystem::path& socket);
// What grew from `before` to `after`, one line each; empty when nothing did. The live blocks
// may rise by up to `heapBlockSlack`: Qt keeps some of its own as it goes.
std::vector<std::string> Grown(const ProgramHoldings& before, const ProgramHoldings& after, std::int64_t heapBlockSlack);
std::ostream& operator<<(std::ostream& out, const ProgramHoldings& h);

}  // namespace xdriver
