#pragma once
// Fuzz targets of the readers of data from outside: kernel save files (text and binary), the flat
// interface's restore, bodies in database blobs and model database files. Each takes any bytes
// and must neither crash, hang nor leak; what it builds from accepted bytes it deletes again,
// and rejected bytes build nothing.
//
// The same functions run as libFuzzer targets (libfuzzer_entry.cc, built with clang and
// CAE_FUZZ=ON) and as corpus replays in the test suite (fuzz_replay_test.cpp), over the files
// under corpus/<target>/: the seeds and every input that once failed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace cae_fuzz {

// True when the reader accepted the bytes.
using TargetFn = bool (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;   // also the corpus folder
    TargetFn run;
};

bool kernel_text(const std::uint8_t* data, std::size_t size);
bool kernel_binary(const std::uint8_t* data, std::size_t size);
bool flat_restore(const std::uint8_t* data, std::size_t size);
bool blob(const std::uint8_t* data, std::size_t size);
bool model_database(const std::uint8_t* data, std::size_t size);

inline constexpr Target kTargets[] = {
    {"kernel_text", kernel_text},   {"kernel_binary", kernel_binary}, {"flat_restore", flat_restore},
    {"blob", blob},                 {"model_database", model_database},
};

// A valid input of the target, written by the current writers (a seed).
std::string make_seed(const char* target);

// Starts what the targets need (the modeller, the attribute and persistent classes); idempotent.
void start();

}  // namespace cae_fuzz
