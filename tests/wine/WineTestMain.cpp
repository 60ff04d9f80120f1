// The entry of every test program run under Wine.
#include <windows.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests read the windows of another process in that process's pixels. A program that is
    // not aware of the monitor's density would get them rescaled to 96 pixels per inch.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
