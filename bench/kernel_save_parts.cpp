// Save and restore of real parts: on each part of the parts folder and of its components folder
// (CAE_PARTS_DIR, else examples/parts of the source tree), the kernel's text and binary save of
// the part's body followed by its restore, against Open CASCADE's own text (BRepTools) and
// binary (BinTools) write and read of the same shape, each through a file of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>

#include "bench_parts.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"

namespace fs = std::filesystem;

namespace {

using Part = bench_parts::part;

std::string Scratch(const char* what) {
    return (fs::temp_directory_path() / ("kernel_save_parts_" + std::to_string(::getpid()) + what)).string();
}

void KernelSaveRestore(benchmark::State& st, const Part* p, bool text) {
    const std::string path = Scratch(text ? ".txt" : ".bin");
    ENTITY_LIST out;
    out.add(p->body);
    for (auto _ : st) {
        FILE* fp = std::fopen(path.c_str(), "w+b");
        if (!fp || !api_save_entity_list(fp, text, out).ok()) st.SkipWithError("the save failed");
        std::rewind(fp);
        ENTITY_LIST back;
        if (!api_restore_entity_list(fp, text, back).ok()) st.SkipWithError("the restore failed");
        std::fclose(fp);
        st.PauseTiming();
        for (ENTITY* e : back) api_del_entity(e);
        st.ResumeTiming();
    }
    fs::remove(path);
}

void OpenCascadeWriteRead(benchmark::State& st, const Part* p, bool text) {
    const std::string path = Scratch(text ? ".brep" : ".bbin");
    for (auto _ : st) {
        TopoDS_Shape back;
        bool ok = false;
        if (text) {
            BRep_Builder bb;
            ok = BRepTools::Write(p->shape, path.c_str()) && BRepTools::Read(back, path.c_str(), bb);
        } else {
            ok = BinTools::Write(p->shape, path.c_str()) && BinTools::Read(back, path.c_str());
        }
        if (!ok) st.SkipWithError("the write or read failed");
        benchmark::DoNotOptimize(back);
    }
    fs::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    return bench_parts::RunOnParts<Part>(argc, argv, true, [](const Part& p) {
        for (bool text : {true, false}) {
            const std::string form = text ? "/text" : "/binary";
            benchmark::RegisterBenchmark(("KernelSaveRestore/" + p.name + form).c_str(), KernelSaveRestore, &p, text)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("OpenCascadeWriteRead/" + p.name + form).c_str(), OpenCascadeWriteRead, &p,
                                         text)
                ->Unit(benchmark::kMillisecond);
            bench_parts::Compare(text ? "save-restore-text" : "save-restore-binary",
                                 "KernelSaveRestore/" + p.name + form, "OpenCascadeWriteRead/" + p.name + form);
        }
        return true;
    });
}
