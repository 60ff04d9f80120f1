#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <tuple>

#include "forms/Unit1.h"
#include "FormStreamWriter.h"
#include "fake/FakePlatform.h"
#include "Printing.h"
#include "ui/core/FormStream.h"

using namespace ui;

namespace {

using expectations::FormLayout;

expectations::Box BoxOf(const Rect& r) { return {r.Left, r.Top, r.Width, r.Height}; }

// Where the shared oracle puts the controls for a client size at a density.
FormLayout Expected(Size client, int ppi = 96) { return expectations::AnchoredLayout({client.Width, client.Height}, ppi); }

// The main form on a fake window system, created as the program creates it.
class MainForm : public ::testing::Test {
protected:
    void Create(int density = 96) {
        world().Density = density;
        session.app().MainFormOnTaskBar = true;
        session.app().CreateForm<Form1>();
    }

    fake::World& world() { return session.world(); }
    fake::NativeForm& window() { return *world().Forms.at(0); }

    // What the core holds, checked against what the native controls show.
    FormLayout Current() {
        const FormLayout core{BoxOf(Form1->Memo1->BoundsRect()), BoxOf(Form1->Button1->BoundsRect()),
                              BoxOf(Form1->Edit1->BoundsRect())};
        const FormLayout shown{BoxOf(geometry::EmptyIfNegative(Form1->Memo1->BoundsRect())),
                               BoxOf(geometry::EmptyIfNegative(Form1->Button1->BoundsRect())),
                               BoxOf(geometry::EmptyIfNegative(Form1->Edit1->BoundsRect()))};
        const FormLayout native{BoxOf(window().Find("Memo1")->Bounds), BoxOf(window().Find("Button1")->Bounds),
                                BoxOf(window().Find("Edit1")->Bounds)};
        EXPECT_EQ(shown, native) << "the native windows do not show the core's layout";
        return core;
    }

    fake::ScopedApplication session;
};

}  // namespace

TEST_F(MainForm, StartsWithTheDesignLayoutAndProperties) {
    Create();
    EXPECT_EQ(Form1->ClientSize(), (Size{554, 306}));
    EXPECT_EQ(window().Client, (Size{554, 306}));
    EXPECT_EQ(Current(), Expected({554, 306}));
    EXPECT_EQ(window().Params.Caption, "GUI\u3000\u30D5\u30A9\u30FC\u30E0\u306E\u30B5\u30A4\u30BA\u5909\u66F4\u306B"
                                     "\u30B3\u30F3\u30DD\u30FC\u30CD\u30F3\u30C8\u4F4D\u7F6E\u3092\u8FFD\u5F93");
    EXPECT_EQ(window().Font, (FontParams{"Tahoma", -11, DefaultCharset, {}}));
    EXPECT_EQ(window().FontsSet, 1) << "the font reaches the window once";
    EXPECT_EQ(window().Params.Color, clBtnFace);
    EXPECT_TRUE(window().Params.TaskbarButton);
    EXPECT_EQ(window().Find("Memo1")->Text, "Memo1\n");
    EXPECT_EQ(window().Find("Edit1")->Text, "Edit1");
    EXPECT_EQ(window().Find("Button1")->Text, "Button1");
    EXPECT_FALSE(window().Visible) << "the window shows only when Run shows it";

    // Creation order is z-order and tab order; each control is made as its kind, a tab stop.
    ASSERT_EQ(window().Controls.size(), 3u);
    const std::tuple<std::string, TControlKind> made[] = {
        {"Memo1", TControlKind::ckMemo}, {"Button1", TControlKind::ckButton}, {"Edit1", TControlKind::ckEdit}};
    for (std::size_t i = 0; i < std::size(made); ++i) {
        const ControlParams& params = window().Controls[i]->Params;
        EXPECT_EQ(std::tie(params.Name, params.Kind), made[i]);
        EXPECT_TRUE(params.TabStop) << params.Name;
    }
    EXPECT_EQ((std::vector{Form1->Memo1->TabOrder(), Form1->Button1->TabOrder(), Form1->Edit1->TabOrder()}),
              (std::vector{0, 1, 2}));
}

TEST_F(MainForm, FormCreateRunsAfterConstructionAndAnchorsAllThree) {
    Create();
    EXPECT_EQ(Form1->Memo1->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
    EXPECT_EQ(Form1->Edit1->Anchors(), (TAnchors{akTop, akRight}));
    EXPECT_EQ(Form1->Button1->Anchors(), (TAnchors{akTop, akRight}));
    // Against the client size of that moment: the edit keeps its left edge's distance, the memo
    // its width's and its height's.
    EXPECT_EQ(Form1->Edit1->AnchorCapture(), (geometry::AnchorCapture{{554, 306}, 279, 21}));
    EXPECT_EQ(Form1->Memo1->AnchorCapture(), (geometry::AnchorCapture{{554, 306}, 538, 263}));
}

TEST_F(MainForm, ResizingFollowsTheTableAtDesignDensity) {
    Create();
    const Size sizes[] = {{754, 406}, {300, 200}, {274, 100}, {82, 50}, {16, 43}, {10, 5}, {0, 0}, {554, 306}, {2000, 1500}};
    for (Size s : sizes) {
        window().UserResize(s);
        EXPECT_EQ(Current(), Expected(s)) << s.Width << "x" << s.Height;
    }
}

TEST_F(MainForm, AnySequenceOfResizesEndingAtOneSizeGivesOneLayout) {
    Create();
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::int32_t> extent(0, 3000);
    for (int i = 0; i < 2000; ++i) window().UserResize({extent(random), extent(random)});
    window().UserResize({754, 406});
    EXPECT_EQ(Current(), Expected({754, 406}));
}

TEST_F(MainForm, MaximiseRestoreAndMinimise) {
    Create();
    window().UserResize({700, 400});
    window().Maximize();
    EXPECT_EQ(Current(), Expected(world().MaximizedClient));
    window().Restore();
    EXPECT_EQ(Current(), Expected({700, 400}));
    window().Minimize();  // reported with no client area: nothing moves
    EXPECT_EQ(Current(), Expected({700, 400}));
    window().Restore();
    EXPECT_EQ(Current(), Expected({700, 400}));
}

TEST_F(MainForm, RelayoutIsOneBatchAndSkipsUnchangedSizes) {
    Create();
    const int before = world().BoundsBatches;
    window().UserResize({554, 306});
    EXPECT_EQ(world().BoundsBatches, before) << "nothing moved, nothing to apply";
    window().UserResize({600, 306});
    EXPECT_EQ(world().BoundsBatches, before + 1);
}

// A client size below zero that a density change asks for (a proposal smaller than the frame)
// reaches the window as an empty one.
TEST_F(MainForm, AClientSizeBelowZeroReachesTheWindowAsEmpty) {
    Create();
    window().MoveToDensity(192, Size{-10, -10});
    EXPECT_EQ(window().NormalClient, (Size{0, 0}));
}

TEST_F(MainForm, CreatedAtDoubleDensityEverythingIsDoubled) {
    Create(192);
    EXPECT_EQ(Form1->ClientSize(), (Size{1108, 612}));
    EXPECT_EQ(window().Client, (Size{1108, 612}));
    EXPECT_EQ(window().Font.Height, -22);
    EXPECT_EQ(window().FontsSet, 1) << "the font reaches the window once, at the monitor's density";
    EXPECT_EQ(Current(), expectations::DesignLayoutAt(192));

    // The anchored margins are the scaled ones.
    for (Size s : {Size{1508, 812}, Size{600, 400}, Size{20, 20}, Size{1108, 612}}) {
        window().UserResize(s);
        EXPECT_EQ(Current(), Expected(s, 192)) << s.Width << "x" << s.Height;
    }
}

TEST_F(MainForm, DensityChangeRescalesLayoutAndMargins) {
    Create();
    window().UserResize({754, 406});
    window().MoveToDensity(192, Size{1508, 812});
    EXPECT_EQ(Current(), Expected({1508, 812}, 192));
    // The anchoring is rescaled from the state FormCreate captured, not from the layout of
    // the moment: same margins, and no rounding errors carried from one change to the next.
    EXPECT_EQ(Form1->Memo1->AnchorCapture()->Reference, (Size{1108, 612}));
    window().UserResize({1000, 700});
    EXPECT_EQ(Current(), Expected({1000, 700}, 192));
}

// Whatever the window's state when the density changes, the controls are laid out at once for
// the client size the window takes, with the scaled margins; nothing waits for a size change
// that a minimised or maximised window never gets.
TEST_F(MainForm, DensityChangeLaysOutAtOnceInEveryWindowState) {
    struct Case {
        const char* Name;
        std::function<void(fake::NativeForm&)> Enter;
        std::optional<Size> Proposed;
        Size LaidOutFor;  // the client size the layout must fit right after the change
        Size NormalClient;    // the normal placement's client size afterwards
    };
    const Case cases[] = {
        {"normal, proposed", [](fake::NativeForm&) {}, Size{1049, 601}, {1049, 601}, {1049, 601}},
        {"normal, nothing proposed", [](fake::NativeForm&) {}, std::nullopt, {1050, 600}, {1050, 600}},
        {"maximised", [](fake::NativeForm& w) { w.Maximize(); }, Size{1500, 1050}, {1000, 700}, {1050, 600}},
        {"minimised", [](fake::NativeForm& w) { w.Minimize(); }, std::nullopt, {1050, 600}, {1050, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fake::ScopedApplication s;
        s.app().CreateForm<Form1>();
        fake::NativeForm& w = *s.world().Forms.at(0);
        w.UserResize({700, 400});
        c.Enter(w);
        w.MoveToDensity(144, c.Proposed);
        EXPECT_EQ(BoxOf(w.Find("Memo1")->Bounds), Expected(c.LaidOutFor, 144).Memo);
        EXPECT_EQ(BoxOf(w.Find("Button1")->Bounds), Expected(c.LaidOutFor, 144).Button);
        EXPECT_EQ(w.NormalClient, c.NormalClient);
        w.Restore();
        EXPECT_EQ(BoxOf(w.Find("Memo1")->Bounds), Expected(c.NormalClient, 144).Memo);
    }
}

// Runs of changes while the window is minimised or maximised, then restored: the normal size
// keeps its size in inches over the whole run, whether the window system lets the core set
// the normal placement meanwhile (Windows) or not (Qt, where the core gives it on restoring).
TEST(DensityRuns, RestoredAfterARunTheWindowHasTheNormalSizeTheRunImplies) {
    struct Run {
        const char* Name;
        std::vector<int> Densities;
        Size NormalClient;  // from 700 x 400 at 96, scaled step by step
    };
    const Run runs[] = {
        {"one change", {144}, {1050, 600}},
        {"there and back", {144, 96}, {700, 400}},
        {"two in a row", {144, 192}, {1400, 800}},
        {"via 120 to 144", {120, 144}, {1050, 600}},
    };
    for (const bool settable : {true, false})
        for (const bool maximised : {true, false})
            for (const Run& run : runs) {
                SCOPED_TRACE(std::string(run.Name) + (maximised ? ", maximised" : ", minimised") +
                             (settable ? ", normal placement settable" : ", normal placement kept"));
                fake::ScopedApplication s;
                s.world().NormalPlacementSettable = settable;
                s.app().CreateForm<Form1>();
                fake::NativeForm& w = *s.world().Forms.at(0);
                w.UserResize({700, 400});
                maximised ? w.Maximize() : w.Minimize();
                for (const int ppi : run.Densities) w.MoveToDensity(ppi);
                const int last = run.Densities.back();
                if (maximised) {
                    EXPECT_EQ(BoxOf(w.Find("Memo1")->Bounds), Expected(s.world().MaximizedClient, last).Memo);
                }
                w.Restore();
                EXPECT_EQ(w.Client, run.NormalClient);
                EXPECT_EQ(Form1->ClientSize(), run.NormalClient);
                EXPECT_EQ(BoxOf(w.Find("Memo1")->Bounds), Expected(run.NormalClient, last).Memo);
                EXPECT_EQ(BoxOf(w.Find("Edit1")->Bounds), Expected(run.NormalClient, last).Edit);
            }
}

// A change to the density the form already has scales nothing: a normal window takes the
// system's proposal as it stands and is laid out for it, any other keeps its size.
TEST_F(MainForm, ADensityItAlreadyHasTakesOnlyANormalWindowsProposal) {
    Create();
    window().UserResize({700, 400});
    window().MoveToDensity(96, Size{650, 380});
    EXPECT_EQ(window().Client, (Size{650, 380}));
    EXPECT_EQ(Current(), Expected({650, 380}));
    window().MoveToDensity(96);
    EXPECT_EQ(window().Client, (Size{650, 380})) << "nothing proposed, nothing changes";
    window().Maximize();
    window().MoveToDensity(96, Size{800, 500});
    EXPECT_EQ(window().NormalClient, (Size{650, 380})) << "a maximised window's proposal is not its normal size";
    EXPECT_EQ(Current(), Expected(world().MaximizedClient));
}

TEST_F(MainForm, DensityRoundTripsReturnToTheDesignLayout) {
    Create();
    for (int ppi : {144, 192, 120}) {
        window().MoveToDensity(ppi, geometry::ScaleSize({554, 306}, ppi, 96));
        window().MoveToDensity(96, Size{554, 306});
        EXPECT_EQ(Current(), Expected({554, 306})) << "via " << ppi;
        EXPECT_EQ(window().Font.Height, -11) << "via " << ppi;
        window().UserResize({754, 406});
        EXPECT_EQ(Current(), Expected({754, 406})) << "via " << ppi;
        window().UserResize({554, 306});
    }
}

TEST_F(MainForm, FirstActivationFocusesTheMemoAndLaterOnesRestoreTheFocus) {
    Create();
    session.app().Run();  // no script: the loop returns at once
    EXPECT_EQ(window().Focused, window().Find("Memo1"));
    window().Find("Edit1")->Focus();
    window().Minimize();
    window().Restore();
    EXPECT_EQ(window().Focused, window().Find("Edit1"));
}

// The edit selects its whole text when the focus comes, except by a press of the left mouse
// button, which leaves the caret where it was pressed; the memo never does.
TEST_F(MainForm, EditSelectsAllUnlessTheLeftButtonBroughtTheFocus) {
    Create();
    const std::pair<FocusReport, bool> cases[] = {
        {{}, true}, {{.LeftButtonDown = true}, false}};
    for (auto [report, selects] : cases) {
        window().Find("Edit1")->UserFocus(report);
        EXPECT_EQ(window().Find("Edit1")->AllSelected, selects) << "left button " << report.LeftButtonDown;
        window().Find("Memo1")->UserFocus(report);
        EXPECT_FALSE(window().Find("Memo1")->AllSelected);
    }
    // Tab pressed while the left button happens to be held: the form moved the focus for Tab.
    world().LeftButtonDown = true;
    window().UserTab(true);
    EXPECT_EQ(window().Focused, window().Find("Edit1"));
    EXPECT_TRUE(window().Find("Edit1")->AllSelected);
    world().LeftButtonDown = false;
}

TEST_F(MainForm, TabMovesTheFocusInTabOrderBothWays) {
    Create();
    session.app().Run();
    std::vector<std::string> visited;
    for (int i = 0; i < 4; ++i) {
        window().UserTab();
        visited.push_back(window().Focused->Params.Name);
    }
    for (int i = 0; i < 4; ++i) {
        window().UserTab(true);
        visited.push_back(window().Focused->Params.Name);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Button1", "Edit1", "Memo1", "Button1", "Memo1", "Edit1", "Button1", "Memo1"}));
}

TEST_F(MainForm, EverythingIsDestroyedWithTheApplication) {
    Create();
    EXPECT_EQ(world().LiveWindows, 4);
    auto& w = world();
    session.Shutdown();
    EXPECT_EQ(w.LiveWindows, 0);
}

// ---- streaming a form: names and values are checked ----

namespace {

class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* Owner) : TForm(Owner) {}
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            TClassInfo c("TTestForm", &TForm::StaticClassInfo());
            c.Field("Button1", &TTestForm::Button1).Field("Memo1", &TTestForm::Memo1).Method("Clicked", &TTestForm::Clicked);
            return c;
        }();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Clicked(TComponent*) { ++clicks; }

    TButton* Button1 = nullptr;
    TMemo* Memo1 = nullptr;
    int clicks = 0;
};

// Where CreateForm puts the tests' forms.
TTestForm* TestForm1 = nullptr;

// A form of one edit.
class TEditForm : public TForm {
public:
    explicit TEditForm(TComponent* Owner) : TForm(Owner) {}
    static const TClassInfo& StaticClassInfo() {
        static const TClassInfo info = [] {
            TClassInfo c("TEditForm", &TForm::StaticClassInfo());
            c.Field("Edit1", &TEditForm::Edit1);
            return c;
        }();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TEdit* Edit1 = nullptr;
};

TEditForm* EditForm1 = nullptr;

std::string ErrorCreating(fake::ScopedApplication& s, FormObject tree) {
    s.world().Resources["TTESTFORM"] = formc::WriteFormStream(tree);
    TestForm1 = reinterpret_cast<TTestForm*>(&s);  // any non-null value
    try {
        s.app().CreateForm<TestForm1>();
    } catch (const Exception& e) {
        EXPECT_EQ(TestForm1, nullptr) << "the reference is reset when construction fails";
        return e.Message;
    }
    return "";
}

TValue Int(std::int64_t v) { return TValue{v}; }

// Where a form opens, and the monitor it moves to afterwards, if any.
struct Opening {
    const char* Name;
    int Density;
    std::optional<int> MovedTo;
};

FormObject TestForm(std::vector<std::pair<std::string, TValue>> props, std::vector<FormObject> children = {}) {
    return FormObject{"TTestForm", "TestForm", std::move(props), std::move(children)};
}

}  // namespace

TEST(FormStreaming, BindsFieldsAndHandlersByName) {
    fake::ScopedApplication s;
    s.world().Resources["TTESTFORM"] = formc::WriteFormStream(
        TestForm({{"ClientWidth", {std::int64_t{100}}}},
                 {{"TButton", "Button1", {{"OnClick", {TIdent{"Clicked"}}}}, {}}, {"TMemo", "Memo1", {}, {}}}));
    s.app().CreateForm<TestForm1>();
    TTestForm* form = TestForm1;
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Button1->Name(), "Button1");
    // Its window is one of the form's.
    s.world().Forms[0]->Find("Button1")->Events.NativeClicked();
    EXPECT_EQ(form->clicks, 1);
}

TEST(FormStreaming, UnknownNamesAndBadValuesNameTheComponentAndProperty) {
    struct Case {
        const char* name;
        FormObject tree;
        const char* message;
    };
    const TValue one{std::int64_t{1}};
    const Case cases[] = {
        {"unknown form property", TestForm({{"Colour", one}}), "Error reading TestForm.Colour: property Colour does not exist in TTestForm"},
        {"unknown control property", TestForm({}, {{"TButton", "Button1", {{"Lines.Strings", one}}, {}}}),
         "Error reading Button1.Lines.Strings: property Lines.Strings does not exist in TButton"},
        {"unknown class", TestForm({}, {{"TPanel", "Button1", {}, {}}}), "Error reading Button1: class TPanel not found"},
        {"unknown field", TestForm({}, {{"TButton", "Button2", {}, {}}}), "Error reading Button2: no published field Button2 in TTestForm"},
        {"field of another class", TestForm({}, {{"TEdit", "Button1", {}, {}}}), "Error reading Button1: field Button1 is a TButton, not a TEdit"},
        {"unknown method", TestForm({{"OnCreate", {TIdent{"FormCreate"}}}}), "Error reading TestForm.OnCreate: no published method FormCreate in TTestForm"},
        {"wrong value kind", TestForm({{"ClientWidth", {std::string("wide")}}}), "Error reading TestForm.ClientWidth: expected an integer, found a string"},
        {"out of range", TestForm({{"ClientWidth", {std::int64_t{1} << 40}}}), "Error reading TestForm.ClientWidth: integer 1099511627776 is out of range"},
        {"negative size", TestForm({{"ClientHeight", {std::int64_t{-1}}}}), "Error reading TestForm.ClientHeight: must not be negative"},
        {"unknown colour", TestForm({{"Color", {TIdent{"clPuce"}}}}), "Error reading TestForm.Color: unknown colour clPuce"},
        {"zero density", TestForm({{"PixelsPerInch", {std::int64_t{0}}}}), "Error reading TestForm.PixelsPerInch: must be positive"},
        {"a dropped property of the wrong kind", TestForm({{"Left", {std::string("0")}}}), "Error reading TestForm.Left: expected an integer, found a string"},
        {"a dropped colour that does not exist", TestForm({{"Font.Color", {TIdent{"clPuce"}}}}), "Error reading TestForm.Font.Color: unknown colour clPuce"},
        {"OnCreate from inside the constructor", TestForm({{"OldCreateOrder", {true}}}), "Error reading TestForm.OldCreateOrder: only False is supported"},
        {"another root class", FormObject{"TForm1", "Form1", {}, {}}, "Error reading Form1: the stream describes a TForm1, not a TTestForm"},
        {"nested children", TestForm({}, {{"TButton", "Button1", {}, {{"TMemo", "Memo1", {}, {}}}}}), "Error reading Memo1: Button1 cannot hold child controls"},
        {"a field left empty", TestForm({}, {{"TButton", "Button1", {}, {}}}), "The form description of TestForm has no Memo1"},
    };
    for (const Case& c : cases) {
        fake::ScopedApplication s;
        const std::string message = ErrorCreating(s, c.tree);
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.name << ": " << message;
        EXPECT_EQ(s.world().LiveWindows, 0) << c.name << ": a failed form leaves no window";
    }
}

namespace {
// Records where the global reference pointed while its constructor ran.
struct TSelfCheck : TTestForm {
    explicit TSelfCheck(TComponent* Owner) : TTestForm(Owner) { SeenAtConstruction = Instance; }
    static inline TSelfCheck* Instance = nullptr;
    static inline TSelfCheck* SeenAtConstruction = nullptr;
};
}  // namespace

TEST(FormStreaming, ReferenceHoldsTheFormBeforeItsConstructorRuns) {
    fake::ScopedApplication s;
    s.world().Resources["TTESTFORM"] = formc::WriteFormStream(TestForm({}, {{"TButton", "Button1", {}, {}}, {"TMemo", "Memo1", {}, {}}}));
    s.app().CreateForm<TSelfCheck::Instance>();
    EXPECT_NE(TSelfCheck::Instance, nullptr);
    EXPECT_EQ(TSelfCheck::SeenAtConstruction, TSelfCheck::Instance);
    EXPECT_EQ(s.app().MainForm(), TSelfCheck::Instance);
}

// Anchors set at any time hold the control where it is and keep its distances to the client
// area's edges as they are at that moment, even after the window was resized or moved to
// another density since the control was placed.
TEST(Anchoring, SetLaterKeepsTheControlWhereItIsAndItsDistancesOfThatMoment) {
    const Opening cases[] = {{"at design density", 96, {}}, {"opened at 192", 192, {}}, {"after a move to 144", 96, 144}};
    for (const Opening& c : cases) {
        SCOPED_TRACE(c.Name);
        fake::ScopedApplication s;
        s.world().Density = c.Density;
        s.world().Resources["TTESTFORM"] = formc::WriteFormStream(TestForm(
            {{"ClientWidth", Int(554)}, {"ClientHeight", Int(306)}},
            {{"TButton", "Button1", {{"Left", Int(471)}, {"Top", Int(4)}, {"Width", Int(75)}, {"Height", Int(25)}}, {}},
             {"TMemo", "Memo1", {{"Left", Int(8)}, {"Top", Int(35)}, {"Width", Int(538)}, {"Height", Int(263)}}, {}}}));
        s.app().CreateForm<TestForm1>();
        fake::NativeForm& w = *s.world().Forms.at(0);
        if (c.MovedTo) w.MoveToDensity(*c.MovedTo);
        w.UserResize({w.Client.Width + 246, w.Client.Height + 100});

        const Rect placed = TestForm1->Button1->BoundsRect();
        TestForm1->Button1->SetAnchors({akTop, akRight});
        TestForm1->Memo1->SetAnchors({akLeft, akTop, akRight, akBottom});
        EXPECT_EQ(TestForm1->Button1->BoundsRect(), placed) << "anchoring moves nothing";
        EXPECT_EQ(w.Find("Button1")->Bounds, placed);

        const Rect memo = TestForm1->Memo1->BoundsRect();
        w.UserResize({w.Client.Width + 100, w.Client.Height + 50});
        EXPECT_EQ(TestForm1->Button1->BoundsRect(), (Rect{placed.Left + 100, placed.Top, placed.Width, placed.Height}));
        EXPECT_EQ(TestForm1->Memo1->BoundsRect(), (Rect{memo.Left, memo.Top, memo.Width + 100, memo.Height + 50}));
        EXPECT_EQ(w.Find("Memo1")->Bounds, TestForm1->Memo1->BoundsRect());
    }
}

// An edit that sizes itself to its font and is anchored top and bottom keeps the height its
// font gives at the size it was anchored at, and stretches from there: the capture takes the
// font's height, at every density the form opens at or moves to.
TEST(Anchoring, AnAutoSizedEditAnchoredTopAndBottomStretchesFromItsFontsHeight) {
    const Opening cases[] = {{"at design density", 96, {}}, {"opened at 192", 192, {}}, {"moved to 192", 96, 192}};
    for (const Opening& c : cases) {
        SCOPED_TRACE(c.Name);
        fake::ScopedApplication s;
        s.world().Density = c.Density;
        // Stored 30 high: the font makes it 21 at design density.
        s.world().Resources["TEDITFORM"] = formc::WriteFormStream(FormObject{
            "TEditForm", "EditForm", {{"ClientWidth", Int(554)}, {"ClientHeight", Int(306)}},
            {{"TEdit", "Edit1",
              {{"Left", Int(279)}, {"Top", Int(4)}, {"Width", Int(193)}, {"Height", Int(30)},
               {"Anchors", TValue{TSetValue{"akLeft", "akTop", "akBottom"}}}},
              {}}}});
        s.app().CreateForm<EditForm1>();
        fake::NativeForm& w = *s.world().Forms.at(0);
        if (c.MovedTo) w.MoveToDensity(*c.MovedTo, geometry::ScaleSize(w.Client, *c.MovedTo, c.Density));
        const int ppi = c.MovedTo.value_or(c.Density);
        EXPECT_EQ(EditForm1->Edit1->BoundsRect().Height, expectations::EditHeight(ppi));
        w.UserResize({w.Client.Width, w.Client.Height + 50});
        EXPECT_EQ(EditForm1->Edit1->BoundsRect().Height, expectations::EditHeight(ppi) + 50);
        EXPECT_EQ(w.Find("Edit1")->Bounds, EditForm1->Edit1->BoundsRect());
    }
}

// A window system that will not make the window as small as the description asks (Windows'
// smallest tracking size) reports the size it made while the window is being made: the
// description's anchors keep their distances from the edges of the client area it really has,
// the edit's bottom edge from its font's height. On a monitor of another density the window is
// asked for the description's size there, as far as the window system allows.
TEST(Anchoring, ADescriptionsAnchorsHoldInAWindowMadeLargerThanAsked) {
    struct Case {
        const char* Name;
        int Density;
        std::optional<int> MovedTo;
        Size Minimum;  // the window system's smallest client area, in its pixels
        Size Client;   // the window's afterwards
    };
    const Case cases[] = {
        {"at design density", 96, {}, {700, 400}, {700, 400}},
        {"opened at 192, the description's size allowed there", 192, {}, {700, 400}, {1108, 612}},
        {"opened at 192, held to the smallest width", 192, {}, {1200, 400}, {1200, 612}},
        {"moved to 144", 96, 144, {700, 400}, {1050, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fake::ScopedApplication s;
        s.world().Density = c.Density;
        s.world().MinimumClient = c.Minimum;
        s.world().Resources["TEDITFORM"] = formc::WriteFormStream(FormObject{
            "TEditForm", "EditForm", {{"ClientWidth", Int(554)}, {"ClientHeight", Int(306)}},
            {{"TEdit", "Edit1",
              {{"Left", Int(279)}, {"Top", Int(4)}, {"Width", Int(193)}, {"Height", Int(30)},
               {"Anchors", TValue{TSetValue{"akTop", "akRight", "akBottom"}}}},
              {}}}});
        s.app().CreateForm<EditForm1>();
        fake::NativeForm& w = *s.world().Forms.at(0);
        if (c.MovedTo) w.MoveToDensity(*c.MovedTo);
        const int ppi = c.MovedTo.value_or(c.Density);
        const auto at = [ppi](std::int32_t v) { return geometry::MulDiv(v, ppi, 96); };
        // Its left edge as far from the right edge as the description has it (554 - 279), its
        // bottom as far from the bottom as its font's height leaves it there (306 - 4 - 21).
        const Rect expected{c.Client.Width - (at(554) - at(279)), at(4), at(472) - at(279),
                            c.Client.Height - (at(306) - at(4) - expectations::EditHeight(ppi)) - at(4)};
        EXPECT_EQ(w.Client, c.Client);
        EXPECT_EQ(EditForm1->Edit1->BoundsRect(), expected);
        EXPECT_EQ(w.Find("Edit1")->Bounds, expected);
        w.UserResize({w.Client.Width + 100, w.Client.Height});
        EXPECT_EQ(EditForm1->Edit1->BoundsRect().Left, expected.Left + 100);
    }
}

// A form without area when its controls' anchors are captured gives them no distance to keep:
// they stay where they are until their anchors are set again, against a size.
TEST(Anchoring, CapturedWithoutAreaNothingMovesUntilAnchoredAgain) {
    fake::ScopedApplication s;
    s.world().Resources["TTESTFORM"] = formc::WriteFormStream(TestForm(
        {{"ClientWidth", Int(0)}, {"ClientHeight", Int(0)}},
        {{"TButton", "Button1",
          {{"Left", Int(10)}, {"Top", Int(4)}, {"Width", Int(75)}, {"Height", Int(25)},
           {"Anchors", TValue{TSetValue{"akTop", "akRight"}}}},
          {}},
         {"TMemo", "Memo1", {}, {}}}));
    s.app().CreateForm<TestForm1>();
    fake::NativeForm& w = *s.world().Forms.at(0);
    const Rect placed{10, 4, 75, 25};
    w.UserResize({300, 200});
    EXPECT_EQ(TestForm1->Button1->BoundsRect(), placed);
    TestForm1->Button1->SetAnchors({akRight});
    w.UserResize({400, 200});
    EXPECT_EQ(TestForm1->Button1->BoundsRect(), (Rect{110, 4, 75, 25}));
}

// ---- misuse is refused, naming what was misused ----

// Every later change of density scales from the first: one of zero or below would divide by
// it, or turn the layout inside out.
TEST(Misuse, AWindowAtADensityOfZeroOrBelowIsRefusedAtCreation) {
    for (const int density : {0, -96}) {
        SCOPED_TRACE(density);
        fake::ScopedApplication s;
        s.world().Density = density;
        s.world().Resources["TFORM1"] = fake::CompiledMainForm();
        try {
            s.app().CreateForm<Form1>();
            ADD_FAILURE() << "the form was made at a density of " << density;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "Cannot scale Form1: its window reports a density of " + std::to_string(density));
        }
        EXPECT_EQ(Form1, nullptr);
        EXPECT_EQ(s.app().MainForm(), nullptr);
        EXPECT_EQ(s.world().LiveWindows, 0);
    }
}

// A control made in code, never made a form's child, has no client area to anchor to.
TEST(Misuse, AnchoringAControlWithoutAParentFormIsRefusedNamingIt) {
    TButton named(nullptr);
    named.SetName("Button9");
    TMemo unnamed(nullptr);
    struct Case {
        TControl& control;
        const char* message;
    };
    const Case cases[] = {{named, "Cannot anchor Button9: it has no parent form"},
                          {unnamed, "Cannot anchor a TMemo: it has no parent form"}};
    for (const Case& c : cases) {
        try {
            c.control.SetAnchors({akTop, akRight});
            ADD_FAILURE() << c.message << ": not refused";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

// A window system reporting such a density later is refused the same way, before anything
// changes: the form keeps its layout and its window its size, whatever was proposed.
TEST(Misuse, ADensityOfZeroOrBelowIsRefusedAtAChangeAsAtCreation) {
    for (const int density : {0, -96}) {
        SCOPED_TRACE(density);
        fake::ScopedApplication s;
        s.app().CreateForm<Form1>();
        fake::NativeForm& w = *s.world().Forms.at(0);
        w.UserResize({700, 400});
        w.MoveToDensity(density, Size{800, 500});
        ASSERT_EQ(s.world().ErrorBoxes.size(), 1u);
        EXPECT_EQ(s.world().ErrorBoxes[0].second, "Cannot scale Form1: its window reports a density of " + std::to_string(density) + ".");
        EXPECT_EQ(Form1->Density(), 96);
        EXPECT_EQ(w.Client, (Size{700, 400}));
        EXPECT_EQ(BoxOf(w.Find("Memo1")->Bounds), Expected({700, 400}).Memo);
        // And the next sound change scales from where the form was.
        w.MoveToDensity(192, Size{1400, 800});
        EXPECT_EQ(BoxOf(w.Find("Memo1")->Bounds), Expected({1400, 800}, 192).Memo);
    }
}

// Refused, an anchoring leaves the control as it was: the same set, once the control has a
// form, is a change and is captured.
TEST(Misuse, ARefusedAnchoringChangesNothing) {
    fake::ScopedApplication s;
    s.world().Resources["TTESTFORM"] = formc::WriteFormStream(TestForm(
        {{"ClientWidth", Int(554)}, {"ClientHeight", Int(306)}}, {{"TButton", "Button1", {}, {}}, {"TMemo", "Memo1", {}, {}}}));
    s.app().CreateForm<TestForm1>();
    auto made = std::make_unique<TButton>(TestForm1);
    TButton* button = made.get();
    TestForm1->Adopt(std::move(made));
    EXPECT_THROW(button->SetAnchors({akTop, akRight}), Exception);
    EXPECT_EQ(button->Anchors(), DefaultAnchors);
    EXPECT_EQ(button->AnchorCapture(), std::nullopt);
    TestForm1->InsertChild(*button);
    button->SetAnchors({akTop, akRight});
    ASSERT_NE(button->AnchorCapture(), std::nullopt);
    fake::NativeForm& w = *s.world().Forms.at(0);
    const Size before = w.Client;
    w.UserResize({before.Width + 100, before.Height});
    EXPECT_EQ(button->BoundsRect().Left, 100);
}
