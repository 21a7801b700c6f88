// The plain runner of a fuzz target, built where libFuzzer is not: every
// file named on the command line, and every file in a folder named there,
// goes through LLVMFuzzerTestOneInput once. CTest runs it over the target's
// committed corpus, so each input that once broke a decoder stays a test.

#include "fuzztarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::vector<fs::path> InputsOf(const fs::path& argument)
{
    std::vector<fs::path> inputs;
    if (fs::is_directory(argument)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(argument))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        // A fixed order, so that a failure names the same input every time.
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(argument);
    }
    return inputs;
}
} // namespace

int main(int argc, char** argv)
{
    int run = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& input : InputsOf(argv[i])) {
            std::ifstream file(input, std::ios::binary);
            if (!file) {
                std::cerr << "Cannot read " << input << "\n";
                return 1;
            }
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
            std::cout << "Running " << input.string() << " (" << bytes.size() << " bytes)"
                      << std::endl;
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++run;
        }
    }
    // An empty corpus would pass without testing anything.
    if (run == 0) {
        std::cerr << "No inputs to run.\n";
        return 1;
    }
    std::cout << run << " inputs ran without a finding." << std::endl;
    return 0;
}
