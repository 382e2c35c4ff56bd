#pragma once
// Fuzz targets of the readers of data from outside: kernel save files (text and binary), the flat
// interface's restore, bodies in database blobs and model database files; the stored old sketch
// and constraint sketch, the expressions of sketch parameters, a feature list with region and
// datum features, a part's whole model database and the import holder's kernel and VDA files. Each takes any bytes
// and must neither crash, hang nor leak; what it builds from accepted bytes it deletes again,
// and rejected bytes build nothing.
//
// The same functions run as libFuzzer targets (libfuzzer_entry.cc, built with clang and
// CAE_FUZZ=ON) and as corpus replays in the test suite (fuzz_replay_test.cpp), over the files
// under corpus/<target>/: the seeds and every input that once failed.
#include <cstddef>
#include <cstdint>
#include <string>

struct cax_BODY;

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
bool ske_sketch(const std::uint8_t* data, std::size_t size);
bool skc_sketch(const std::uint8_t* data, std::size_t size);
bool expression(const std::uint8_t* data, std::size_t size);
bool feature_list(const std::uint8_t* data, std::size_t size);
bool model_file(const std::uint8_t* data, std::size_t size);
bool import_holder(const std::uint8_t* data, std::size_t size);

inline constexpr Target kTargets[] = {
    {"kernel_text", kernel_text},   {"kernel_binary", kernel_binary}, {"flat_restore", flat_restore},
    {"blob", blob},                 {"model_database", model_database}, {"ske_sketch", ske_sketch},
    {"skc_sketch", skc_sketch},     {"expression", expression},       {"feature_list", feature_list},
    {"model_file", model_file},     {"import_holder", import_holder},
};

// A valid input of the target, written by the current writers (a seed); the sketch and model
// targets' seeds come from their own sources (empty for another target).
std::string make_seed(const char* target);
std::string sketch_seed(const std::string& target);
std::string model_seed(const std::string& target);

// Deletes a body a reader made, and the kernel's history of it (null: nothing).
void delete_body(const cax_BODY& body);

// Frees the entities the kernel's history keeps after their deletion, so that the live count
// shows what a target left behind.
void clear_kernel_history();
// Clears the history when the target returns, whichever way.
struct HistoryCleared {
    ~HistoryCleared() { clear_kernel_history(); }
};

// Starts the modules of the sketches and registers their stored classes; idempotent.
void start_sketches();

// Starts what the targets need (the modeller, the attribute and persistent classes); idempotent.
void start();

}  // namespace cae_fuzz
