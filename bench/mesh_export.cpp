// The mesh writers on tetrahedral meshes of about 1 and 2 million elements (a cube grid, six
// tetrahedra a cube, with the triangles of its skin): each format's write time, bytes and peak
// memory growth while writing (measured in a forked process: its high-water resident size
// minus its resident size before), and the growth from 1 to 2 million. Beside ours, when the
// gmsh program is on the PATH, the same mesh written by gmsh's own writers: gmsh reads our MSH
// file and writes the format; its write time is that run's time less the time of a run that
// only reads (both wall clock, in one run of this program).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "gme/impl/gme_Mesh.h"
#include "gme_BenchMeshes.h"
#include "mwr/impl/mwr_ElementFaces.h"
#include "mwr/impl/mwr_Export.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    std::unique_ptr<gme_Mesh> record;
    std::unique_ptr<mwr_ExportMesh> mesh;
    unsigned tets = 0;
};

// The grid's tetrahedra with the triangles of its skin as a second class, all on one cell and
// one face.
Case& Get(int size) {
    static std::unique_ptr<Case> cache[2];
    if (!cache[size]) {
        auto c = std::make_unique<Case>();
        const bench_gme::Input in = bench_gme::TetGrid(size == 0 ? 1000000u : 2000000u);
        c->tets = in.elements;
        auto volume = bench_gme::Build(in);
        mwr_ExportMesh solids(*volume);
        std::vector<int> skin;
        for (const auto& [element, face] : mwr_SkinFaces(solids)) {
            std::array<int, 4> corners{};
            mwr_SolidFaceCorners(solids, unsigned(element), face, corners);
            skin.insert(skin.end(), corners.begin(), corners.begin() + 3);
        }
        volume->GetElementDataToModify().AppendClass(
            bme_ElementClass::ConstructObject(int(skin.size() / 3), "S3", skin.data(), 3));
        c->record = std::move(volume);
        c->mesh = std::make_unique<mwr_ExportMesh>(*c->record);
        std::vector<int> elementEntity(c->record->GetNumElems(), 1);
        for (unsigned e = c->tets; e < c->record->GetNumElems(); ++e) elementEntity[e] = 0;
        c->mesh->SetEntities({{2, 1}, {3, 1}}, std::vector<int>(c->record->GetNumNodes(), -1), std::move(elementEntity));
        c->mesh->Quality();
        cache[size] = std::move(c);
    }
    return *cache[size];
}

const char* const kFiles[] = {"mesh.inp", "mesh.msh", "mesh.bin.msh", "mesh.vtu", "mesh.stl"};

fs::path Folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bench_mesh_export_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

long StatusKB(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

// Peak resident growth of one write, in a child process so that each write starts afresh.
double PeakGrowthMB(const mwr_ExportMesh& mesh, const fs::path& file) {
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fd[0]);
        // The free heap the mesh's making left resident goes back first, or the write's
        // allocations would reuse it unseen; then the high-water mark is reset.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKB("VmRSS:");
        std::vector<std::string> notes;
        mwr_WriteMesh(mesh, file.string(), notes);
        const long grew = StatusKB("VmHWM:") - before;
        if (::write(fd[1], &grew, sizeof grew) != sizeof grew) _exit(1);
        _exit(0);
    }
    ::close(fd[1]);
    long grew = -1;
    if (::read(fd[0], &grew, sizeof grew) != sizeof grew) grew = -1;
    ::close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return grew / 1024.0;
}

void BM_Write(benchmark::State& state) {
    Case& c = Get(static_cast<int>(state.range(0)));
    const fs::path file = Folder() / kFiles[state.range(1)];
    for (auto _ : state) {
        std::vector<std::string> notes;
        mwr_WriteMesh(*c.mesh, file.string(), notes);
    }
    state.SetLabel(kFiles[state.range(1)]);
    state.counters["tets"] = c.tets;
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    state.counters["peakMB"] = PeakGrowthMB(*c.mesh, file);
}

// gmsh's run reading our MSH file and writing one format, and its peak resident size. A small
// Python process starts gmsh and reports its child's peak: a process forked from this one would
// carry this one's peak (the mesh) as its own through the exec.
double GmshSeconds(const std::string& args, long& peakKB) {
    const std::string command =
        "/usr/bin/python3 -c 'import resource, subprocess, sys; subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, "
        "stderr=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' gmsh " + args;
    const auto start = std::chrono::steady_clock::now();
    FILE* p = ::popen(command.c_str(), "r");
    peakKB = 0;
    if (p) {
        if (std::fscanf(p, "%ld", &peakKB) != 1) peakKB = 0;
        ::pclose(p);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// gmsh's own writers: msh41 text, msh41 binary, the deck, legacy VTK (its nearest to ours).
void BM_GmshWrite(benchmark::State& state) {
    if (std::system("command -v gmsh > /dev/null 2>&1") != 0) {
        state.SkipWithError("gmsh is not on the PATH");
        return;
    }
    Case& c = Get(static_cast<int>(state.range(0)));
    const fs::path source = Folder() / "source.bin.msh";
    std::vector<std::string> notes;
    mwr_WriteMesh(*c.mesh, source.string(), notes);
    // gmsh's format option and the file it writes.
    static const char* const kFormat[][2] = {
        {"-format inp", "g.inp"}, {"-format msh41", "g.msh"}, {"-format msh41 -bin", "g.bin.msh"}, {"-format vtk", "g.vtk"}};
    const int k = static_cast<int>(state.range(1));
    // The paths hold no quote or space: the bench's own temporary folder.
    std::string read = source.string();
    read += " -0 -o ";
    read += (Folder() / "g.geo_unrolled").string();
    std::string write = source.string();
    write += " -0 ";
    write += kFormat[k][0];
    write += " -o ";
    write += (Folder() / kFormat[k][1]).string();
    for (auto _ : state) {
        long readPeak = 0, writePeak = 0;
        const double readOnly = GmshSeconds(read, readPeak);
        const double both = GmshSeconds(write, writePeak);
        state.SetIterationTime(std::max(1e-6, both - readOnly));
        state.counters["peakMB"] = writePeak / 1024.0;
        state.counters["MB"] = static_cast<double>(fs::file_size(Folder() / kFormat[k][1])) / 1e6;
    }
    state.SetLabel(kFormat[k][1]);
    state.counters["tets"] = c.tets;
}

}  // namespace

// size: 0 one million, 1 two million; format: kFiles.
BENCHMARK(BM_Write)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GmshWrite)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
