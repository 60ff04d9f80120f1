// What the core costs per operation: reading the main form's description, one relayout of
// the main form, and relayout and density rescaling of forms of growing size, whose cost per
// control should stay flat.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/Unit1.h"
#include "fake/FakePlatform.h"
#include "FormStreamWriter.h"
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
    session.app().CreateForm<Form1>();
    fake::NativeForm& window = *session.world().Forms.at(0);
    const Size sizes[] = {{754, 406}, {554, 306}};
    std::size_t i = 0;
    for (auto _ : state) window.UserResize(sizes[i++ & 1]);
    state.SetItemsProcessed(state.iterations() * 3);
    session.Shutdown();
}
BENCHMARK(RelayoutMainForm);

// A form class of the benchmark's own, whose controls all stream into one published field.
class TSyntheticForm : public TForm {
public:
    TControl* Control = nullptr;
    explicit TSyntheticForm(TComponent* Owner) : TForm(Owner) {}
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            TClassInfo c("TSyntheticForm", &TForm::StaticClassInfo());
            c.Field("Control", &TSyntheticForm::Control);
            return c;
        }();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Its reference, as the main form has Form1.
TSyntheticForm* SyntheticForm1 = nullptr;

// A form of `count` controls anchored like the main form's three, in turn, with a window: made
// the way every form is, from a description (here written for the occasion) streamed in.
struct SyntheticForm {
    explicit SyntheticForm(std::size_t count) {
        FormObject root{"TSyntheticForm", "Synthetic", {{"ClientWidth", {std::int64_t{554}}}, {"ClientHeight", {std::int64_t{306}}}}, {}};
        const TSetValue anchors[] = {{"akLeft", "akTop", "akRight", "akBottom"}, {"akTop", "akRight"}, {"akRight", "akBottom"}};
        for (std::size_t i = 0; i < count; ++i) {
            const auto n = static_cast<std::int64_t>(i % 200);
            root.Children.push_back({i % 2 ? "TButton" : "TEdit",
                                     "Control",
                                     {{"Left", {8 + n}}, {"Top", {4 + n}}, {"Width", {std::int64_t{75}}}, {"Height", {std::int64_t{25}}},
                                      {"Anchors", {anchors[i % 3]}}},
                                     {}});
        }
        session.world().Resources["TSYNTHETICFORM"] = formc::WriteFormStream(root);
        session.app().CreateForm<SyntheticForm1>();
        window = session.world().Forms.at(0);
    }
    fake::ScopedApplication session;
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
