// Runs the fuzz target on each file given, or on every file in each folder given (no libFuzzer).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Defined by the fuzz target linked with this main; C linkage keeps the name unmangled so the two
// match.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int runFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator stop this from parsing as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The target's result is ignored: a finding shows as a trap or abort that ends the whole
    // replay.
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        if (std::filesystem::is_directory(arg)) {
            // Not recursive: files in nested folders are skipped.
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    count += runFile(entry.path());
                }
            }
        } else {
            count += runFile(arg);
        }
    }
    std::printf("replayed %d inputs\n", count);
    // No arguments, or only empty folders, gives 0 inputs and exit code 1.
    return count > 0 ? 0 : 1;
}
