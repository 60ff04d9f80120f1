// formc: compiles a form description from its text form into the binary form stream.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "FormStreamWriter.h"
#include "FormText.h"

// Exits with 2 for a wrong argument count and with 1 when reading, parsing, encoding or writing
// fails, naming the file concerned on the error stream.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: formc INPUT.txt OUTPUT.bin\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "formc: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        // Parsing and encoding both finish in memory before the output is opened and truncated, so
        // a faulty description leaves an earlier output file as it was.
        const auto bytes = formc::WriteFormStream(formc::ParseFormText(text));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "formc: cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
