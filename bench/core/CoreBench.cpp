// What the core costs per operation: reading the main form's description, one relayout of
// the main form, and relayout and density rescaling of forms of growing size, whose cost per
// control should stay flat.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "forms/Unit1.h"
#include "support/FakePlatform.h"
#include "ui/core/FormStream.h"

using namespace ui;

namespace {

void ReadMainForm(benchmark::State& state) {
    const std::vector<std::byte> bytes = fake::CompiledMainForm();
    for (auto _ : state) benchmark::DoNotOptimize(ReadFormStream(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ReadMainForm);

// Each iteration one resize of the main form, to a size other than the last, so that every
// control moves and the one batch of bounds goes to the platform.
void RelayoutMainForm(benchmark::State& state) {
    fake::ScopedApplication session;
    session.app().CreateForm(Form1);
    fake::NativeForm& window = *session.world().Forms.at(0);
    const Size sizes[] = {{754, 406}, {554, 306}};
    std::size_t i = 0;
    for (auto _ : state) window.UserResize(sizes[i++ & 1]);
    state.SetItemsProcessed(state.iterations() * 3);
    session.Shutdown();
    Form1 = nullptr;
}
BENCHMARK(RelayoutMainForm);

// A form of `count` controls anchored like the main form's three, in turn, with a window.
struct SyntheticForm {
    explicit SyntheticForm(std::size_t count) {
        form = &session.app().Create<TForm>();
        form->SetClientSize({554, 306});
        const TAnchors anchors[] = {{akLeft, akTop, akRight, akBottom}, {akTop, akRight}, {akRight, akBottom}};
        for (std::size_t i = 0; i < count; ++i) {
            TControl& c = i % 2 ? static_cast<TControl&>(form->Create<TButton>()) : form->Create<TEdit>();
            c.SetParent(form);
            const auto n = static_cast<std::int32_t>(i % 200);
            c.SetBounds({8 + n, 4 + n, 75, 25});
            c.SetAnchors(anchors[i % 3]);
        }
        form->Loaded();  // makes the window and the native controls, as streaming would
        window = session.world().Forms.at(0);
    }
    fake::ScopedApplication session;
    TForm* form = nullptr;
    fake::NativeForm* window = nullptr;
};

// Items are controls: the rate gives the cost per control, to compare across sizes.
void PerControl(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void RelayoutSynthetic(benchmark::State& state) {
    SyntheticForm f(static_cast<std::size_t>(state.range(0)));
    const Size sizes[] = {{754, 406}, {554, 306}};
    std::size_t i = 0;
    for (auto _ : state) f.window->UserResize(sizes[i++ & 1]);
    PerControl(state);
}
BENCHMARK(RelayoutSynthetic)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Each iteration one density change, alternating between 96 and 144 pixels per inch: bounds,
// font and anchoring state of every control rescaled and applied in one batch.
void RescaleSynthetic(benchmark::State& state) {
    SyntheticForm f(static_cast<std::size_t>(state.range(0)));
    const int densities[] = {144, 96};
    const Size clients[] = {{831, 459}, {554, 306}};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 1;
        f.window->MoveToDensity(densities[k], clients[k]);
    }
    PerControl(state);
}
BENCHMARK(RescaleSynthetic)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
