// Descriptions of the main form that the reader accepts but the form cannot live with: each
// ends in an exception that says what is wrong, never in a crash later. Found by fuzzing.
#include <gtest/gtest.h>

#include <string>

#include "FormStreamWriter.h"
#include "FormText.h"
#include "forms/Unit1.h"
#include "fake/FakePlatform.h"
#include "Printing.h"
#include "ui/core/FormStream.h"

using namespace ui;

namespace {

const std::string kButton = "  object Button1: TButton\n    Left = 471\n    Top = 4\n    Width = 75\n    Height = 25\n  end\n";
const std::string kEdit = "  object Edit1: TEdit\n    Left = 279\n    Top = 4\n    Width = 193\n    Height = 21\n  end\n";

std::string MemoText(const std::string& extra = "") {
    return "  object Memo1: TMemo\n    Left = 8\n    Top = 35\n    Width = 538\n    Height = 263\n" + extra + "  end\n";
}

// The main form's description with the test's own values and components.
std::string MainFormText(const std::string& formExtra, const std::string& memoExtra, int ppi = 96,
                         const std::string& others = kButton + kEdit) {
    return "object Form1: TForm1\n"
           "  ClientHeight = 306\n  ClientWidth = 554\n  OnCreate = FormCreate\n"
           "  PixelsPerInch = " + std::to_string(ppi) + "\n" + formExtra + MemoText(memoExtra) + others + "end\n";
}

std::string ErrorCreating(const std::string& text) {
    fake::ScopedApplication s;
    s.world().Resources["TFORM1"] = formc::WriteFormStream(formc::ParseFormText(text));
    try {
        s.app().CreateForm<Form1>();
    } catch (const Exception& e) {
        EXPECT_EQ(Form1, nullptr);
        EXPECT_EQ(s.world().LiveWindows, 0) << "a failed form leaves no window";
        return e.Message;
    }
    return "no error";
}

class StreamLimits : public ::testing::Test {
protected:
    void Load(const std::string& text, int monitorPpi = 96) {
        session.world().Density = monitorPpi;
        session.world().Resources["TFORM1"] = formc::WriteFormStream(formc::ParseFormText(text));
        session.app().CreateForm<Form1>();
    }
    fake::ScopedApplication session;
};

}  // namespace

TEST_F(StreamLimits, CoordinatesBeyondAMillionPixelsAreRefusedNamingTheProperty) {
    struct Case {
        const char* name;
        std::string form, memo;
        const char* message;
    };
    // Each once overflowed: scaled by edges (Left + Width), or anchored (reference - left).
    const Case cases[] = {
        {"left near the end of the range", "", "    Left = 2147483000\n", "Memo1.Left: coordinate 2147483000 is out of range"},
        {"width past a million", "", "    Width = 1000001\n", "Memo1.Width: coordinate 1000001 is out of range"},
        {"most negative top", "", "    Top = -2147483648\n", "Memo1.Top: coordinate -2147483648 is out of range"},
        {"height just past", "", "    Height = -1000001\n", "Memo1.Height: coordinate -1000001 is out of range"},
        {"client width", "  ClientWidth = 2000000000\n", "", "Form1.ClientWidth: coordinate 2000000000 is out of range"},
        {"font height", "  Font.Height = -2147483648\n", "", "Form1.Font.Height: coordinate -2147483648 is out of range"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorCreating(MainFormText(c.form, c.memo, 120));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

// The form's creation handler anchors all three controls; without one it once called
// through a null pointer.
TEST(MalformedForm, AComponentMissingFromTheDescriptionIsNamed) {
    struct Case {
        const char* missing;
        std::string text;
    };
    const Case cases[] = {
        {"Edit1", MainFormText("", "", 96, kButton)},
        {"Button1", MainFormText("", "", 96, kEdit)},
        {"Memo1", "object Form1: TForm1\n  OnCreate = FormCreate\n" + kButton + kEdit + "end\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorCreating(c.text), std::string("The form description of Form1 has no ") + c.missing) << c.missing;
}

// The largest accepted numbers, designed at the lowest density and shown at a high one,
// then resized to the extremes: built, and laid out without overflow (the sanitizers watch).
TEST_F(StreamLimits, LargestAcceptedNumbersScaleAndAnchorWithoutOverflow) {
    const std::string million = std::to_string(MaxStreamedCoordinate);
    Load(MainFormText("  Font.Height = -" + million + "\n",
                      "    Left = -" + million + "\n    Width = " + million + "\n    Anchors = [akRight, akBottom]\n", 1),
         480);
    EXPECT_EQ(Form1->Memo1->BoundsRect().Left, -480 * MaxStreamedCoordinate);
    fake::NativeForm& window = *session.world().Forms.at(0);
    for (Size s : {Size{0, 0}, Size{1, 1}, Size{32767, 32767}, Size{554, 306}}) window.UserResize(s);
    window.MoveToDensity(96, ui::Size{554, 306});
    EXPECT_EQ(Form1->Memo1->BoundsRect().Left, -96 * MaxStreamedCoordinate);
    EXPECT_TRUE(session.world().ErrorBoxes.empty());
}
