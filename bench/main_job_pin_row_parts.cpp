// The main job on a pin row of n pins (a connector's body with a pin through it at each pitch),
// n = 10, 40, 160: the part_mesh program beside this benchmark runs on the row's STEP file at
// its default size, and, when the open mesher (gmsh) is on the PATH, the open mesher on the same
// file with curvature sizing at the job's element size (gmsh -3 -clmax <size> -clcurv 8). The
// counters give both wall times, their ratio, each stage of the job that grows with the part
// (surface mesh, surface check, quality, store) and the elements; from one n to the next the
// faces grow 4 times, and so should every time (a stage growing faster is work repeated per
// face or per pair of faces).
//   CAE_PIN_ROW_MAX=N leaves out the rows of more than N pins; CAE_PIN_ROW_KEEP=DIR keeps the
//   rows' STEP files there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <STEPControl_Writer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>
#include <unistd.h>

#include "fixtures/command_output.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPitch = 2.54;

// The body (a bar of n pitches with a round socket hole at each) with a square pin standing in
// each hole and through the bar's floor: faces and edges grow with n, the volume as n.
TopoDS_Shape PinRow(int n) {
    const double length = n * kPitch;
    TopoDS_Shape body = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), length, 5.0, 8.5).Shape();
    TopTools_ListOfShape holes, pins, args;
    for (int i = 0; i < n; ++i) {
        const double x = (i + 0.5) * kPitch;
        holes.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 2.5, 2.0), gp::DZ()), 0.8, 7.0).Shape());
        pins.Append(BRepPrimAPI_MakeBox(gp_Pnt(x - 0.32, 2.18, -3.0), 0.64, 0.64, 9.5).Shape());
    }
    args.Append(body);
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(args);
    cut.SetTools(holes);
    cut.Build();
    if (!cut.IsDone()) return {};
    TopTools_ListOfShape cutBody;
    cutBody.Append(cut.Shape());
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(cutBody);
    fuse.SetTools(pins);
    fuse.Build();
    return fuse.IsDone() ? fuse.Shape() : TopoDS_Shape();
}

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string Quoted(const fs::path& p) {
    std::string q = "'";
    q += p.string();
    q += "'";
    return q;
}

double Seconds(const std::string& command, std::string& out, int& status) {
    const auto start = std::chrono::steady_clock::now();
    status = command_fixtures::RunCommand(command, out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Figure(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::stod(m[1]) : -1.0;
}

void BM_PinRow(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    if (const char* most = std::getenv("CAE_PIN_ROW_MAX"); most && n > std::atoi(most))
        return st.SkipWithError("left out by CAE_PIN_ROW_MAX");
    const char* keep = std::getenv("CAE_PIN_ROW_KEEP");
    const fs::path dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("cae_pin_row_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path step = dir / ("pin_row_" + std::to_string(n) + ".step");
    {
        const TopoDS_Shape row = PinRow(n);
        if (row.IsNull()) return st.SkipWithError("the pin row could not be built");
        STEPControl_Writer writer;
        if (writer.Transfer(row, STEPControl_AsIs) != IFSelect_RetDone || writer.Write(step.c_str()) != IFSelect_RetDone)
            return st.SkipWithError("the pin row could not be written");
    }
    const bool open = std::system("command -v gmsh >/dev/null 2>&1") == 0;
    std::map<std::string, double> c;
    for (auto _ : st) {
        std::string out;
        int status = 0;
        c["ours_s"] = Seconds(Quoted(BuildDir() / "part_mesh") + " " + Quoted(step) + " --out " + Quoted(dir / "out") + " 2>&1",
                              out, status);
        if (status != 0) return st.SkipWithError("part_mesh failed on the pin row");
        for (const std::string stage : {"surface mesh", "surface check", "quality", "store"}) {
            std::string pattern = "time: ";
            pattern += stage;
            pattern += R"(\s+([0-9.]+) s)";
            std::string name = stage;
            name += "_s";
            c[name] = Figure(out, pattern);
        }
        c["faces"] = Figure(out, R"(part: ([0-9]+) faces)");
        c["tets"] = Figure(out, R"(C3D4 ([0-9]+))");
        const double h = Figure(out, R"(at element size ([0-9.e+-]+):)");
        if (!open || h <= 0.0) continue;
        char size[32];
        std::snprintf(size, sizeof size, "%.9g", h);
        std::string gmshOut;
        c["gmsh_s"] = Seconds("gmsh -3 -clmax " + std::string(size) + " -clcurv 8 " + Quoted(step) + " -o " +
                                  Quoted(dir / "open.msh") + " 2>&1",
                              gmshOut, status);
        if (status == 0) c["ours/gmsh"] = c["ours_s"] / c["gmsh_s"];
    }
    for (const auto& [name, value] : c) st.counters[name] = value;
    std::error_code ec;
    if (!keep) fs::remove_all(dir, ec);
}
BENCHMARK(BM_PinRow)->Arg(10)->Arg(40)->Arg(160)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
