/*
 * Runs the program's entry function against a fake window system and checks what it did from the
 * outside: the return value, the log of platform calls, the error boxes and what is left alive. A
 * test fills the world's resources and script first, calls Run, then reads the results. Form1 and
 * Application exist only during the run, so steps that use them sit in the script. The remaining
 * tests check directly how an escaped exception becomes the text of an error box.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Program.h"
#include "forms/Unit1.h"
#include "fake/FakePlatform.h"

using namespace ui;

namespace {

// The program run on a fake window system that a test scripts.
class Program : public ::testing::Test {
protected:
    void SetUp() override { world_->Resources["TFORM1"] = fake::CompiledMainForm(); }
    fake::World& world() { return *world_; }
    // As the program runs it, with its main form.
    int Run() {
        // The platform is made by a callback inside RunProgram, so a failure to start falls under
        // its handling too. The second callback uses Application, which must exist by the time it
        // is called.
        return RunProgram([this] { return std::make_unique<fake::Platform>(world_); }, [] { Application->CreateForm<Form1>(); });
    }

    // The fixture keeps its own reference, so the log and error boxes can still be read once the
    // run has ended.
    std::shared_ptr<fake::World> world_ = std::make_shared<fake::World>();
};

}  // namespace

TEST_F(Program, RunsTheFormUntilItIsClosedAndReturnsZero) {
    // Collected here and compared after the run: had the step never run, the vector would be empty
    // and the comparison would fail.
    std::vector<bool> formWasVisible;
    world().Script = {
        [&] {
            formWasVisible.push_back(world().Forms.at(0)->Visible);
            EXPECT_TRUE(Application->MainFormOnTaskBar);
            EXPECT_EQ(Application->MainForm(), Form1);
        },
        [&] { world().Forms.at(0)->UserClose(); },
        [&] { ADD_FAILURE() << "the loop goes on after the main form closed"; },
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(formWasVisible, std::vector<bool>{true});
    // The whole log is compared, so order counts and an extra call fails too. The description is
    // found before a window is made, and the form is shown only after its three controls exist.
    const std::vector<std::string> expected = {
        "FindResource TFORM1", "CreateFormWindow 554x306", "CreateControl Memo1 8,35 538x263",
        "CreateControl Button1 471,4 75x25", "CreateControl Edit1 279,4 193x21", "Show 0", "RunMessageLoop", "Quit",
        "LoopEnded",
    };
    EXPECT_EQ(world().Log, expected);
    EXPECT_TRUE(world().ErrorBoxes.empty());
    // The application and everything it made end with the entry, and so does the reference.
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(world().LiveWindows, 0);
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(Program, PassesTheLaunchersShowStateToTheMainForm) {
    for (TWindowState state : {TWindowState::wsMaximized, TWindowState::wsMinimized}) {
        // Both runs share one world; without clearing, an entry from the first could be found in
        // the second.
        world().Log.clear();
        world().ShowState = state;
        world().Script = {[&] { world().Forms.at(0)->UserClose(); }};
        EXPECT_EQ(Run(), 0);
        const std::string shown = "Show " + std::to_string(static_cast<int>(state));
        EXPECT_NE(std::find(world().Log.begin(), world().Log.end(), shown), world().Log.end());
    }
}

TEST_F(Program, InitialisationRunsTheRegisteredDeferredWorkFirst) {
    TApplication::InitProc = [&] { world().Log.push_back("InitProc"); };
    world().Script = {[&] { world().Forms.at(0)->UserClose(); }};
    Run();
    EXPECT_EQ(world().Log.front(), "InitProc");
    // The lambda refers to this fixture. Left in the static member, it would outlive the test and
    // a later run would call it.
    EXPECT_FALSE(TApplication::InitProc) << "the work is the run's, not the next one's";
}

TEST_F(Program, AMissingDescriptionIsReportedAndNoWindowIsLeft) {
    world().Resources.clear();
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0], (std::pair<std::string, std::string>{"AnchorForm", "Resource TForm1 not found."}));
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(world().LiveWindows, 0);
    EXPECT_EQ(std::count(world().Log.begin(), world().Log.end(), "RunMessageLoop"), 0);
}

TEST_F(Program, ABrokenDescriptionIsReportedWithItsMessage) {
    // Two bytes cannot hold the four-byte signature, so reading stops at offset 0 with 2 left.
    world().Resources["TFORM1"] = {std::byte{'T'}, std::byte{'P'}};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0].second, "Invalid form stream at offset 0: truncated signature: needs 4 bytes, 2 left.");
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(Program, AnythingElseThrownShowsAnEmptyMessage) {
    TApplication::InitProc = [] { throw 42; };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0].second, "");
    EXPECT_EQ(world().ErrorBoxes[0].first, "AnchorForm");
}

// Nothing can show it yet, but the program still ends as it promises.
TEST(ProgramStart, AWindowSystemThatFailsToStartEndsTheProgramWithZero) {
    // The return type is spelled out because a body that only throws would deduce void.
    const auto failing = []() -> std::unique_ptr<IPlatform> { throw Exception("no window system"); };
    EXPECT_EQ(RunProgram(failing, [] { ADD_FAILURE() << "forms created without a window system"; }), 0);
    EXPECT_EQ(Application, nullptr);
}

TEST_F(Program, ExceptionsInEventHandlersAreShownAndTheLoopGoesOn) {
    // The handler can be set only once the form exists, hence a step of its own. The third step
    // proves that the loop outlived the exception.
    world().Script = {
        [&] { Form1->Button1->OnClick = [](TComponent*) { throw Exception("Clicked"); }; },
        [&] { world().Forms.at(0)->Find("Button1")->UserClick(); },
        [&] { world().Log.push_back("still running"); },
        [&] { world().Forms.at(0)->UserClose(); },
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(world().ErrorBoxes[0].second, "Clicked.");
    EXPECT_NE(std::find(world().Log.begin(), world().Log.end(), "still running"), world().Log.end());
}

// One rule for what an error box shows, wherever the error escaped: an Exception's message, and
// nothing for anything else (a standard exception's words are the library's, not the user's).
TEST(ExceptionToShow, KeepsExceptionsAndEmptiesEverythingElse) {
    // Each value keeps its own type inside the exception pointer, so EReadError arrives as itself.
    // Messages come back without a full stop here; ExceptionText adds it separately.
    auto shown = [](auto thrown) { return ExceptionToShow(std::make_exception_ptr(thrown)).Message; };
    EXPECT_EQ(shown(Exception("Stopped")), "Stopped");
    EXPECT_EQ(shown(EReadError("Bad stream")), "Bad stream");
    EXPECT_EQ(shown(std::runtime_error("basic_string::_M_create")), "");
    EXPECT_EQ(shown(42), "");
}

TEST_F(Program, AStandardExceptionInAHandlerShowsAnEmptyBox) {
    world().Script = {
        [&] { Form1->Button1->OnClick = [](TComponent*) { throw std::out_of_range("vector::_M_range_check"); }; },
        [&] { world().Forms.at(0)->Find("Button1")->UserClick(); },
        [&] { world().Forms.at(0)->UserClose(); },
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(world().ErrorBoxes.size(), 1u);
    // No lone full stop appears either, as ExceptionText leaves an empty message empty.
    EXPECT_EQ(world().ErrorBoxes[0].second, "");
}

TEST(ExceptionText, AppendsAFullStopUnlessTheLastCharacterIsAtOrBelowIt) {
    struct Case { const char* message; const char* shown; };
    // The comparison goes by character code: '?' is 0x3F, above '.' at 0x2E, and gets a full stop.
    // The Japanese text ends in byte 0x93, which is negative as a signed char and would then
    // wrongly count as below '.'.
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
