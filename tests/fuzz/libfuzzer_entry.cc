// libFuzzer entry of one fuzz target (CAE_FUZZ_TARGET names it; see fuzz_targets.h). Built only
// with clang and CAE_FUZZ=ON: fuzz_<target> corpus/<target>/ runs the fuzzer over the seeds.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cae_fuzz::CAE_FUZZ_TARGET(data, size);
    return 0;
}
