// The driver's start of a program, where the program fails before the test can reach it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Driver.h"

using namespace driver;

namespace {

TEST(Launch, AProgramThatEndsBeforeItsEntryPointIsNamedWithItsExitCode) {
    try {
        LaunchWithProbe(WinePath(ENDS_BEFORE_ENTRY_EXE));
        FAIL() << "the launch of a program that ends before its entry point succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "the program ended before its entry point, exit code 0x0000002A");
    }
}

}  // namespace
