// Runs every file of the given corpus folders (or single files) through the fuzz target once, so
// that the corpus serves as a regression test in a normal build, without libFuzzer.

#include "FuzzCheck.h"
#include "FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Lists a folder's regular files sorted by path, so replays run in the same order everywhere, or
// the path itself if it is a regular file; anything else gives an empty list.
std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& path)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(path)) {
        files.push_back(path);
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const auto found = inputsOf(argv[i]);
        // An empty folder or a wrong path stops the run with status 1 before any input runs, so a
        // mistyped corpus path cannot pass as zero inputs replayed.
        if (found.empty()) {
            std::fprintf(stderr, "no corpus input in %s\n", argv[i]);
            return 1;
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Set before each call so that a fuzz::fail during this input names its file; cleared
        // after the loop.
        fuzz::setInputName(file.string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    fuzz::setInputName({});
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
