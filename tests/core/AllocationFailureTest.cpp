// Creating the main form when any one of its allocations fails: the failure passes on, and
// the application is left as it was, with no main form, no reference and no window. The
// program's allocation functions are replaced here to fail the one allocation chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "fake/FakePlatform.h"
#include "forms/Unit1.h"

namespace {
// The number of allocations to let through before the one that fails; none fails below zero.
long countdown = -1;
}  // namespace

void* operator new(std::size_t size) {
    if (countdown >= 0 && countdown-- == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace ui;

TEST(AllocationFailure, CreateFormThatFailsLeavesNoMainForm) {
    // Each allocation CreateForm makes fails in turn, until it makes it without failing.
    constexpr long kAllocationsAtMost = 200'000;
    long failures = 0;
    for (long n = 0; n < kAllocationsAtMost; ++n) {
        fake::ScopedApplication s;
        s.world().Resources["TFORM1"] = fake::CompiledMainForm();
        bool failed = false;
        countdown = n;
        try {
            s.app().CreateForm<Form1>();
        } catch (...) {
            failed = true;
        }
        countdown = -1;
        if (!failed) break;
        ++failures;
        EXPECT_EQ(s.app().MainForm(), nullptr) << "allocation " << n << " failed";
        EXPECT_EQ(Form1, nullptr) << "allocation " << n << " failed";
        EXPECT_EQ(s.world().LiveWindows, 0) << "allocation " << n << " failed";
        if (HasFailure()) break;
    }
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, kAllocationsAtMost) << "CreateForm never got through";
    std::printf("CreateForm failed at each of its %ld allocations in turn\n", failures);
}
