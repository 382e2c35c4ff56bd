// The main job on a real part: a STEP file in, a checked mesh out, stored and drawn. The program
// is a host application of the library: it reads the part with Open CASCADE's STEP reader (the
// host's job), hands the body to the library through the kernel's entry for outside bodies, and
// from then on drives the library's geometric model, mesh controls, meshers, quality measures,
// model database and recording renderer.
//
//   part_mesh [PART.step] [--size H | --fraction F] [--refine N] [--mesher ghs|tgrid|auto] [--quad]
//             [--facets] [--delaunay] [--virtual] [--out DIR]
//
// Default part: examples/parts/i14o_s7.step. The element size is H, or F (default 0.1) times
// the diagonal of the part's bounding box, halved N times. The tetrahedra come from the GHS3D
// bridge, or the TGrid bridge when that one fails (auto, the default), or from the one named. The
// surface mesh is made face by face at the element size, its boundary nodes at the edge seeds:
// free triangles by the triangle refiner, or with --quad quad-dominant by the QMorph mesher (the
// tetrahedra then fill the boundary of its triangles and of its quads split along their shorter
// diagonals, so that surface and volume conform); with --facets it is the faces' display facets
// as they are. With --delaunay (free triangles) each face, planar or curved, starts from its
// conforming Delaunay triangulation in its parameter plane in place of its facets (faces closed
// round their surface split along their seams first), then goes the same way to the seeds and the
// element size; a face that road fails on is fitted from its facets, and the summary lists which
// faces went which way and why. After the model, the library's automatic virtual topology chooses the edges and
// vertices to ignore at the element size (short edges, small faces, slivers, small corners,
// redundant splits; see part_mesh/virtual_topology.h for the limits) and the faces that would
// merge; with --virtual it builds those virtual faces and edges on a copy of the model and shows
// the model's summary before and after. The mesh is always made on the real faces. Writes
// DIR/<part>.mdb (the model database) and DIR/<part>.svg (the picture of the surface mesh); DIR
// defaults to main_job_out and is the program's working folder while the job runs (the library's
// working files go there).
// Exit status: 0 done, 1 the part could not be read or meshed, 2 bad arguments, 130 interrupted.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "cae/impl/CAE_Module.h"
#include "part_mesh/feature_list.h"
#include "part_mesh/part_job.h"
#include "part_mesh/step_part.h"
#include "part_mesh/terminal.h"

namespace {

struct Options {
    std::string part = std::string(CAE_EXAMPLES_DIR) + "/parts/i14o_s7.step";
    double size = 0.0;
    double fraction = 0.1;
    int refine = 0;
    std::string mesher = "auto";
    bool quad = false;
    bool facets = false;
    bool delaunay = false;
    bool virtualTopology = false;
    std::string out = "main_job_out";
};

int Usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: part_mesh [PART.step] [--size H | --fraction F] [--refine N] [--mesher ghs|tgrid|auto] "
                 "[--quad] [--facets] [--delaunay] [--virtual] [--out DIR]\n",
                 why);
    return 2;
}

bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end && *end == '\0' && std::isfinite(value);
}

struct StageTime {
    std::string name;
    double seconds;
};

enum class Outcome { kDone, kFailed, kInterrupted };

// Runs one stage: its time is recorded; a failure or an interrupt ends it with a message.
class Stages {
public:
    Outcome Run(const char* name, const std::function<void()>& work) {
        if (InterruptRequested()) return Interrupted(name);
        std::printf("stage: %s\n", name);
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        Outcome result = Outcome::kDone;
        try {
            work();
        } catch (const uti_InterruptedException&) {
            result = Interrupted(name);
        } catch (const JobError& e) {
            result = Failed(name, e.what());
        } catch (const nex_Exception& e) {
            result = Failed(name, e.AsString().CStr());
        } catch (const std::exception& e) {
            result = Failed(name, e.what());
        }
        EndProgressLine();
        m_Times.push_back({name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()});
        if (result == Outcome::kDone && InterruptRequested()) result = Interrupted(name);
        return result;
    }
    const std::vector<StageTime>& Times() const { return m_Times; }

private:
    Outcome Interrupted(const char* name) {
        EndProgressLine();
        std::fprintf(stderr, "interrupted by the user during the %s stage\n", name);
        return Outcome::kInterrupted;
    }
    Outcome Failed(const char* name, const std::string& text) {
        EndProgressLine();
        std::fprintf(stderr, "error: %s: %s\n", name, text.c_str());
        return Outcome::kFailed;
    }
    std::vector<StageTime> m_Times;
};

std::string List(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

// What the virtual-topology stage chose, as it goes.
void PrintChoice(const VirtualFacts& v, double elementSize) {
    const IgnoreLimits& l = v.limits;
    std::printf("  at element size %.6g: edges shorter than %.6g, faces smaller than %.6g, slivers over %g:1, corners "
                "under %g deg; creases of %g deg or more kept\n",
                elementSize, l.shortEdge, l.smallFace, l.sliverRatio, l.cornerAngle, l.featureAngle);
    std::printf("  shortest edge %.6g, smallest face %.6g\n", v.shortestEdge, v.smallestFace);
    if (v.NothingToIgnore()) {
        std::printf("  nothing to ignore\n");
        return;
    }
    if (!v.edges.empty()) std::printf("  edges to ignore: %s\n", List(v.edges).c_str());
    if (!v.vertices.empty()) std::printf("  vertices to ignore: %s\n", List(v.vertices).c_str());
    for (const std::vector<int>& group : v.faceGroups) std::printf("  faces that merge: %s\n", List(group).c_str());
    if (v.built)
        std::printf("  built: %s -> %s; %d virtual faces of several faces, %d virtual edges of several edges\n",
                    v.before.c_str(), v.after.c_str(), v.mergedFaces, v.mergedEdges);
}

// The summary's line on the virtual topology.
std::string VirtualSummary(const VirtualFacts& v) {
    char text[160];
    if (v.NothingToIgnore()) {
        std::snprintf(text, sizeof text, "nothing to ignore (shortest edge %.6g, smallest face %.6g)", v.shortestEdge,
                      v.smallestFace);
        return text;
    }
    std::size_t merging = 0;
    for (const std::vector<int>& group : v.faceGroups) merging += group.size();
    std::snprintf(text, sizeof text, "%zu edges and %zu vertices to ignore, ", v.edges.size(), v.vertices.size());
    std::string line = text;
    if (merging == 0) {
        line += "no faces merge";
    } else {
        std::snprintf(text, sizeof text, "%zu faces merge into %zu", merging, v.faceGroups.size());
        line += text;
    }
    if (v.built)
        line += "; built on a copy of the model: " + v.before + " -> " + v.after;
    else
        line += "; not built (--virtual builds it)";
    // The meshing stages take the real faces: on virtual faces the seeds, the face meshers and
    // the stored model do not work yet.
    return line + "; the mesh is made on the real faces";
}

int Status(Outcome o) { return o == Outcome::kInterrupted ? 130 : 1; }

// Makes the paths absolute and the output folder the working folder, so that the library's
// working files (the kernel's check log, opened when the library starts) go there too.
bool EnterOutputFolder(Options& o) {
    std::error_code ec;
    o.part = std::filesystem::absolute(o.part, ec).string();
    o.out = std::filesystem::absolute(o.out, ec).string();
    std::filesystem::create_directories(o.out, ec);
    if (!std::filesystem::is_directory(o.out) || ::chdir(o.out.c_str()) != 0) {
        std::fprintf(stderr, "error: the output folder %s cannot be made\n", o.out.c_str());
        return false;
    }
    return true;
}

int RunJob(const Options& o) {
    std::error_code ec;
    const std::string stem = std::filesystem::path(o.part).stem().string();
    const std::string database = (std::filesystem::path(o.out) / (stem + ".mdb")).string();
    const std::string picture = (std::filesystem::path(o.out) / (stem + ".svg")).string();

    // Each run starts a new model database of its own.
    std::filesystem::remove(database, ec);

    std::string why;
    std::unique_ptr<SurfaceMesher> surfaceMesher = MakeSurfaceMesher(o.quad, o.facets, why, o.delaunay);
    if (!surfaceMesher) {
        std::fprintf(stderr, "error: %s\n", why.c_str());
        return 1;
    }

    Stages stages;
    cax_BODY body{nullptr};
    Outcome r = stages.Run("read", [&] {
        std::string error;
        body = ReadStepPart(o.part, error);
        if (!body.body) throw JobError(error);
    });
    if (r != Outcome::kDone) return Status(r);

    PartJob job(body);
    ModelFacts model;
    VirtualFacts virtualFacts;
    SeedFacts seeds;
    SurfaceMesh surface;
    VolumeMesh volume;
    QualityFacts quality;
    StoreFacts stored;
    FeatureListFacts featureList;
    const double size = o.size > 0 ? o.size : 0.0;
    const double fraction = o.fraction;
    const double halving = std::ldexp(1.0, -o.refine);
    std::vector<std::pair<const char*, std::function<void()>>> road = {
        {"model", [&] { model = job.BuildModel(); }},
        {"virtual topology",
         [&] {
             const double elementSize = (size > 0 ? size : fraction * model.partSize) * halving;
             virtualFacts = job.VirtualTopology(elementSize, o.virtualTopology);
             PrintChoice(virtualFacts, elementSize);
         }},
        {"controls", [&] { seeds = job.ApplyControls(size * halving, fraction * halving); }},
        // The model with its seeds is saved before meshing: an interrupted run keeps it.
        {"save model", [&] { job.Store(database, nullptr, nullptr, false); }},
        {"surface mesh",
         [&] {
             surface = job.MeshSurface(*surfaceMesher, seeds.elementSize);
             std::printf("  %d nodes, %d triangles, %d quads\n", surface.Nodes(), surface.Triangles(), surface.Quads());
         }},
        {"volume mesh", [&] { volume = job.MeshVolume(surface, o.mesher); }},
        {"quality", [&] { quality = job.Evaluate(surface, &volume); }},
        {"store", [&] { stored = job.Store(database, &surface, &volume, true); }},
        {"feature list", [&] { featureList = KeepPartInFeatureList(database); }},
        {"picture",
         [&] {
             job.Draw(surface, picture,
                      stem + ": " + std::to_string(surface.Triangles()) + " surface triangles" +
                          (surface.Quads() ? " and " + std::to_string(surface.Quads()) + " quads" : std::string()) +
                          (o.facets ? " (display facets)" : ""));
         }},
    };
    // The Delaunay road splits the faces closed round their surface before the seeds are set.
    if (o.delaunay)
        road.insert(road.begin() + 2,
                    {"face splits", [&] {
                         const DelaunaySplitFacts split = job.SplitForDelaunay(model);
                         std::printf("  %d face%s split along seams: %d faces become %d%s%s\n", split.periodic,
                                     split.periodic == 1 ? "" : "s", split.facesBefore, split.facesAfter,
                                     split.refused.empty() ? "" : "; the kernel refused faces ", split.refused.c_str());
                     }});
    for (const auto& [name, work] : road) {
        r = stages.Run(name, work);
        if (r != Outcome::kDone) {
            if (r == Outcome::kInterrupted && std::filesystem::exists(database))
                std::fprintf(stderr, "the model database %s keeps the last saved model\n", database.c_str());
            return Status(r);
        }
    }

    std::printf("\nsummary of %s\n", o.part.c_str());
    std::printf("part: %d faces, %d edges, %d vertices, %d cells, volume %.6g, size %.6g\n", model.faces,
                model.edges, model.vertices, model.cells, model.volume, model.partSize);
    std::printf("geometric model: %s\n", model.summary.c_str());
    std::printf("feature list: %d features in regeneration order: %s; saved and read back: %s\n",
                featureList.features, featureList.order.c_str(),
                featureList.same ? "the same model summary" : featureList.difference.c_str());
    std::printf("virtual topology: %s\n", VirtualSummary(virtualFacts).c_str());
    std::printf("controls: element size %.6g, %d elements along %d edges after curvature refinement, "
                "propagation and matching (%d from the part seed's own counts)\n",
                seeds.elementSize, seeds.elementsAlongEdges, seeds.edges, seeds.elementsBeforeCurvature);
    if (seeds.matchMessage.empty())
        std::printf("intervals: %d mapped faces matched\n", seeds.mappedFaces);
    else
        std::printf("intervals: %d mapped faces, no match (%s; %zu faces in conflict)\n", seeds.mappedFaces,
                    seeds.matchMessage.c_str(), seeds.conflictFaces.size());
    std::printf("surface mesh: %s\n", surface.method.c_str());
    std::printf("smoothing: %s\n", surface.smoothing.c_str());
    if (surface.delaunayRoad) {
        std::printf("Delaunay road: %d face%s from the triangulation, %zu fitted from facets", surface.delaunayFaces,
                    surface.delaunayFaces == 1 ? "" : "s", surface.fittedFaces.size());
        std::string failed;
        for (const std::string& f : surface.delaunayFailures) failed += (failed.empty() ? "" : "; ") + f;
        std::printf("%s%s%s\n", failed.empty() ? "" : " (failed: ", failed.c_str(), failed.empty() ? "" : ")");
    }
    if (surface.edgeSeeds > 0)
        std::printf("edge seeds: %d of %d inside the edges are surface nodes\n", surface.seedNodes, surface.edgeSeeds);
    std::printf("volume mesh: %s, tetrahedra%s\n", volume.mesher.c_str(),
                surface.Quads() ? " from the surface's triangles and its quads split along their shorter diagonals "
                                  "(surface and volume conform: each quad is two tetrahedron faces)"
                                : " on the surface's triangles");
    std::printf("nodes: surface %d, volume %d\n", surface.Nodes(), volume.Nodes());
    std::printf("elements: S3 %d, S4 %d, C3D4 %d\n", surface.Triangles(), surface.Quads(), volume.Tets());
    std::printf("tetrahedra volume: %.6g (part %.6g)\n", volume.volume, model.volume);
    for (const TypeQuality* t : {&quality.triangles, &quality.quads, &quality.tets}) {
        if (t->count == 0) continue;
        if (t != &quality.quads)
            std::printf("shape factor %s: 0-0.2 %d, 0.2-0.4 %d, 0.4-0.6 %d, 0.6-0.8 %d, 0.8-1 %d; worst %.3g\n",
                        t->type.c_str(), t->shapeBins[0], t->shapeBins[1], t->shapeBins[2], t->shapeBins[3],
                        t->shapeBins[4], t->worstShape);
        else
            std::printf("angular deviation S4: <10 %d, 10-20 %d, 20-30 %d, 30-45 %d, >45 %d; largest %.2f deg, "
                        "largest corner angle %.2f deg, largest aspect ratio %.3g\n",
                        quality.quadShape.deviationBins[0], quality.quadShape.deviationBins[1],
                        quality.quadShape.deviationBins[2], quality.quadShape.deviationBins[3],
                        quality.quadShape.deviationBins[4], quality.quadShape.largestDeviation,
                        quality.quadShape.largestAngle, quality.quadShape.largestAspectRatio);
        std::printf("smallest angle %s: <10 %d, 10-20 %d, 20-30 %d, 30-40 %d, >40 %d; smallest %.2f deg\n",
                    t->type.c_str(), t->angleBins[0], t->angleBins[1], t->angleBins[2], t->angleBins[3],
                    t->angleBins[4], t->smallestAngle);
    }
    std::printf("scaled jacobian C3D4: <0.2 %d, 0.2-0.4 %d, 0.4-0.6 %d, 0.6-0.8 %d, 0.8-1 %d; min %.3g, mean %.3f\n",
                quality.jacobianBins[0], quality.jacobianBins[1], quality.jacobianBins[2], quality.jacobianBins[3],
                quality.jacobianBins[4], quality.minScaledJacobian, quality.meanScaledJacobian);
    std::printf("inverted: %d (C3D4 %d, S4 %d)\n", quality.inverted, quality.inverted - quality.invertedQuads,
                quality.invertedQuads);
    std::printf("solver element checks: %d failed\n", quality.solverFailures);
    for (const WorstElement& w : quality.worst) {
        if (w.face)
            std::printf("worst: %s %d on face %d, shape factor %.3g, smallest angle %.2f deg\n", w.type.c_str(),
                        w.index, w.face, w.shape, w.smallAngle);
        else
            std::printf("worst: %s %d, shape factor %.3g, smallest face angle %.2f deg\n", w.type.c_str(), w.index,
                        w.shape, w.smallAngle);
    }
    for (const WorstElement& w : quality.quadShape.worst)
        std::printf("worst: S4 %d on face %d, angular deviation %.2f deg\n", w.index, w.face, w.shape);
    if (stored.associated) {
        const AssociationFacts& a = stored.association;
        std::printf("associated mesh: %d discrete vertices, %d coedges, %d faces, %d cell%s; nodes on "
                    "vertices/edges/faces/inside %d/%d/%d/%d; surface nodes inside %d, coedges unordered %d, "
                    "edges associated from their seeds %d\n",
                    a.vertices, a.coedges, a.faces, a.cells, a.cells == 1 ? "" : "s", a.onVertex, a.onEdge,
                    a.onFace, a.inside, a.surfaceNodesInside, a.unorderedCoedges, a.edgesFromSeeds);
    }
    std::printf("database: %s, %lld bytes, read back %s\n", stored.path.c_str(), stored.bytes,
                stored.equal ? "equal" : ("DIFFERENT: " + stored.difference).c_str());
    std::printf("picture: %s\n", picture.c_str());
    double total = 0.0;
    for (const StageTime& t : stages.Times()) {
        std::printf("time: %-16s %8.3f s\n", t.name.c_str(), t.seconds);
        total += t.seconds;
    }
    std::printf("time: %-16s %8.3f s\n", "total", total);
    return stored.equal && quality.inverted == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool partGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](double& v) {
            return i + 1 < argc && ParseNumber(argv[++i], v);
        };
        if (a == "--size") {
            if (!value(o.size) || o.size <= 0) return Usage("--size needs a positive length");
        } else if (a == "--fraction") {
            if (!value(o.fraction) || o.fraction <= 0 || o.fraction >= 1) return Usage("--fraction needs 0 < F < 1");
        } else if (a == "--refine") {
            double n = 0;
            if (!value(n) || n < 0 || n > 6 || n != std::floor(n)) return Usage("--refine needs 0 to 6");
            o.refine = static_cast<int>(n);
        } else if (a == "--mesher") {
            if (i + 1 >= argc) return Usage("--mesher needs tgrid, ghs or auto");
            o.mesher = argv[++i];
            if (o.mesher != "tgrid" && o.mesher != "ghs" && o.mesher != "auto")
                return Usage("--mesher needs tgrid, ghs or auto");
        } else if (a == "--quad") {
            o.quad = true;
        } else if (a == "--facets") {
            o.facets = true;
        } else if (a == "--delaunay") {
            o.delaunay = true;
        } else if (a == "--virtual") {
            o.virtualTopology = true;
        } else if (a == "--out") {
            if (i + 1 >= argc) return Usage("--out needs a folder");
            o.out = argv[++i];
        } else if (a == "--help" || a == "-h") {
            Usage("the main job: a STEP part in, a checked mesh out");
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (partGiven) {
            return Usage("one part at a time");
        } else {
            o.part = a;
            partGiven = true;
        }
    }

    if (!EnterOutputFolder(o)) return 1;
    int components = 0;
    CAE_Module_initialize(components);
    InstallTerminal();
    int status = 1;
    {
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
