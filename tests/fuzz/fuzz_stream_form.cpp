// Any bytes as the main form's description: creating the form either gives a built form,
// which then survives resizes and density changes, or a ui::Exception that says what is
// wrong. Runs through the in-memory platform of the unit tests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "forms/Unit1.h"
#include "fake/FakePlatform.h"

namespace {

// Sizes and densities a user can bring the window to, including the degenerate ones.
constexpr ui::Size kSizes[] = {{0, 0}, {1, 1}, {800, 600}, {32767, 32767}};
constexpr int kDensities[] = {120, 192, 96};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fake::ScopedApplication session;
    const auto* begin = reinterpret_cast<const std::byte*>(data);
    session.world().Resources["TFORM1"] = std::vector<std::byte>(begin, begin + size);
    try {
        session.app().CreateForm<Form1>();
    } catch (const ui::Exception& e) {
        if (e.Message.empty()) std::abort();
        if (Form1) std::abort();  // a failed construction leaves no dangling reference
        return 0;
    }
    fake::NativeForm& window = *session.world().Forms.at(0);
    for (ui::Size s : kSizes) window.UserResize(s);
    for (int ppi : kDensities) window.MoveToDensity(ppi, ui::geometry::ScaleSize({554, 306}, ppi, 96));
    // Everything the bindings report from callbacks goes to error boxes; none are expected
    // from the core's own arithmetic.
    if (!session.world().ErrorBoxes.empty()) std::abort();
    session.Shutdown();
    return 0;
}
