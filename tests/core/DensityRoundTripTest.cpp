// Moving the window between monitors of different densities and back: the layout, the
// anchored margins and the font must come back exactly, however often the window travels.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <random>
#include <vector>

#include "forms/Unit1.h"
#include "fake/FakePlatform.h"
#include "Printing.h"

using namespace ui;

namespace {

constexpr int kDensities[] = {96, 120, 144, 192};

// Everything a density change rescales: bounds, anchoring state per control, and the font.
struct Snapshot {
    std::vector<Rect> Bounds;
    std::vector<geometry::AnchorCapture> AnchorCaptures;
    std::int32_t FontHeight = 0;
    Size Client;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
        os << "client " << s.Client.Width << "x" << s.Client.Height << ", font " << s.FontHeight;
        for (std::size_t i = 0; i < s.Bounds.size(); ++i) {
            os << "; ";
            PrintTo(s.Bounds[i], &os);
            os << " ";
            PrintTo(s.AnchorCaptures[i], &os);
        }
        return os;
    }
};

class DensityRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        session.app().CreateForm<Form1>();
        before = Take();
    }
    // As the system does it: the window keeps its size in inches, rounded to pixels.
    void MoveTo(int ppi) {
        fake::NativeForm& window = *session.world().Forms.at(0);
        window.MoveToDensity(ppi, geometry::ScaleSize(window.Client, ppi, window.MonitorDensity));
    }
    // The user brings the window back to the size it had.
    void ResizeTo(Size client) { session.world().Forms.at(0)->UserResize(client); }
    Snapshot Take() {
        Snapshot s;
        for (const TControl* c : std::initializer_list<const TControl*>{Form1->Memo1, Form1->Button1, Form1->Edit1}) {
            s.Bounds.push_back(c->BoundsRect());
            s.AnchorCaptures.push_back(c->AnchorCapture().value());
        }
        s.FontHeight = session.world().Forms.at(0)->Font.Height;
        s.Client = Form1->ClientSize();
        return s;
    }

    fake::ScopedApplication session;
    Snapshot before;
};

}  // namespace

// Out of the design density to another and straight back, a hundred times in varied order:
// scaling up then down by edges always rounds back to the start.
TEST_F(DensityRoundTrip, HundredTripsOutOfTheDesignDensityAndBackChangeNothing) {
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::size_t> pick(1, std::size(kDensities) - 1);
    for (int trip = 0; trip < 100; ++trip) {
        const int away = kDensities[pick(random)];
        MoveTo(away);
        MoveTo(96);
        ASSERT_EQ(Take(), before) << "trip " << trip << " via " << away;
    }
    ResizeTo({754, 406});
    ResizeTo(before.Client);
    EXPECT_EQ(Take(), before);
}

// Travelling between two other densities before coming back: were each change to scale the
// layout as it is now, the rounding errors would add up (96 -> 144 -> 120 -> 96 would leave
// the button a pixel taller, and a longer walk would grow the font from 11 to 12 pixels).
TEST_F(DensityRoundTrip, HundredTripsBetweenAnyDensitiesChangeNothing) {
    for (int ppi : {144, 120, 96}) MoveTo(ppi);
    ResizeTo(before.Client);
    EXPECT_EQ(Take(), before) << "after 96 -> 144 -> 120 -> 96";

    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kDensities) - 1);
    for (int trip = 0; trip < 100; ++trip) {
        for (int step = 0; step < 3; ++step) MoveTo(kDensities[pick(random)]);
        MoveTo(96);
        ResizeTo(before.Client);
    }
    EXPECT_EQ(Take(), before) << "after a hundred walks";
}
