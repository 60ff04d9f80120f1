#pragma once
// The heap leak of the copies of both programs that leak on purpose: a container that only
// grows, which is how such a leak usually looks. One small block more at each call, held to
// the end.

#include <array>
#include <memory>
#include <vector>

namespace hoard {

inline void OneMoreBlock() {
    static std::vector<std::unique_ptr<std::array<char, 16>>> blocks;
    blocks.push_back(std::make_unique<std::array<char, 16>>());
}

}  // namespace hoard
