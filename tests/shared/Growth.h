#pragma once
// How the leak tests of both programs report what grew: the drivers' Grown() give one line a
// kind ("heap blocks: 107 -> 108"); these name the kinds and print the lines.

#include <set>
#include <string>
#include <vector>

namespace growth {

// The kinds that grew ("heap blocks", "windows"), without the figures.
inline std::set<std::string> Names(const std::vector<std::string>& grown) {
    std::set<std::string> names;
    for (const std::string& line : grown) names.insert(line.substr(0, line.find(':')));
    return names;
}

// The lines, each on one of its own, for a failure message.
inline std::string Lines(const std::vector<std::string>& grown) {
    std::string text;
    for (const std::string& line : grown) text += "\n  " + line;
    return text;
}

}  // namespace growth
