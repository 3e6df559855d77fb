// Loads arbitrary bytes as model text and maps it onto a new simulation
// with the loading API itself (load_korvo_string: the import plugins, the
// shape cache that the scene imports fill and the mapping takes their
// shapes from, a tree with errors left unmapped), with the files the bytes
// carry, and steps the simulation ten times.
//
// The mutator favours numbers: half of the mutations replace one number of
// the text by a value that engines trip over (not a number, infinities, 0,
// -1, 1e300, integer limits), the other half are libFuzzer's own.
//
// A fault is a crash, a sanitizer report, a leak, a time-out, or an
// exception that leaves the load or the step (other than the file-system
// error that an import path of the text may raise).

#include "InputFiles.h"
#include "LoadingContext.h"
#include "QuietLogs.h"
#include "zanSDK/Simulation.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// What a number of the text may become.
const char* const replacements[] = {
    "Math.Functions.sqrt(-1.0)", "(1e308 * 10.0)", "(-1e308 * 10.0)", "0", "0.0", "-1", "-1.0", "1e300", "-1e300",
    "1e-300", "2147483647", "9223372036854775807", "100000", "1e309",
};

// The start and length of each number of the text.
std::vector<std::pair<size_t, size_t>> findNumbers(const uint8_t* data, size_t size) {
    std::vector<std::pair<size_t, size_t>> numbers;
    for (size_t i = 0; i < size;) {
        const bool startsNumber = std::isdigit(data[i]) && (i == 0 || !(std::isalnum(data[i - 1]) || data[i - 1] == '_'));
        if (!startsNumber) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < size && (std::isalnum(data[end]) || data[end] == '.' ||
                              ((data[end] == '-' || data[end] == '+') && (data[end - 1] == 'e' || data[end - 1] == 'E')))) {
            ++end;
        }
        numbers.emplace_back(i, end - i);
        i = end;
    }
    return numbers;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    const auto numbers = findNumbers(data, size);
    if (numbers.empty() || random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const auto [at, length] = numbers[random() % numbers.size()];
    const char* replacement = replacements[random() % (sizeof replacements / sizeof *replacements)];
    const size_t newLength = std::strlen(replacement);
    if (size - length + newLength > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memmove(data + at + newLength, data + at + length, size - at - length);
    std::memcpy(data + at, replacement, newLength);
    return size - length + newLength;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = KorvoFuzz::modelTextWithFiles("step", data, size);
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // Kept while the simulation steps, as a caller of the API keeps it.
    const auto result = KorvoFuzz::mappedText(text, *simulation);
    if (!result) return 0;
    for (int step = 0; step < 10; ++step) simulation->stepForward();
    return 0;
}
