// The part job's road: its stages in order, from the STEP file to the picture of the mesh.
#include "job_road.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "database_swap.h"
#include "dns/impl/dns_MeshEstimate.h"
#include "job_summary.h"
#include "stages.h"
#include "step_part.h"

namespace {

// More tetrahedra than this are refused unless forced: a mesh that size takes hours and more
// memory than a workstation has.
constexpr double kMostTetrahedra = 20e6;

// A count for reading: whole below a million, else in millions.
std::string Count(double n) {
    char text[64];
    if (n < 1e6) std::snprintf(text, sizeof text, "%.0f", std::max(1.0, std::round(n)));
    else std::snprintf(text, sizeof text, "%.3g million", n / 1e6);
    return text;
}

}  // namespace

int RunJob(const Options& o) {
    const std::string stem = std::filesystem::path(o.part).stem().string();
    // The run writes its database beside an earlier one, which stays until this one is whole.
    DatabaseSwap swap((std::filesystem::path(o.out) / (stem + ".mdb")).string());
    const std::string& database = swap.Path();
    const std::string picture = (std::filesystem::path(o.out) / (stem + ".svg")).string();
    const std::string geometryPicture = (std::filesystem::path(o.out) / (stem + "-geometry.svg")).string();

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
    if (r != Outcome::kDone) return swap.Finish(Status(r));

    PartJob job(body);
    // What the stages find, for the summary.
    JobFacts facts;
    ModelFacts& model = facts.model;
    VirtualFacts& virtualFacts = facts.virtualFacts;
    SeedFacts& seeds = facts.seeds;
    SurfaceMesh& surface = facts.surface;
    VolumeMesh& volume = facts.volume;
    QualityFacts& quality = facts.quality;
    StoreFacts& stored = facts.stored;
    FeatureListFacts& featureList = facts.featureList;
    SketchTransformFacts& sketchTransform = facts.sketchTransform;
    EvaluatedGeometryFacts& evaluated = facts.evaluated;
    PartSceneFacts& partScene = facts.partScene;
    PickJournalFacts& picks = facts.picks;
    GeometryObjectFacts& geometryObjects = facts.geometryObjects;
    DatumObjectFacts& datumObjects = facts.datumObjects;
    PickStepFacts& pickStep = facts.pickStep;
    std::unique_ptr<PartRegions> regions;
    RegionFacts& regionFacts = facts.regionFacts;
    double size = o.size > 0 ? o.size : 0.0;
    const double fraction = o.fraction;
    const double halving = std::ldexp(1.0, -o.refine);
    const auto elementSize = [&] { return (size > 0 ? size : fraction * model.partSize) * halving; };
    FaceSketchFacts& faceSketch = facts.faceSketch;
    GeometryPictureFacts& geometry = facts.geometry;
    // The stages in order; those of the tour (what the library does beyond meshing) run only when
    // asked for, each in time linear in the part's size.
    struct Stage {
        const char* name;
        std::function<void()> work;
        bool tour = false;
    };
    constexpr bool kTour = true;
    std::vector<Stage> road = {
        // On the body as read, before the model takes it over.
        {"sketch",
         [&] {
             const std::string drawn = (std::filesystem::path(o.out) / (stem + "_sketch.svg")).string();
             faceSketch = SketchLargestPlanarFace(body, drawn);
         },
         kTour},
        // With axes, constrained and then dimensioned automatically; stored so.
        {"sketch constrained", [&] { AutoConstrainFaceSketch(faceSketch); }, kTour},
        {"model",
         [&] {
             model = job.BuildModel();
             if (model.narrowMerged > 0)
                 Say("  %d face%s narrower than the tolerance merged into %s neighbours\n", model.narrowMerged,
                     model.narrowMerged == 1 ? "" : "s", model.narrowMerged == 1 ? "its" : "their");
             if (model.narrowKept > 0)
                 Say("  %d face%s narrower than the tolerance could not be merged\n", model.narrowKept,
                     model.narrowKept == 1 ? "" : "s");
             if (size > 0 || o.fractionGiven || !(model.thinnest > 0)) return;
             size = DefaultElementSize(model);
             if (size < 0.1 * model.partSize)
                 Say("  element size %.6g: half the part's smallest extent %.6g (a tenth of its diagonal, %.6g, "
                     "would put fewer than two elements across it)\n",
                     size, model.thinnest, 0.1 * model.partSize);
         }},
        // The part as read, drawn as the viewer shows it.
        {"geometry picture", [&] { geometry = job.DrawGeometry(geometryPicture); }},
        // Before any work that grows with the size: a size the run could not finish is refused.
        {"estimate",
         [&] {
             const double h = elementSize();
             // From the area and volume alone: the seeds are not set yet.
             const dns_MeshEstimate e = dns_EstimateMesh(model.area, model.volume, {}, h, 0.0);
             Say("  at element size %.6g: about %s surface triangle%s and %s tetrahedr%s (area %.6g, "
                         "volume %.6g)\n",
                         h, Count(e.triangles).c_str(), Plural(std::lround(std::max(1.0, e.triangles)), "", "s"), Count(e.tetrahedra).c_str(),
                         Plural(std::lround(std::max(1.0, e.tetrahedra)), "on", "a"), model.area, model.volume);
             if (h >= model.partSize) {
                 char text[256];
                 std::snprintf(text, sizeof text,
                               "element size %.6g is larger than the part itself (the diagonal of its bounding box "
                               "is %.6g): give a --size below that (the default is %.6g)",
                               h, model.partSize, DefaultElementSize(model));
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
             PrintVirtualChoice(virtualFacts, elementSize());
         }},
        {"controls",
         [&] {
             seeds = job.ApplyControls(size * halving, fraction * halving, o.minSize);
             // The estimate again with what the seeds cost where features are small.
             Say("  with the seeds, at smallest size %.6g: about %s surface triangle%s and %s tetrahedr%s\n",
                 seeds.smallestSize, Count(seeds.triangles).c_str(), Plural(std::lround(std::max(1.0, seeds.triangles)), "", "s"),
                 Count(seeds.tetrahedra).c_str(), Plural(std::lround(std::max(1.0, seeds.tetrahedra)), "on", "a"));
             if (seeds.tetrahedra > kMostTetrahedra && !o.force) {
                 char text[256];
                 std::snprintf(text, sizeof text,
                               "with its seeds the part would make about %s tetrahedra, more than the %s this job "
                               "takes; give a larger --size or --min-size, or --force to mesh it all the same",
                               Count(seeds.tetrahedra).c_str(), Count(kMostTetrahedra).c_str());
                 throw Refusal(text);
             }
             // The part's mesh controls as the property manager sums them up.
             std::istringstream summary(job.ControlsSummary());
             for (std::string line; std::getline(summary, line);)
                 if (!line.empty()) Say("  %s\n", line.c_str());
         }},
        // The model with its seeds is saved before meshing: an interrupted run keeps it.
        {"save model", [&] { job.Store(database, nullptr, nullptr, false); }},
        {"regions", [&] { regions = std::make_unique<PartRegions>(database); }, kTour},
        {"surface mesh",
         [&] {
             try {
                 surfaceMesher->SetSmallestSize(seeds.smallestSize);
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
        // Both bridges refuse a surface that crosses itself: its crossing faces are meshed
        // another way first.
        {"surface check",
         [&] {
             facts.crossings = job.MendCrossings(*surfaceMesher, surface, seeds.elementSize, o.mesher);
             const CrossingFacts& c = facts.crossings;
             if (!c.checked) Say("  not checked: %s\n", c.why.c_str());
             else if (c.withTetrahedra) Say("  no triangles cross (checked by the tetrahedral bridge, its tetrahedra kept)\n");
             else if (c.faces.empty()) Say("  no triangles cross\n");
             else
                 Say("  triangles of %zu face%s crossed; meshed again %d time%s: %d nodes, %d triangles, %d quads\n",
                     c.faces.size(), c.faces.size() == 1 ? "" : "s", c.rounds, c.rounds == 1 ? "" : "s",
                     surface.Nodes(), surface.Triangles(), surface.Quads());
         }},
        {"volume mesh", [&] { volume = job.MeshVolume(surface, o.mesher, seeds.elementSize); }},
        {"quality", [&] { quality = job.Evaluate(surface, &volume); }},
        {"store", [&] { stored = job.Store(database, &surface, &volume, true); }},
        {"feature list", [&] { featureList = KeepPartInFeatureList(database); }, kTour},
        {"evaluated geometry", [&] { evaluated = KeepEvaluatedGeometry(database); }, kTour},
        {"part scene", [&] { partScene = ShowPartInScene(database); }, kTour},
        {"picks", [&] { picks = JournalPicks(database, stem); }, kTour},
        {"geometry objects", [&] { geometryObjects = ReadThroughGeometryObjects(database, stem); }, kTour},
        {"datum objects", [&] { datumObjects = ReadDatumThroughObjects(database, stem); }, kTour},
        {"pick step", [&] { pickStep = RunPickStep(database); }, kTour},
        {"regions stored", [&] { regionFacts = regions->SaveAndCheck(database); }, kTour},
        {"sketch stored", [&] { StoreFaceSketch(faceSketch, database); }, kTour},
        {"sketch transform", [&] { sketchTransform = KeepSketchTransform(database); }, kTour},
        {"picture",
         [&] { job.Draw(surface, picture, Legend(stem, seeds.elementSize, surface, &volume, &quality, 0), nullptr); }},
    };
    // The final mesh to the files asked for, right after it is stored.
    if (!o.exports.empty())
        road.insert(std::find_if(road.begin(), road.end(), [](const auto& stage) { return std::string(stage.name) == "store"; }) + 1,
                    {"export", [&] {
             const ExportFacts e = job.Export(surface, volume, o.exports, o.order, regions ? &regions->Regenerated() : nullptr);
             if (o.order == 2)
                 Say("  second order: %d mid-side nodes, %d of them moved onto the part's faces, %d kept straight\n",
                     e.midNodes, e.projected, e.keptStraight);
             for (const std::string& file : e.files) Say("  wrote %s (%d nodes, %d elements)\n", file.c_str(), e.nodes, e.elements);
             facts.exported = e.files;
             for (const std::string& note : e.notes) Say("  %s\n", note.c_str());
         }});
    // The Delaunay road splits the faces closed round their surface before the seeds are set.
    if (o.delaunay)
        road.insert(road.begin() + 3,
                    {"face splits", [&] {
                         const DelaunaySplitFacts split = job.SplitForDelaunay(model);
                         Say("  %d face%s split along seams: %d faces become %d%s%s\n", split.periodic,
                                     split.periodic == 1 ? "" : "s", split.facesBefore, split.facesAfter,
                                     split.refused.empty() ? "" : "; the kernel refused faces ", split.refused.c_str());
                     }});
    facts.tour = o.tour;
    for (const auto& [name, work, tour] : road) {
        if (tour && !o.tour) continue;
        r = stages.Run(name, work);
        if (r != Outcome::kDone) {
            regions.reset();
            const int status = swap.Finish(Status(r));
            std::fflush(stderr);
            std::printf("\nstages done before the %s stage ended the run:\n", name);
            PrintTimes(stages);
            return status;
        }
    }

    regions.reset();
    const int status = swap.Finish(stored.equal && quality.inverted == 0 ? 0 : 1);
    if (!swap.Written()) stored.path = swap.Target();   // moved into place
    PrintSummary(o.part, facts, picture);
    PrintTimes(stages);
    return status;
}
