#include <gtest/gtest.h>

#include "app/Program.h"
#include "forms/Unit1.h"
#include "support/FakePlatform.h"

using namespace ui;

namespace {

class Program : public ::testing::Test {
protected:
    void TearDown() override {
        TApplication::InitProc = nullptr;
        session.Shutdown();
        Form1 = nullptr;
    }
    fake::World& world() { return session.world(); }
    fake::ScopedApplication session;
};

}  // namespace

TEST_F(Program, RunsTheFormUntilItIsClosedAndReturnsZero) {
    std::vector<bool> formWasVisible;
    world().Script = {
        [&] { formWasVisible.push_back(world().Forms.at(0)->Visible); },
        [&] { world().Forms.at(0)->UserClose(); },
        [&] { ADD_FAILURE() << "the loop goes on after the main form closed"; },
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(formWasVisible, std::vector<bool>{true});
    EXPECT_TRUE(session.app().MainFormOnTaskBar);
    EXPECT_EQ(session.app().MainForm(), Form1);
    const std::vector<std::string> expected = {
        "FindResource TFORM1", "CreateFormWindow 554x306", "CreateControl Memo1 8,35 538x263",
        "CreateControl Button1 471,4 75x25", "CreateControl Edit1 279,4 193x21", "Show 1", "RunMessageLoop", "Quit",
        "LoopEnded",
    };
    EXPECT_EQ(world().Log, expected);
    EXPECT_TRUE(world().ErrorBoxes.empty());
}

TEST_F(Program, PassesTheLaunchersShowCommandToTheMainForm) {
    for (int command : {ShowCommand::Maximized, ShowCommand::MinimizedNoActivate}) {
        fake::ScopedApplication s;
        s.world().ShowCommand = command;
        s.world().Script = {[&] { s.world().Forms.at(0)->UserClose(); }};
        EXPECT_EQ(RunProgram(), 0);
        EXPECT_NE(std::find(s.world().Log.begin(), s.world().Log.end(), "Show " + std::to_string(command)), s.world().Log.end());
        Form1 = nullptr;
    }
}

TEST_F(Program, InitialisationRunsTheRegisteredDeferredWorkFirst) {
    TApplication::InitProc = [&] { world().Log.push_back("InitProc"); };
    world().Script = {[&] { world().Forms.at(0)->UserClose(); }};
    RunProgram();
    EXPECT_EQ(world().Log.front(), "InitProc");
}

TEST_F(Program, AMissingDescriptionIsReportedAndNoWindowIsLeft) {
    world().Resources.clear();
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0], (std::pair<std::string, std::string>{"AnchorForm", "Resource TForm1 not found."}));
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(world().LiveWindows, 0);
    EXPECT_EQ(std::count(world().Log.begin(), world().Log.end(), "RunMessageLoop"), 0);
}

TEST_F(Program, ABrokenDescriptionIsReportedWithItsMessage) {
    world().Resources["TFORM1"] = {std::byte{'T'}, std::byte{'P'}};
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0].second, "Invalid form stream at offset 0: truncated signature: needs 4 bytes, 2 left.");
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(Program, AnythingElseThrownShowsAnEmptyMessage) {
    TApplication::InitProc = [] { throw 42; };
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0].second, "");
    EXPECT_EQ(world().ErrorBoxes[0].first, "AnchorForm");
}

TEST_F(Program, ExceptionsInEventHandlersAreShownAndTheLoopGoesOn) {
    world().Script = {
        [&] { Form1->Button1->OnClick = [](TComponent*) { throw Exception("Clicked"); }; },
        [&] { world().Forms.at(0)->Find("Button1")->UserClick(); },
        [&] { world().Log.push_back("still running"); },
        [&] { world().Forms.at(0)->UserClose(); },
    };
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0].second, "Clicked.");
    EXPECT_NE(std::find(world().Log.begin(), world().Log.end(), "still running"), world().Log.end());
}

TEST(ExceptionText, AppendsAFullStopUnlessTheLastCharacterIsAtOrBelowIt) {
    struct Case { const char* message; const char* shown; };
    const Case cases[] = {
        {"", ""},
        {"Resource TForm1 not found", "Resource TForm1 not found."},
        {"Done.", "Done."},
        {"Really?", "Really?."},
        {"Stop!", "Stop!"},          // '!' is below '.'
        {"a-", "a-"},                // '-' is below '.'
        {"path/", "path/."},         // '/' is above '.'
        {"x ", "x "},
        {"\xE8\xBF\xBD\xE5\xBE\x93", "\xE8\xBF\xBD\xE5\xBE\x93."},  // a Japanese last character
    };
    for (const Case& c : cases) EXPECT_EQ(ExceptionText(c.message), c.shown) << '"' << c.message << '"';
}
