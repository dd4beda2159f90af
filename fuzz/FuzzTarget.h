#pragma once

#include <cstddef>
#include <cstdint>

// The two entry points every fuzz target defines. libFuzzer calls them in its executable; the
// replay executable calls them on every file of the target's committed corpus.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
