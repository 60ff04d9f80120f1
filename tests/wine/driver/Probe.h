#pragma once
// The probe DLL the driver loads into the program under test (tests/wine/probe), and its
// questions asked: what Wine does not pass between processes, what only means something in
// the process that owns it, what the program holds, and a monitor Wine cannot show.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Process.h"
#include "probe/Protocol.h"

namespace driver {

using protocol::SimulatedSystem;

// Starts `exe` as Process::Launch does, with the probe loaded and serving before the program's
// entry point; `beforeItRuns` runs after that, the program still held. The probe is asked only
// in a program started so.
Process LaunchWithProbe(const std::wstring& exe, std::optional<WORD> showCommand = std::nullopt,
                        const std::function<void(const Process&)>& beforeItRuns = {});

// One question's bytes on the probe's pipe, for Ask: fills `answered` (an Answered<Q>) or throws.
void Exchange(const Process& program, const void* asked, std::size_t askedSize, void* answered, std::size_t answeredSize);

// Asks the probe in `program` the question Q, given its fields (Protocol.h), and returns its
// answer; throws, saying why, when there is none.
template <class Q, class... Fields>
Q Ask(const Process& program, Fields&&... question) {
    const protocol::Asked<Q> asked{protocol::KindOf<Q>::value, typename Q::Question{std::forward<Fields>(question)...}};
    protocol::Answered<Q> answered;
    Exchange(program, &asked, sizeof asked, &answered, sizeof answered);
    return answered.Answer;
}

// What the program holds, for finding leaks: what the probe counts inside it (Holdings) and its
// windows, read from outside. Its private memory under Wine holds the window system's own
// allocations too, so it is shown for reference and never checked.
struct ProgramHoldings {
    protocol::Holdings Counted;    // inside it, by the probe
    std::int64_t Windows = 0;      // its top-level windows and all their descendants
    std::size_t PrivateBytes = 0;  // the whole process's commit charge
};
ProgramHoldings HoldingsOf(const Process& program);
// What grew from `before` to `after`, one line each; empty when nothing did. Bytes on the
// heap may move by up to `heapSlack` with the same blocks (a buffer reallocated in place).
std::vector<std::string> Grown(const ProgramHoldings& before, const ProgramHoldings& after, std::int64_t heapSlack = 16 * 1024);
std::ostream& operator<<(std::ostream& out, const ProgramHoldings& h);

}  // namespace driver
