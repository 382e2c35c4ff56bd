#pragma once
// What the benchmarks on real parts share: the parts folder (CAE_PARTS_DIR, else examples/parts
// of the source tree), its STEP files, and a part read as a host reads it (Open CASCADE's STEP
// reader, then the kernel's entry for outside bodies).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <STEPControl_Reader.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"

namespace bench_parts {

namespace fs = std::filesystem;

inline fs::path PartsDir() {
    if (const char* env = std::getenv("CAE_PARTS_DIR")) return env;
    fs::path source(__FILE__);
    if (source.is_relative()) source = fs::read_symlink("/proc/self/exe").parent_path() / source;
    return source.parent_path().parent_path() / "examples" / "parts";
}

// A part as the benchmarks hold it: its name, the shape read and the body made from it.
struct part {
    std::string name;
    TopoDS_Shape shape;
    BODY* body = nullptr;
};

// The STEP files of the parts folder (and of its components folder when asked), sorted.
inline std::vector<fs::path> PartFiles(bool with_components) {
    std::vector<fs::path> files;
    std::vector<fs::path> dirs{PartsDir()};
    if (with_components) dirs.push_back(PartsDir() / "components");
    for (const fs::path& dir : dirs) {
        if (!fs::is_directory(dir)) continue;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".step" || e.path().extension() == ".stp") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The shape of the file and the body made from it; false when either fails.
inline bool ReadPart(const fs::path& file, TopoDS_Shape& shape, BODY*& body) {
    STEPControl_Reader rd;
    if (rd.ReadFile(file.string().c_str()) != IFSelect_RetDone || rd.TransferRoots() == 0) return false;
    shape = rd.OneShape();
    return api_body_from_host_shape(shape, body).ok();
}

// A benchmark program over the parts: starts the modeller, reads every part into a Part (a
// part, or a class derived from it; a part that does not read is left out), lets prepare register the
// part's benchmarks (false: leave the part out), and runs them.
template <class Part, class Prepare>
int RunOnParts(int argc, char** argv, bool with_components, Prepare prepare) {
    benchmark::Initialize(&argc, argv);
    kernel_fixtures::start_modeller();
    std::vector<std::unique_ptr<Part>> parts;
    for (const fs::path& f : PartFiles(with_components)) {
        auto p = std::make_unique<Part>();
        p->name = f.stem().string();
        if (!ReadPart(f, p->shape, p->body) || !prepare(*p)) continue;
        parts.push_back(std::move(p));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_parts
