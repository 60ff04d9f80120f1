// The files the programs of a session leave behind, read whole.
#include "Base.h"

#include <fstream>
#include <sstream>

namespace xdriver {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace xdriver
