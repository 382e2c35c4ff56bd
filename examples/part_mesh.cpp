// The main job on a real part: a STEP file in, a checked mesh out, stored and drawn. The program
// is a host application of the library: it reads the part with Open CASCADE's STEP reader (the
// host's job), hands the body to the library through the kernel's entry for outside bodies, and
// from then on drives the library's geometric model, mesh controls, meshers, quality measures,
// model database and recording renderer.
//
//   part_mesh [PART.step] [options]      (part_mesh --help lists them)
//   part_mesh FOLDER [options]            (every STEP file in it: a line per part, a total)
//   part_mesh --list FILE.mdb
//
// Default part: examples/parts/i14o_s7.step. The element size is H, or F times the diagonal of
// the part's bounding box (without either, a tenth of it but at most half the box's smallest
// extent), halved N times. The tetrahedra come from the GHS3D
// bridge, or the TGrid bridge when that one fails (auto, the default), or from the one named. The
// surface mesh is made face by face at the element size, its boundary nodes at the edge seeds:
// each face first from its boundary in its parameter plane (the library's free face mesher), and
// where that fails by fitting its display facets to the seeds (--fit: the facet fit alone); free
// triangles, or with --quad quad-dominant by the QMorph mesher on those triangles (the
// tetrahedra then fill the boundary of its triangles and of its quads split along their shorter
// diagonals, so that surface and volume conform); with --facets it is the faces' display facets
// as they are. With --delaunay (free triangles) faces closed round their surface are split along
// their seams first, so that they too can go the road from the boundary; the summary lists which
// faces went which way and why. With --virtual or --tour, after the model, the library's
// automatic virtual topology chooses the edges and vertices to ignore at the element size (short
// edges, small faces, slivers, small corners, redundant splits; see part_mesh/virtual_topology.h
// for the limits) and the faces that would merge; with --virtual it builds those virtual faces and edges into the part's model and shows
// the model's summary before and after: the seeds, the face meshers, the tetrahedra and the stored
// model then take the virtual faces and edges. Writes
// DIR/<part>.mdb (the model database) and DIR/<part>.svg (the picture of the surface mesh); DIR
// defaults to main_job_out and is the program's working folder while the job runs (the library's
// working files go there).
// Exit status: 0 done, 1 the part could not be read or meshed, 2 bad arguments (or a size whose
// estimate is too large to finish), 130 interrupted.
// This file is the driver: the options, the output folder, a folder's parts each by a run of its
// own, and the library's start and stop. One part's run is part_mesh/job_road (its stages run and
// timed by part_mesh/stages), its summary part_mesh/job_summary.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "cae/impl/CAE_Module.h"
#include "part_mesh/database_list.h"
#include "part_mesh/folder_job.h"
#include "part_mesh/job_road.h"
#include "part_mesh/options.h"
#include "mwr/impl/mwr_Export.h"
#include "part_mesh/step_part.h"
#include "part_mesh/terminal.h"

namespace {

// Makes the paths absolute and the output folder the working folder, so that the library's
// working files (the kernel's check log, opened when the library starts) go there too.
// The output folder is made and tried with a file of its own before anything is meshed, so that
// a folder the run could not write ends it at once.
bool EnterOutputFolder(Options& o) {
    std::error_code ec;
    o.part = std::filesystem::absolute(o.part, ec).string();
    o.out = std::filesystem::absolute(o.out, ec).string();
    for (std::string& file : o.exports) file = std::filesystem::absolute(file, ec).string();
    if (std::filesystem::exists(o.out, ec) && !std::filesystem::is_directory(o.out, ec)) {
        std::fprintf(stderr, "error: the output folder %s is a file, not a folder\n", o.out.c_str());
        return false;
    }
    std::filesystem::create_directories(o.out, ec);
    if (!std::filesystem::is_directory(o.out) || ::chdir(o.out.c_str()) != 0) {
        std::fprintf(stderr, "error: the output folder %s cannot be made%s%s\n", o.out.c_str(), ec ? ": " : "",
                     ec ? ec.message().c_str() : "");
        return false;
    }
    const std::string trial = (std::filesystem::path(o.out) / ".part_mesh_write_check").string();
    std::FILE* f = std::fopen(trial.c_str(), "w");
    const bool written = f && std::fputs("x", f) >= 0;
    if (f) std::fclose(f);
    std::filesystem::remove(trial, ec);
    if (!written) {
        std::fprintf(stderr, "error: the output folder %s cannot be written\n", o.out.c_str());
        return false;
    }
    // The export files' formats and folders, before anything is meshed.
    for (const std::string& file : o.exports) {
        std::string why;
        if (!mwr_CheckExportPath(file, why)) {
            std::fprintf(stderr, "error: --export %s\n", why.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocks of 4 MB and more (a mesh's arrays, a stored row's bytes) are mapped on their own and
    // given back when freed. The allocator otherwise raises that bound to the largest block freed
    // so far, and the stages' copies of a mesh, freed between stages, stayed resident: about
    // 10 MB of the peak at a million tetrahedra.
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
    // That bound set, the allocator gives the free memory at the top of its heap back to the
    // system from 128 KB on, and takes it again at the next block: the engine's surface mesher
    // works each face in blocks of a megabyte, freed when the face is done, so every face's
    // blocks were mapped anew, zeroed and faulted in page by page (a sixth of the model stage's
    // time on a connector of 494 faces, a tenth of the surface mesh's). Up to 8 MB stays kept.
#ifdef M_TRIM_THRESHOLD
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
    Options o;
    std::string why;
    if (!ParseOptions(argc, argv, std::string(CAE_EXAMPLES_DIR) + "/parts/i14o_s7.step", o, why)) {
        std::fprintf(stderr, "error: %s\n%s(part_mesh --help explains every option)\n", why.c_str(), UsageLine());
        return 2;
    }
    if (o.help) {
        std::printf("%s\n%s", UsageLine(), HelpText());
        return 0;
    }
    // A folder: every STEP file in it, each by a run of this program of its own.
    if (o.list.empty() && std::filesystem::is_directory(o.part)) {
        const std::vector<std::string> args = PartRunArguments(argc, argv, o.part);
        if (!EnterOutputFolder(o)) return 2;
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        return RunFolder(ec ? std::string("/proc/self/exe") : self.string(), o.part, args, o.out);
    }
    if (o.list.empty() && !EnterOutputFolder(o)) return 2;
    SetStepMessages(o.verbose);
    int components = 0;
    CAE_Module_initialize(components);
    InstallTerminal();
    int status = 1;
    if (!o.list.empty()) {
        status = ListDatabase(o.list, why) ? 0 : 1;
        if (status != 0) std::fprintf(stderr, "error: %s\n", why.c_str());
    } else {
        status = RunJob(o);
    }
    UninstallTerminal();
    CAE_Module_finalize(components);
    if (components != 0) {
        std::fprintf(stderr, "error: %d library components still up after the stop\n", components);
        if (status == 0) status = 1;
    }
    return status;
}
