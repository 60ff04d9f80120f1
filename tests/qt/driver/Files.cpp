// The files of a session: what its programs leave behind, read whole, and copies of the tests'
// own where the session's programs reach them.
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

std::filesystem::path CopyInto(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / file.filename();
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

}  // namespace xdriver
