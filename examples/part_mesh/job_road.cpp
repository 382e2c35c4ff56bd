// The part job's road: the library's job from the STEP file's body to the stored mesh, with the
// command line's own stages (pictures, export, the tour) in its order and its lines told as the
// stages end.
#include "job_road.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "job_summary.h"
#include "pmj/impl/pmj_DatabaseSwap.h"
#include "pmj/impl/pmj_JobStages.h"
#include "stages.h"
#include "step_part.h"
#include "terminal.h"

namespace {

pmj_JobOptions JobOptions(const Options& o, const std::string& database) {
    pmj_JobOptions j;
    j.elementSize = o.size > 0 ? o.size : 0.0;
    // Without --size or --fraction the job picks the size for the part.
    j.sizeFraction = j.elementSize > 0 || !o.fractionGiven ? 0.0 : o.fraction;
    j.refine = o.refine;
    j.threads = o.threads;
    j.smallestSize = o.minSize;
    j.force = o.force;
    j.road = o.quad && o.fit ? pmj_SurfaceRoad::kQuadFit
             : o.quad     ? pmj_SurfaceRoad::kQuad
             : o.facets   ? pmj_SurfaceRoad::kFacets
             : o.delaunay ? pmj_SurfaceRoad::kDelaunay
             : o.fit      ? pmj_SurfaceRoad::kFit
                          : pmj_SurfaceRoad::kFree;
    j.tetMesher = o.mesher;
    j.virtualTopology = o.virtualTopology;
    j.chooseVirtualTopology = o.tour;
    j.database = database;
    return j;
}

// What the job's stages found, told as each ends (a refused one included).
void TellFindings(const std::string& stage, const pmj_JobResult& r, const JobFacts& facts, const PartJob& job,
                  const Options& o) {
    const auto triangles = [](double n) { return Plural(std::lround(std::max(1.0, n)), "", "s"); };
    const auto tetrahedra = [](double n) { return Plural(std::lround(std::max(1.0, n)), "on", "a"); };
    const ModelFacts& model = facts.model;
    if (stage == "model") {
        for (const std::string& note : model.notes) Say("  %s\n", note.c_str());
        if (model.narrowMerged > 0)
            Say("  %d face%s narrower than the tolerance merged into %s neighbours\n", model.narrowMerged,
                model.narrowMerged == 1 ? "" : "s", model.narrowMerged == 1 ? "its" : "their");
        if (model.shortEdgesMerged > 0)
            Say("  %d edge%s shorter than the tolerance collapsed into %s\n", model.shortEdgesMerged,
                model.shortEdgesMerged == 1 ? "" : "s", model.shortEdgesMerged == 1 ? "a vertex" : "vertices");
        if (model.narrowKept > 0)
            Say("  %d face%s narrower than the tolerance could not be merged\n", model.narrowKept,
                model.narrowKept == 1 ? "" : "s");
        const double size = DefaultElementSize(model);
        if (model.sheet)
            Say("  a sheet: faces that enclose no volume, meshed as shells (no volume stage)\n");
        if (o.size <= 0 && !o.fractionGiven && ExtentAcross(model) != model.thinnest && size < 0.1 * model.partSize)
            Say("  element size %.6g: half the sheet's middle extent %.6g (a tenth of its diagonal, %.6g, "
                "would put fewer than two elements across it)\n",
                size, model.middle, 0.1 * model.partSize);
        else if (o.size <= 0 && !o.fractionGiven && model.thinnest > 0 && size < 0.1 * model.partSize)
            Say("  element size %.6g: half the part's smallest extent %.6g (a tenth of its diagonal, %.6g, "
                "would put fewer than two elements across it)\n",
                size, model.thinnest, 0.1 * model.partSize);
    } else if (stage == "face splits") {
        const DelaunaySplitFacts& split = facts.split;
        Say("  %d face%s split along seams: %d faces become %d%s%s%s%s\n", split.periodic,
            split.periodic == 1 ? "" : "s", split.facesBefore, split.facesAfter,
            split.refused.empty() ? "" : "; the kernel refused faces ", split.refused.c_str(),
            split.narrow.empty() ? "" : "; left whole, narrower round their seams than the smallest size: faces ",
            split.narrow.c_str());
    } else if (stage == "estimate") {
        const dns_MeshEstimate& e = facts.estimate;
        if (model.sheet)
            Say("  at element size %.6g: about %s surface triangle%s and no tetrahedra (a sheet of area %.6g)\n",
                facts.size, CountText(e.triangles).c_str(), triangles(e.triangles), model.area);
        else
            Say("  at element size %.6g: about %s surface triangle%s and %s tetrahedr%s (area %.6g, volume %.6g)\n",
                facts.size, CountText(e.triangles).c_str(), triangles(e.triangles), CountText(e.tetrahedra).c_str(),
                tetrahedra(e.tetrahedra), model.area, model.volume);
    } else if (stage == "virtual topology") {
        PrintVirtualChoice(facts.virtualFacts, facts.size);
    } else if (stage == "controls") {
        const SeedFacts& seeds = facts.seeds;
        // The estimate again with what the seeds cost where features are small.
        if (model.sheet)
            Say("  with the seeds, at smallest size %.6g: about %s surface triangle%s\n", seeds.smallestSize,
                CountText(seeds.triangles).c_str(), triangles(seeds.triangles));
        else
            Say("  with the seeds, at smallest size %.6g: about %s surface triangle%s and %s tetrahedr%s\n",
                seeds.smallestSize, CountText(seeds.triangles).c_str(), triangles(seeds.triangles),
                CountText(seeds.tetrahedra).c_str(), tetrahedra(seeds.tetrahedra));
        if (r.refused) return;
        // The part's mesh controls as the property manager sums them up.
        std::istringstream summary(job.ControlsSummary());
        for (std::string line; std::getline(summary, line);)
            if (!line.empty()) Say("  %s\n", line.c_str());
    } else if (stage == "surface mesh") {
        const SurfaceMesh& surface = facts.surface;
        Say("  %d nodes, %d triangles, %d quads\n", surface.Nodes(), surface.Triangles(), surface.Quads());
    } else if (stage == "surface check") {
        const CrossingFacts& c = facts.crossings;
        const SurfaceMesh& surface = facts.surface;
        if (!c.checked) Say("  not checked: %s\n", c.why.c_str());
        else if (c.withTetrahedra) Say("  no triangles cross (checked by the tetrahedral bridge, its tetrahedra kept)\n");
        else if (c.faces.empty()) Say("  no triangles cross\n");
        else
            Say("  triangles of %zu face%s crossed; meshed again %d time%s: %d nodes, %d triangles, %d quads\n",
                c.faces.size(), c.faces.size() == 1 ? "" : "s", c.rounds, c.rounds == 1 ? "" : "s", surface.Nodes(),
                surface.Triangles(), surface.Quads());
    } else if (stage == "solid rebuild") {
        const SolidRebuildFacts& b = facts.rebuild;
        if (b.done)
            Say("  solid %d: its own faces crossed; rebuilt as the region they enclose (volume %.6g, %.6g as its "
                "faces gave it)%s; the stages run again on it\n",
                b.solid, b.volumeAfter, b.volumeBefore, TouchingText(b.touching).c_str());
        else Say("  not rebuilt: %s\n", b.why.c_str());
    }
}

// Ends the run's database, saying on standard error what stands at its place.
int Finish(DatabaseSwap& swap, int status) {
    std::string note;
    status = swap.Finish(status, note);
    if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    return status;
}

}  // namespace

int RunJob(const Options& o) {
    const std::filesystem::path out(o.out);
    const std::string stem = std::filesystem::path(o.part).stem().string();
    // The run writes its database beside an earlier one, which stays until this one is whole: the
    // swap spans the tour's stages after the job's, which write to it too.
    DatabaseSwap swap((out / (stem + ".mdb")).string());
    const std::string& database = swap.Path();
    const std::string picture = (out / (stem + ".svg")).string();
    const std::string geometryPicture = (out / (stem + "-geometry.svg")).string();

    const pmj_JobOptions options = JobOptions(o, database);
    if (const std::string why = JobOptionError(options, false); !why.empty()) {
        std::fprintf(stderr, "error: %s\n", why.c_str());
        return 1;
    }

    std::vector<pmj_StageTime> times;
    cax_BODY body{nullptr};
    bool interrupted = false;
    const bool read = RunOwnStage(
        "read",
        [&] {
            std::string error;
            body = ReadStepPart(o.part, error);
            if (!body.body) throw JobError(error);
        },
        times, interrupted);
    if (!read) return Finish(swap, interrupted ? 130 : 1);

    PartJob job(body);
    // Nobody reads the swap's new file before Finish has synced it and put it in place.
    job.SetStagedDatabase(true);
    JobFacts facts;
    facts.tour = o.tour;
    std::unique_ptr<PartRegions> regions;

    pmj_JobCallbacks callbacks;
    // Each stage is announced once, as it starts; its milestones go to the terminal's line.
    std::string current;
    callbacks.progress = [&](const std::string& stage, const std::string&, int, int) {
        if (stage == current) return;
        current = stage;
        Announce(stage);
    };
    callbacks.interrupted = [] { return InterruptRequested(); };
    callbacks.stageDone = [&](const std::string& stage, const pmj_JobResult& r) {
        TellFindings(stage, r, facts, job, o);
        StageEnded();
    };
    // The command line's stages, each before the job's stage named (empty: after the last).
    const auto add = [&](const char* name, const char* before, std::function<void()> work) {
        callbacks.stages.push_back({name, before, [work = std::move(work)](const pmj_JobResult&) { work(); }});
    };
    // The tour's stages (what the library does beyond meshing) run only when asked for, each in
    // time linear in the part's size.
    if (o.tour) {
        // On the body as read, before the model takes it over.
        add("sketch", "model", [&] { facts.faceSketch = SketchLargestPlanarFace(body, (out / (stem + "_sketch.svg")).string()); });
        // With axes, constrained and then dimensioned automatically; stored so.
        add("sketch constrained", "model", [&] { AutoConstrainFaceSketch(facts.faceSketch); });
    }
    // The part as read, drawn as the viewer shows it.
    add("geometry picture", "estimate", [&] { facts.geometry = job.DrawGeometry(geometryPicture); });
    if (o.tour) add("regions", "surface mesh", [&] { regions = std::make_unique<PartRegions>(database); });
    // The final mesh to the files asked for, right after it is stored.
    if (!o.exports.empty())
        add("export", "", [&] {
            const ExportFacts e = job.Export(facts.surface, facts.volume, o.exports, o.order,
                                             regions ? &regions->Regenerated() : nullptr);
            if (o.order == 2)
                Say("  second order: %d mid-side nodes, %d of them moved onto the part's faces, %d kept straight\n",
                    e.midNodes, e.projected, e.keptStraight);
            for (const std::string& file : e.files) Say("  wrote %s (%d nodes, %d elements)\n", file.c_str(), e.nodes, e.elements);
            facts.exported = e.files;
            for (const std::string& note : e.notes) Say("  %s\n", note.c_str());
        });
    if (o.tour) {
        add("feature list", "", [&] { facts.featureList = KeepPartInFeatureList(database); });
        add("evaluated geometry", "", [&] { facts.evaluated = KeepEvaluatedGeometry(database); });
        add("part scene", "", [&] { facts.partScene = ShowPartInScene(database); });
        add("picks", "", [&] { facts.picks = JournalPicks(database, stem); });
        add("geometry objects", "", [&] { facts.geometryObjects = ReadThroughGeometryObjects(database, stem); });
        add("datum objects", "", [&] { facts.datumObjects = ReadDatumThroughObjects(database, stem); });
        add("pick step", "", [&] { facts.pickStep = RunPickStep(database); });
        add("regions stored", "", [&] { facts.regionFacts = regions->SaveAndCheck(database); });
        add("sketch stored", "", [&] { StoreFaceSketch(facts.faceSketch, database); });
        add("sketch transform", "", [&] { facts.sketchTransform = KeepSketchTransform(database); });
    }
    add("picture", "", [&] {
        job.Draw(facts.surface, picture,
                 Legend(stem, facts.seeds.elementSize, facts.surface, &facts.volume, &facts.quality, 0), nullptr);
    });

    const pmj_JobResult result = RunJobStages(job, false, options, callbacks, &facts, cmdC_WIP::Get().GetSink(), false);
    StageEnded();
    times.insert(times.end(), result.times.begin(), result.times.end());
    if (!result.failedStage.empty()) {
        if (const FaceFailure* e = facts.faceFailure.get()) {
            // The faces meshed so far, with the failed one marked, for the user to see where.
            try {
                job.Draw(e->Done(), picture, Legend(stem, facts.seeds.elementSize, e->Done(), nullptr, nullptr, e->Face()), e);
                std::fprintf(stderr, "the picture %s shows the faces meshed so far and face %d in red\n", picture.c_str(),
                             e->Face());
            } catch (const JobError&) {
            }
        }
        TellFailure(result);
        regions.reset();
        const int status = Finish(swap, Status(result));
        std::fflush(stderr);
        std::printf("\nstages done before the %s stage ended the run:\n", result.failedStage.c_str());
        PrintTimes(times);
        return status;
    }

    regions.reset();
    const int status = Finish(swap, result.done ? 0 : 1);
    if (!swap.Written()) facts.stored.path = swap.Target();  // moved into place
    PrintSummary(o.part, facts, result, picture);
    PrintTimes(times);
    return status;
}
