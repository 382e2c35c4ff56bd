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
// Default part: examples/parts/i14o_s7.step. The element size is H, or F (default 0.1) times
// the diagonal of the part's bounding box, halved N times. The tetrahedra come from the GHS3D
// bridge, or the TGrid bridge when that one fails (auto, the default), or from the one named. The
// surface mesh is made face by face at the element size, its boundary nodes at the edge seeds:
// each face first from its boundary in its parameter plane (the library's free face mesher), and
// where that fails by fitting its display facets to the seeds (--fit: the facet fit alone); free
// triangles, or with --quad quad-dominant by the QMorph mesher on those triangles (the
// tetrahedra then fill the boundary of its triangles and of its quads split along their shorter
// diagonals, so that surface and volume conform); with --facets it is the faces' display facets
// as they are. With --delaunay (free triangles) faces closed round their surface are split along
// their seams first, so that they too can go the road from the boundary; the summary lists which
// faces went which way and why. After the model, the library's automatic virtual topology chooses the edges and
// vertices to ignore at the element size (short edges, small faces, slivers, small corners,
// redundant splits; see part_mesh/virtual_topology.h for the limits) and the faces that would
// merge; with --virtual it builds those virtual faces and edges into the part's model and shows
// the model's summary before and after: the seeds, the face meshers, the tetrahedra and the stored
// model then take the virtual faces and edges. Writes
// DIR/<part>.mdb (the model database) and DIR/<part>.svg (the picture of the surface mesh); DIR
// defaults to main_job_out and is the program's working folder while the job runs (the library's
// working files go there).
// Exit status: 0 done, 1 the part could not be read or meshed, 2 bad arguments (or a size whose
// estimate is too large to finish), 130 interrupted.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "cae/impl/CAE_Module.h"
#include "part_mesh/database_list.h"
#include "part_mesh/evaluated_geometry.h"
#include "part_mesh/datum_objects.h"
#include "part_mesh/geometry_objects.h"
#include "part_mesh/pick_journal.h"
#include "part_mesh/face_sketch.h"
#include "part_mesh/options.h"
#include "part_mesh/feature_list.h"
#include "part_mesh/sketch_transform.h"
#include "part_mesh/folder_job.h"
#include "part_mesh/part_job.h"
#include "part_mesh/part_scene.h"
#include "part_mesh/pick_step.h"
#include "part_mesh/regions.h"
#include "part_mesh/step_part.h"
#include "part_mesh/terminal.h"

namespace {

// A line of a stage on standard output: the progress line on the terminal is ended first, so
// that none of its characters stay in front of the text.
[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...) {
    EndProgressLine();
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}


struct StageTime {
    std::string name;
    double seconds;
    long peakKB;  // the process's peak resident size at the stage's end
};

// The peak resident size of this process so far (VmHWM), in KB; 0 where the system does not
// tell.
long PeakResidentKB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

enum class Outcome { kDone, kFailed, kInterrupted, kRefused };

// A stage that refuses to go on with what the user asked for (status 2, as a bad option).
class Refusal : public JobError {
public:
    using JobError::JobError;
};

// More tetrahedra than this are refused unless forced: a mesh that size takes hours and more
// memory than a workstation has.
constexpr double kMostTetrahedra = 20e6;

// Runs one stage: its time is recorded; a failure or an interrupt ends it with a message.
class Stages {
public:
    Outcome Run(const char* name, const std::function<void()>& work) {
        if (InterruptRequested()) return Interrupted(name);
        Say("stage: %s\n", name);
        const auto start = std::chrono::steady_clock::now();
        Outcome result = Outcome::kDone;
        try {
            work();
        } catch (const uti_InterruptedException&) {
            result = Interrupted(name);
        } catch (const Refusal& e) {
            EndProgressLine();
            std::fflush(stdout);
            std::fprintf(stderr, "error: %s: %s\n", name, e.what());
            result = Outcome::kRefused;
        } catch (const JobError& e) {
            result = Failed(name, e.what());
        } catch (const nex_Exception& e) {
            result = Failed(name, e.AsString().CStr());
        } catch (const std::exception& e) {
            result = Failed(name, e.what());
        }
        EndProgressLine();
        m_Times.push_back({name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                           PeakResidentKB()});
        if (result == Outcome::kDone && InterruptRequested()) result = Interrupted(name);
        return result;
    }
    const std::vector<StageTime>& Times() const { return m_Times; }

private:
    Outcome Interrupted(const char* name) {
        EndProgressLine();
        std::fflush(stdout);
        std::fprintf(stderr, "interrupted by the user during the %s stage\n", name);
        return Outcome::kInterrupted;
    }
    Outcome Failed(const char* name, const std::string& text) {
        EndProgressLine();
        std::fflush(stdout);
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
    Say("  at element size %.6g: edges shorter than %.6g, faces smaller than %.6g, slivers over %g:1, corners "
                "under %g deg; creases of %g deg or more kept\n",
                elementSize, l.shortEdge, l.smallFace, l.sliverRatio, l.cornerAngle, l.featureAngle);
    Say("  shortest edge %.6g, smallest face %.6g\n", v.shortestEdge, v.smallestFace);
    if (v.NothingToIgnore()) {
        Say("  nothing to ignore\n");
        return;
    }
    if (!v.edges.empty()) Say("  edges to ignore: %s\n", List(v.edges).c_str());
    if (!v.vertices.empty()) Say("  vertices to ignore: %s\n", List(v.vertices).c_str());
    for (const std::vector<int>& group : v.faceGroups) Say("  faces that merge: %s\n", List(group).c_str());
    if (v.built)
        Say("  built: %s -> %s; %d virtual faces of several faces, %d virtual edges of several edges\n",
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
        return line + "; built: " + v.before + " -> " + v.after + "; the mesh is made on the virtual faces and edges";
    return line + "; not built (--virtual builds it); the mesh is made on the real faces";
}

int Status(Outcome o) { return o == Outcome::kInterrupted ? 130 : o == Outcome::kRefused ? 2 : 1; }

void PrintTimes(const Stages& stages) {
    double total = 0.0;
    for (const StageTime& t : stages.Times()) {
        std::printf("time: %-16s %8.3f s, peak %.1f MB\n", t.name.c_str(), t.seconds, t.peakKB / 1024.0);
        total += t.seconds;
    }
    std::printf("time: %-16s %8.3f s\n", "total", total);
}

const char* Plural(long n, const char* one, const char* many) { return n == 1 ? one : many; }

// Element counts expected at element size h from the part's area and volume: equilateral
// triangles of side h cover the surface, and the tetrahedra of a mesh graded from such a surface
// come out about 1.5 times as many as regular ones of side h filling the volume (measured on the
// parts of examples/parts, a sphere and a torus: 1.2 to 2.5 times).
struct Estimate {
    double triangles, tetrahedra;
};
// A count for reading: whole below a million, else in millions.
std::string Count(double n) {
    char text[64];
    if (n < 1e6) std::snprintf(text, sizeof text, "%.0f", std::max(1.0, std::round(n)));
    else std::snprintf(text, sizeof text, "%.3g million", n / 1e6);
    return text;
}

Estimate EstimateCounts(const ModelFacts& model, double h) {
    const double triangle = std::sqrt(3.0) / 4.0 * h * h;
    const double tetrahedron = h * h * h / (6.0 * std::sqrt(2.0));
    return {model.area / triangle, 1.5 * model.volume / tetrahedron};
}

// Makes the paths absolute and the output folder the working folder, so that the library's
// working files (the kernel's check log, opened when the library starts) go there too.
// The output folder is made and tried with a file of its own before anything is meshed, so that
// a folder the run could not write ends it at once.
bool EnterOutputFolder(Options& o) {
    std::error_code ec;
    o.part = std::filesystem::absolute(o.part, ec).string();
    o.out = std::filesystem::absolute(o.out, ec).string();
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
    return true;
}

// The picture's title and legend: the part and size, the counts, the worst quality, what the
// red marks are.
std::vector<std::string> Legend(const std::string& stem, double h, const SurfaceMesh& surface, const VolumeMesh* volume,
                                const QualityFacts* quality, int failedFace) {
    char text[256];
    std::vector<std::string> lines;
    std::snprintf(text, sizeof text, "%s, element size %.4g", stem.c_str(), h);
    lines.push_back(text);
    std::snprintf(text, sizeof text, "%d surface triangle%s, %d quad%s%s", surface.Triangles(),
                  Plural(surface.Triangles(), "", "s"), surface.Quads(), Plural(surface.Quads(), "", "s"),
                  volume ? (", " + std::to_string(volume->Tets()) + " tetrahedra").c_str() : "");
    lines.push_back(text);
    if (quality) {
        std::string worst = "worst:";
        if (quality->triangles.count) {
            std::snprintf(text, sizeof text, " triangle shape factor %.3g, smallest angle %.1f deg;",
                          quality->triangles.worstShape, quality->triangles.smallestAngle);
            worst += text;
        }
        if (quality->quads.count) {
            std::snprintf(text, sizeof text, " quad angular deviation %.1f deg;", quality->quadShape.largestDeviation);
            worst += text;
        }
        if (quality->tets.count) {
            std::snprintf(text, sizeof text, " tetrahedron shape factor %.3g, scaled Jacobian %.3g",
                          quality->tets.worstShape, quality->minScaledJacobian);
            worst += text;
        }
        lines.push_back(worst);
    }
    if (failedFace)
        lines.push_back("face " + std::to_string(failedFace) + " (red) could not be meshed; the faces before it are shown");
    if (surface.Triangles() + surface.Quads() > 0)
        lines.push_back("outlined in red: the ten surface elements of lowest shape factor");
    return lines;
}

int RunJob(const Options& o) {
    std::error_code ec;
    const std::string stem = std::filesystem::path(o.part).stem().string();
    const std::string database = (std::filesystem::path(o.out) / (stem + ".mdb")).string();
    const std::string picture = (std::filesystem::path(o.out) / (stem + ".svg")).string();
    const std::string geometryPicture = (std::filesystem::path(o.out) / (stem + "-geometry.svg")).string();

    // Each run starts a new model database of its own.
    std::filesystem::remove(database, ec);

    std::string why;
    std::unique_ptr<SurfaceMesher> surfaceMesher = MakeSurfaceMesher(o.quad, o.facets, why, o.delaunay, o.fit);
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
    SketchTransformFacts sketchTransform;
    EvaluatedGeometryFacts evaluated;
    PartSceneFacts partScene;
    PickJournalFacts picks;
    GeometryObjectFacts geometryObjects;
    DatumObjectFacts datumObjects;
    PickStepFacts pickStep;
    std::unique_ptr<PartRegions> regions;
    RegionFacts regionFacts;
    const double size = o.size > 0 ? o.size : 0.0;
    const double fraction = o.fraction;
    const double halving = std::ldexp(1.0, -o.refine);
    const auto elementSize = [&] { return (size > 0 ? size : fraction * model.partSize) * halving; };
    FaceSketchFacts faceSketch;
    GeometryPictureFacts geometry;
    std::vector<std::pair<const char*, std::function<void()>>> road = {
        // On the body as read, before the model takes it over.
        {"sketch",
         [&] {
             const std::string drawn = (std::filesystem::path(o.out) / (stem + "_sketch.svg")).string();
             faceSketch = SketchLargestPlanarFace(body, drawn);
         }},
        // With axes, constrained and then dimensioned automatically; stored so.
        {"sketch constrained", [&] { AutoConstrainFaceSketch(faceSketch); }},
        {"model", [&] { model = job.BuildModel(); }},
        // The part as read, drawn as the viewer shows it.
        {"geometry picture", [&] { geometry = job.DrawGeometry(geometryPicture); }},
        // Before any work that grows with the size: a size the run could not finish is refused.
        {"estimate",
         [&] {
             const double h = elementSize();
             const Estimate e = EstimateCounts(model, h);
             Say("  at element size %.6g: about %s surface triangle%s and %s tetrahedr%s (area %.6g, "
                         "volume %.6g)\n",
                         h, Count(e.triangles).c_str(), Plural(std::lround(std::max(1.0, e.triangles)), "", "s"), Count(e.tetrahedra).c_str(),
                         Plural(std::lround(std::max(1.0, e.tetrahedra)), "on", "a"), model.area, model.volume);
             if (h >= model.partSize) {
                 char text[256];
                 std::snprintf(text, sizeof text,
                               "element size %.6g is larger than the part itself (the diagonal of its bounding box "
                               "is %.6g): give a --size below that (the default is a tenth of it, %.6g)",
                               h, model.partSize, 0.1 * model.partSize);
                 throw Refusal(text);
             }
             if (e.tetrahedra > kMostTetrahedra && !o.force) {
                 char text[256];
                 std::snprintf(text, sizeof text,
                               "element size %.6g would make about %s tetrahedra, more than the %s this job "
                               "takes; give a larger --size, or --force to mesh it all the same",
                               h, Count(e.tetrahedra).c_str(), Count(kMostTetrahedra).c_str());
                 throw Refusal(text);
             }
         }},
        {"virtual topology",
         [&] {
             virtualFacts = job.VirtualTopology(elementSize(), o.virtualTopology);
             PrintChoice(virtualFacts, elementSize());
         }},
        {"controls",
         [&] {
             seeds = job.ApplyControls(size * halving, fraction * halving);
             // The part's mesh controls as the property manager sums them up.
             std::istringstream summary(job.ControlsSummary());
             for (std::string line; std::getline(summary, line);)
                 if (!line.empty()) Say("  %s\n", line.c_str());
         }},
        // The model with its seeds is saved before meshing: an interrupted run keeps it.
        {"save model", [&] { job.Store(database, nullptr, nullptr, false); }},
        {"regions", [&] { regions = std::make_unique<PartRegions>(database); }},
        {"surface mesh",
         [&] {
             try {
                 surface = job.MeshSurface(*surfaceMesher, seeds.elementSize);
             } catch (const FaceFailure& e) {
                 // The faces meshed so far, with the failed one marked, for the user to see where.
                 try {
                     job.Draw(e.Done(), picture, Legend(stem, seeds.elementSize, e.Done(), nullptr, nullptr, e.Face()), &e);
                     std::fprintf(stderr, "the picture %s shows the faces meshed so far and face %d in red\n",
                                  picture.c_str(), e.Face());
                 } catch (const JobError&) {
                 }
                 // Coarser than the default size, the faces may be too small for their elements.
                 const double usual = 0.1 * model.partSize;
                 if (seeds.elementSize > 1.5 * usual) {
                     char hint[200];
                     std::snprintf(hint, sizeof hint,
                                   "; the element size %.4g is %.3g times the default %.4g, coarse for this part: a "
                                   "smaller --size may mesh",
                                   seeds.elementSize, seeds.elementSize / usual, usual);
                     throw JobError(e.what() + std::string(hint));
                 }
                 throw;
             }
             Say("  %d nodes, %d triangles, %d quads\n", surface.Nodes(), surface.Triangles(), surface.Quads());
         }},
        {"volume mesh", [&] { volume = job.MeshVolume(surface, o.mesher); }},
        {"quality", [&] { quality = job.Evaluate(surface, &volume); }},
        {"store", [&] { stored = job.Store(database, &surface, &volume, true); }},
        {"feature list", [&] { featureList = KeepPartInFeatureList(database); }},
        {"evaluated geometry", [&] { evaluated = KeepEvaluatedGeometry(database); }},
        {"part scene", [&] { partScene = ShowPartInScene(database); }},
        {"picks", [&] { picks = JournalPicks(database, stem); }},
        {"geometry objects", [&] { geometryObjects = ReadThroughGeometryObjects(database, stem); }},
        {"datum objects", [&] { datumObjects = ReadDatumThroughObjects(database, stem); }},
        {"pick step", [&] { pickStep = RunPickStep(database); }},
        {"regions stored", [&] { regionFacts = regions->SaveAndCheck(database); }},
        {"sketch stored", [&] { StoreFaceSketch(faceSketch, database); }},
        {"sketch transform", [&] { sketchTransform = KeepSketchTransform(database); }},
        {"picture",
         [&] { job.Draw(surface, picture, Legend(stem, seeds.elementSize, surface, &volume, &quality, 0), nullptr); }},
    };
    // The Delaunay road splits the faces closed round their surface before the seeds are set.
    if (o.delaunay)
        road.insert(road.begin() + 3,
                    {"face splits", [&] {
                         const DelaunaySplitFacts split = job.SplitForDelaunay(model);
                         Say("  %d face%s split along seams: %d faces become %d%s%s\n", split.periodic,
                                     split.periodic == 1 ? "" : "s", split.facesBefore, split.facesAfter,
                                     split.refused.empty() ? "" : "; the kernel refused faces ", split.refused.c_str());
                     }});
    for (const auto& [name, work] : road) {
        r = stages.Run(name, work);
        if (r != Outcome::kDone) {
            if (r == Outcome::kInterrupted && std::filesystem::exists(database))
                std::fprintf(stderr, "the model database %s keeps the last saved model\n", database.c_str());
            std::fflush(stderr);
            std::printf("\nstages done before the %s stage ended the run:\n", name);
            PrintTimes(stages);
            return Status(r);
        }
    }

    std::printf("\nsummary of %s\n", o.part.c_str());
    std::printf("part: %d face%s, %d edge%s, %d vert%s, %d cell%s, volume %.6g, area %.6g, size %.6g\n", model.faces,
                Plural(model.faces, "", "s"), model.edges, Plural(model.edges, "", "s"), model.vertices,
                Plural(model.vertices, "ex", "ices"), model.cells, Plural(model.cells, "", "s"), model.volume,
                model.area, model.partSize);
    std::printf("geometric model: %s\n", model.summary.c_str());
    std::printf("geometry picture: %d face%s shaded and %d edge%s drawn (%d seam%s) through the display editor, "
                "%s the model's %d faces and %d edges: %s\n",
                geometry.faceBatches, Plural(geometry.faceBatches, "", "s"), geometry.edgeBatches,
                Plural(geometry.edgeBatches, "", "s"), geometry.seams, Plural(geometry.seams, "", "s"),
                geometry.faceBatches == model.faces && geometry.edgeBatches == model.edges ? "equal to" : "NOT equal to",
                model.faces, model.edges, geometry.path.c_str());
    std::printf("interesting points: %d, %d marker%s drawn into the geometry picture (%s the model's count), "
                "the centres of %d of %d circular edge%s among them: %s\n",
                geometry.interestingPoints, geometry.markers, Plural(geometry.markers, "", "s"),
                geometry.markers == geometry.interestingPoints ? "equal to" : "NOT equal to", geometry.centresFound,
                geometry.circularEdges, Plural(geometry.circularEdges, "", "s"), geometry.pointList.c_str());
    std::printf("sketch: %s\n", faceSketch.Summary().c_str());
    std::printf("sketch constrained: %s\n", faceSketch.AutoSummary().c_str());
    std::printf("sketch stored: %s\n", faceSketch.StoredSummary().c_str());
    if (sketchTransform.onFace)
        std::printf("sketch transform: on the largest planar face %d, stored as a \"gcu_Transform\" record, read back "
                    "and regenerated on the part: the sketch lies on the face, orientation %s\n",
                    sketchTransform.face, sketchTransform.orientation.c_str());
    else
        std::printf("sketch transform: %s\n", sketchTransform.difference.c_str());
    std::printf("feature list: %d feature%s in regeneration order: %s; saved and read back: %s\n",
                featureList.features, Plural(featureList.features, "", "s"), featureList.order.c_str(),
                featureList.same ? "the same model summary and datums" : featureList.difference.c_str());
    std::printf("datums: %s\n", featureList.datums.empty() ? "none" : featureList.datums.c_str());
    if (evaluated.difference.empty())
        std::printf("evaluated geometry: stored as a \"%s\" record of the part (instance 1000); read back unread until "
                    "asked, then %d face%s, %d edge%s, %d vert%s, %d cell%s and the stored box; display data: %d "
                    "brp_DisplayGeom with %d brp_Body whose box is the model's\n",
                    evaluated.record.c_str(), evaluated.faces, Plural(evaluated.faces, "", "s"), evaluated.edges,
                    Plural(evaluated.edges, "", "s"), evaluated.vertices, Plural(evaluated.vertices, "ex", "ices"),
                    evaluated.cells, Plural(evaluated.cells, "", "s"), evaluated.displayGeoms, evaluated.bodies);
    else
        std::printf("evaluated geometry: stored as a \"%s\" record; read back: %s\n", evaluated.record.c_str(),
                    evaluated.difference.c_str());
    if (partScene.difference.empty())
        std::printf("part scene: the part (instance 1000) shown through its feature list; after meshing the refresh "
                    "marked only the part's mesh and rebuilt only its mesh display data (the geometry's kept with its "
                    "time stamp)\n");
    else
        std::printf("part scene: %s\n", partScene.difference.c_str());
    {
        const bool same = partScene.cells == model.cells && partScene.faces == model.faces &&
                          partScene.edges == model.edges && partScene.vertices == model.vertices &&
                          partScene.ips == partScene.modelIPs;
        std::printf("part queries: %d cell%s, %d face%s, %d edge%s, %d vert%s, %d interesting point%s through the part "
                    "queries: %s the model summary\n",
                    partScene.cells, Plural(partScene.cells, "", "s"), partScene.faces, Plural(partScene.faces, "", "s"),
                    partScene.edges, Plural(partScene.edges, "", "s"), partScene.vertices,
                    Plural(partScene.vertices, "ex", "ices"), partScene.ips, Plural(partScene.ips, "", "s"),
                    same ? "equal to" : "NOT equal to");
    }
    // The picks as the journal keeps them, in both forms, and the reference point's record.
    std::printf("picks: %s; %s\n", picks.root.c_str(), picks.temporaries.c_str());
    std::printf("picks: largest face %d (area %.6g) by index %s, by coordinates %s, %.3g from the face; longest edge "
                "%d (length %.6g) by index %s, by coordinates %s, %.3g from the edge (within %.3g)%s%s\n",
                picks.face, picks.faceArea, picks.faceByIndex.c_str(), picks.faceByPoint.c_str(), picks.faceDistance,
                picks.edge, picks.edgeLength, picks.edgeByIndex.c_str(), picks.edgeByPoint.c_str(), picks.edgeDistance,
                picks.tolerance, picks.difference.empty() ? "" : ": ", picks.difference.c_str());
    std::printf("reference point: %d at the box centre (%.6g, %.6g, %.6g) stored as a \"ref_Dot\" record: %s\n",
                picks.refPoint, picks.centre[0], picks.centre[1], picks.centre[2],
                picks.refPointBack ? "read back equal" : "NOT read back equal");
    // The part read through its scripting objects, against the model summary.
    {
        const GeometryObjectFacts& g = geometryObjects;
        const bool same = g.vertices == model.vertices && g.edges == model.edges && g.faces == model.faces &&
                          g.cells == model.cells;
        std::string radii;
        for (std::size_t i = 0; i < g.radii.size() && i < 8; ++i) {
            char r[32];
            std::snprintf(r, sizeof r, "%s%.6g", i ? ", " : "", g.radii[i]);
            radii += r;
        }
        if (g.radii.size() > 8) radii += ", ...";
        std::printf("geometry objects: %s: len(vertices) %d, len(edges) %d, len(faces) %d, len(cells) %d: %s the model "
                    "summary; getSize of the cell%s %.6g (part volume %.6g); getRadius of %zu circular edge%s%s%s%s; "
                    "findAt at each face's pointOn gives that face back: %d of %d%s%s\n",
                    g.path.c_str(), g.vertices, g.edges, g.faces, g.cells, same ? "equal to" : "NOT equal to",
                    Plural(g.cells, "", "s"), g.cellSize, model.volume, g.radii.size(),
                    Plural(static_cast<int>(g.radii.size()), "", "s"), radii.empty() ? "" : " (", radii.c_str(),
                    radii.empty() ? "" : ")", g.facesFoundBack, g.faces, g.difference.empty() ? "" : ": ",
                    g.difference.c_str());
    }
    {
        const DatumObjectFacts& d = datumObjects;
        std::printf("datum objects: a coordinate system at the box corner (%.6g, %.6g, %.6g) is %s, its first axis %s; "
                    "brp_ReadDatum of the object: %s, origin (%.6g, %.6g, %.6g)%s%s\n",
                    d.corner[0], d.corner[1], d.corner[2], d.csysPath.c_str(), d.axisPath.c_str(),
                    d.sameDatum ? "the same datum" : "NOT the same datum", d.origin[0], d.origin[1], d.origin[2],
                    d.difference.empty() ? "" : ": ", d.difference.c_str());
    }
    std::printf("pick step: largest planar face %d, looking down its normal: picked face %d (%d pick%s), "
                "arguments %s after %s%s%s\n",
                pickStep.face, pickStep.picked, pickStep.picks, Plural(pickStep.picks, "", "s"),
                pickStep.argument.c_str(), pickStep.temporaries.c_str(), pickStep.difference.empty() ? "" : ": ",
                pickStep.difference.c_str());
    std::printf("regions:");
    for (const RegionFacts::Region& g : regionFacts.regions)
        std::printf(" %s (%s) %d face%s, %d found;", g.name.c_str(), g.surface ? "surface" : "set", g.faces,
                    Plural(g.faces, "", "s"), g.found);
    std::printf(" saved, read back and regenerated: %s\n", regionFacts.same ? "every face found" : regionFacts.difference.c_str());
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
    // Parts of several cells: each cell's tetrahedra against its own volume.
    for (const CellFill& c : volume.cells)
        std::printf("cell %d: %d tetrahedra, volume %.6g (the cell's own %.6g, %+.2f%%); %s\n", c.cell, c.tets,
                    c.volume, c.cellVolume, c.cellVolume > 0 ? 100.0 * (c.volume - c.cellVolume) / c.cellVolume : 0.0,
                    c.sharedFaces ? (std::to_string(c.sharedFaces) + (c.sharedFaces == 1 ? " face" : " faces") +
                                     " shared with other cells: " + std::to_string(c.conformingTriangles) + " of " +
                                     std::to_string(c.sharedTriangles) + " triangles there are faces of its tetrahedra")
                                        .c_str()
                                  : "a solid of its own");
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
    if (volume.Tets())
        std::printf("poor tetrahedra: scaled jacobian below 0.2 %d (%.4f %%), below 0.1 %d; %d interior nodes "
                    "moved, %d flips and %d edge splits by the improver (worst before %.3g)\n",
                    quality.below02, 100.0 * quality.below02 / volume.Tets(), quality.below01, volume.improvedNodes,
                    volume.improverFlips, volume.improverSplits, volume.worstBeforeImproving);
    std::printf("inverted: %d (C3D4 %d, S4 %d)\n", quality.inverted, quality.inverted - quality.invertedQuads,
                quality.invertedQuads);
    // The solver's checks fail inside-out elements only (a linear tetrahedron has one Jacobian, so
    // their Jacobian-ratio warning cannot fire): the shape is judged by the lines above.
    std::printf("solver element checks: %d failed (they fail inside-out elements; shape and angles are not "
                "checked there)\n",
                quality.solverFailures);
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
    if (stored.meshRegionsChecked) {
        std::printf("mesh regions on face %d and the worst elements: saved with the mesh, read back with the same "
                    "members\n",
                    stored.meshRegions.face);
        for (const std::string& counts : stored.meshRegions.counts) std::printf("  %s\n", counts.c_str());
    }
    if (stored.seedsChecked)
        std::printf("part seed: a feature of the part's feature list, saved with the model, read back and "
                    "regenerated: every one of the %d edges carries the same seeds\n",
                    stored.seededEdges);
    std::printf("picture: %s\n", picture.c_str());
    const long elements = static_cast<long>(surface.Triangles()) + surface.Quads() + volume.Tets();
    const long peak = PeakResidentKB();
    std::printf("memory: peak resident %.1f MB, %.0f bytes per element of the final mesh\n", peak / 1024.0,
                elements ? 1024.0 * peak / elements : 0.0);
    PrintTimes(stages);
    return stored.equal && quality.inverted == 0 ? 0 : 1;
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
