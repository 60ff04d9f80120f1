// The live-resize benchmark's judging (bench/live/Judging.h) and figures (LiveFigures.h) on
// pictures drawn here: a form drawn for its size passes, one drawn for another size is stale
// whichever way the window went, a strip of a colour the form never has is unpainted; and a
// size never drawn, a stale run and a time to drawn come out of the samples as counted by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Judging.h"
#include "LiveFigures.h"

namespace {

using expectations::AnchoredLayout;
using expectations::Box;

constexpr std::uint32_t kForm = 0xF0F0F0, kMemo = 0xFFFFFF, kMemoBorder = 0x808080, kButton = 0xE1E1E1,
                        kButtonBorder = 0x404040, kUnpainted = 0x000000;

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return 0xFF000000u;
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
    void Fill(int left, int top, int right, int bottom, std::uint32_t colour) {
        for (int y = std::max(top, 0); y < std::min(bottom, Height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, Width); ++x)
                Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)] = colour;
    }
    void Control(const Box& b, std::uint32_t border, std::uint32_t inside) {
        Fill(b.Left, b.Top, b.Left + b.Width, b.Top + b.Height, border);
        Fill(b.Left + 1, b.Top + 1, b.Left + b.Width - 1, b.Top + b.Height - 1, inside);
    }
};

// A window of `size` showing the layout of `laidOutFor`, as a program that is behind would.
Picture Drawn(ClientSize size, ClientSize laidOutFor, int ppi) {
    Picture p{size.Width, size.Height, std::vector<std::uint32_t>(static_cast<std::size_t>(size.Width * size.Height), kForm)};
    const FormLayout l = AnchoredLayout(laidOutFor, ppi);
    p.Control(l.Memo, kMemoBorder, kMemo);
    p.Control(l.Button, kButtonBorder, kButton);
    p.Control(l.Edit, kMemoBorder, kMemo);
    return p;
}

struct Verdict {
    bool Drawn, Unpainted;
};

Verdict Judge(const Picture& p, int ppi) {
    const ClientSize settled = expectations::At(ppi, expectations::DesignClient);
    const Palette palette = Learn(Drawn(settled, settled, ppi), settled, AnchoredLayout(settled, ppi), ppi);
    const ClientSize size{p.Width, p.Height};
    const FormLayout l = AnchoredLayout(size, ppi);
    const bool unpainted = Unpainted(p, size, l, palette, ppi);
    return {!unpainted && FoundEdges(p, size, l, palette, ppi) == ExpectedEdges(l), unpainted};
}

class LiveJudging : public ::testing::TestWithParam<int> {};

TEST_P(LiveJudging, TellsDrawnStaleAndUnpainted) {
    const int ppi = GetParam();
    const ClientSize design = expectations::At(ppi, expectations::DesignClient);
    const int step = expectations::Scale(4, ppi, 96);
    const ClientSize grown{design.Width + 6 * step, design.Height + 6 * step};
    const ClientSize oneStepBack{grown.Width - step, grown.Height - step};

    struct Case {
        const char* Name;
        Picture Shown;
        bool Drawn, Unpainted;
    };
    Picture strip = Drawn(grown, oneStepBack, ppi);
    strip.Fill(oneStepBack.Width, 0, grown.Width, grown.Height, kUnpainted);
    strip.Fill(0, oneStepBack.Height, grown.Width, grown.Height, kUnpainted);
    Picture onlyTheButtonBehind = Drawn(grown, grown, ppi);
    const Box button = AnchoredLayout(grown, ppi).Button;
    onlyTheButtonBehind.Fill(button.Left, button.Top, button.Left + button.Width, button.Top + button.Height, kForm);
    onlyTheButtonBehind.Control({button.Left - step, button.Top, button.Width, button.Height}, kButtonBorder, kButton);
    const Case cases[] = {
        {"drawn at the design size", Drawn(design, design, ppi), true, false},
        {"drawn grown", Drawn(grown, grown, ppi), true, false},
        {"grown, laid out a step behind", Drawn(grown, oneStepBack, ppi), false, false},
        {"shrunk, laid out a step behind (cut off)", Drawn(oneStepBack, grown, ppi), false, false},
        {"the button a step behind alone", onlyTheButtonBehind, false, false},
        {"grown, the new strip unpainted", strip, false, true},
    };
    for (const Case& c : cases) {
        const Verdict v = Judge(c.Shown, ppi);
        EXPECT_EQ(v.Drawn, c.Drawn) << c.Name << " at " << ppi;
        EXPECT_EQ(v.Unpainted, c.Unpainted) << c.Name << " at " << ppi;
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, LiveJudging, ::testing::Values(96, 192));

TEST(LiveFigures, CountsSizesRunsAndTimesAsByHand) {
    using namespace std::chrono_literals;
    const auto t0 = std::chrono::steady_clock::time_point{};
    const ClientSize a{554, 306}, b{558, 310}, c{562, 314};
    // One drag: a drawn; b reached halfway between 0 and 1 ms, drawn halfway between 2 and 3;
    // c never drawn. Then the next drag starts from a again.
    const std::vector<Sample> samples = {
        {t0, 0, a, true, false},        {t0 + 1ms, 0, b, false, true}, {t0 + 2ms, 0, b, false, false},
        {t0 + 3ms, 0, b, true, false},  {t0 + 4ms, 0, c, false, false}, {t0 + 5ms, 0, c, false, false},
        {t0 + 10ms, 1, a, true, false},
    };
    const std::string report = Report("x", samples);
    const std::string figures = report.substr(0, report.find('\n'));
    EXPECT_NE(figures.find("samples=7 "), std::string::npos) << figures;
    EXPECT_NE(figures.find("bad=4 unpainted=1 "), std::string::npos) << figures;
    EXPECT_NE(figures.find("longest_ms=2.0 "), std::string::npos) << figures;  // 1 to 3 ms; c's run ends with its drag, 4 to 5
    EXPECT_NE(figures.find("sizes=2 drawn_sizes=1 "), std::string::npos) << figures;
    EXPECT_NE(figures.find("median_ms=2.00 "), std::string::npos) << figures;
    EXPECT_EQ(report.substr(report.find('\n') + 1), "delays x 2.000");
}

}  // namespace
