// The host's one call over the part job's stages: the stages in order, each timed, the host's
// callbacks standing in for the work-in-progress sink while they run, and what they found
// gathered into the result.
#include "pmj/pmj_MeshJob.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "app/uti/uti_UsableCores.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Face.h"
#include "cax/impl/cax_Handles.h"
#include "pmj/impl/pmj_DatabaseSwap.h"
#include "pmj/impl/pmj_FaceAngles.h"
#include "pmj/impl/pmj_FaceWorkers.h"
#include "pmj/impl/pmj_JobStages.h"
#include "pmj/impl/pmj_PartJob.h"

namespace {

// The most threads a job takes, and the most it takes by default (the cores it may run on beyond
// that gain little on the faces of a part and take them from the host).
constexpr int kMostJobThreads = 64;
constexpr int kDefaultMostThreads = 8;

// The kernel's facet threads for the job's stages, the earlier count back after them.
class FacetThreads {
public:
    explicit FacetThreads(int asked) : m_Before(cax_FacetThreads()) {
        const int cores = uti_UsableCores();
        cax_SetFacetThreads(asked > 0 ? asked : std::clamp(cores, 1, kDefaultMostThreads));
    }
    FacetThreads(const FacetThreads&) = delete;
    FacetThreads& operator=(const FacetThreads&) = delete;
    ~FacetThreads() { cax_SetFacetThreads(m_Before); }

private:
    int m_Before;
};

// More tetrahedra than this are refused unless forced: a mesh that size takes hours and more
// memory than a workstation has.
constexpr double kMostTetrahedra = 20e6;

// A size the run could not finish (the result says refused).
class JobRefusal : public JobError {
public:
    using JobError::JobError;
};

// The kernel's interrupt checker asks the host's sink at each poll of the kernel's own work.
bool HostAsksInterrupt() { return cmdC_WIP::Get().Interrupted(); }

// Milestones go to the host's progress callback under the stage's name, and the library's
// interrupt polls ask the host, the kernel's polls too (a long check, heal, Boolean or faceting
// then stops at its next poll, its work rolled back); every report also goes to the host's own
// sink when it gave one. The sink and the kernel's interrupt settings in place before the job are
// put back after it.
class HostSink : public cmdC_WIPSink {
public:
    HostSink(const pmj_JobCallbacks& callbacks, cmdC_WIPSink* reports)
        : m_Callbacks(callbacks),
          m_Reports(reports),
          m_Before(cmdC_WIP::Get().GetSink()),
          m_KernelBefore(aci_GetWipInterrupted()),
          m_CheckingBefore(cax_SetHostInterruptChecking(true)) {
        cmdC_WIP::Get().SetSink(this);
        SetKernelQuery(&HostAsksInterrupt);
        cax_SetInterrupted(0);
    }
    ~HostSink() override {
        SetKernelQuery(m_KernelBefore);
        cax_SetHostInterruptChecking(m_CheckingBefore);
        cmdC_WIP::Get().SetSink(m_Before);
    }
    HostSink(const HostSink&) = delete;
    HostSink& operator=(const HostSink&) = delete;

    void Stage(const std::string& name) {
        m_Stage = name;
        if (m_Callbacks.progress) m_Callbacks.progress(m_Stage, "", -1, -1);
    }
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone && m_Callbacks.progress)
            m_Callbacks.progress(m_Stage, e.text.CStr(), e.done, e.total);
        if (m_Reports) m_Reports->Post(e);
    }
    bool Interrupted() override { return m_Callbacks.interrupted && m_Callbacks.interrupted(); }

private:
    static void SetKernelQuery(cax_WipInterruptedFunc query) {
        cax_ZelInfo_SetWipFunctions(aci_GetWipMilestone(), aci_GetWipDisplay(), query, aci_GetWipCommandDone());
    }

    const pmj_JobCallbacks& m_Callbacks;
    cmdC_WIPSink* m_Reports;
    cmdC_WIPSink* m_Before;
    cax_WipInterruptedFunc m_KernelBefore;
    bool m_CheckingBefore;
    std::string m_Stage;
};

std::unique_ptr<SurfaceMesher> Mesher(pmj_SurfaceRoad road, std::string& why) {
    const bool quad = road == pmj_SurfaceRoad::kQuad || road == pmj_SurfaceRoad::kQuadFit;
    const bool fit = road == pmj_SurfaceRoad::kFit || road == pmj_SurfaceRoad::kQuadFit;
    return MakeSurfaceMesher(quad, road == pmj_SurfaceRoad::kFacets, why, road == pmj_SurfaceRoad::kDelaunay, fit);
}

// Refuses an element size the part could not be meshed at, from the area and volume alone.
void RefuseSize(const JobState& s, const pmj_JobOptions& o) {
    char text[256];
    if (s.size >= s.model.partSize) {
        std::snprintf(text, sizeof text,
                      "element size %.6g is larger than the part itself (the diagonal of its bounding box is %.6g): "
                      "give a --size below that (the default is %.6g)",
                      s.size, s.model.partSize, DefaultElementSize(s.model));
        throw JobRefusal(text);
    }
    if (s.estimate.tetrahedra > kMostTetrahedra && !o.force) {
        std::snprintf(text, sizeof text,
                      "element size %.6g would make about %s tetrahedra, more than the %s this job takes; give a "
                      "larger --size, or --force to mesh it all the same",
                      s.size, CountText(s.estimate.tetrahedra).c_str(), CountText(kMostTetrahedra).c_str());
        throw JobRefusal(text);
    }
    // A sheet's shells count as the tetrahedra would.
    if (s.model.sheet && s.estimate.triangles > kMostTetrahedra && !o.force) {
        std::snprintf(text, sizeof text,
                      "element size %.6g would make about %s surface triangles on the sheet, more than the %s this job "
                      "takes; give a larger --size, or --force to mesh it all the same",
                      s.size, CountText(s.estimate.triangles).c_str(), CountText(kMostTetrahedra).c_str());
        throw JobRefusal(text);
    }
}

// The same with what the seeds cost where features are small.
void RefuseSeeds(const SeedFacts& seeds, const pmj_JobOptions& o, bool sheet) {
    char text[256];
    if (sheet && seeds.triangles > kMostTetrahedra && !o.force) {
        std::snprintf(text, sizeof text,
                      "with its seeds the sheet would make about %s surface triangles, more than the %s this job "
                      "takes; give a larger --size or --min-size, or --force to mesh it all the same",
                      CountText(seeds.triangles).c_str(), CountText(kMostTetrahedra).c_str());
        throw JobRefusal(text);
    }
    if (!(seeds.tetrahedra > kMostTetrahedra) || o.force) return;
    std::snprintf(text, sizeof text,
                  "with its seeds the part would make about %s tetrahedra, more than the %s this job takes; give a "
                  "larger --size or --min-size, or --force to mesh it all the same",
                  CountText(seeds.tetrahedra).c_str(), CountText(kMostTetrahedra).c_str());
    throw JobRefusal(text);
}

// A face no road meshed at a size coarser than the default: the faces may be too small for
// their elements, which the message says.
std::string CoarseHint(const FaceFailure& e, const JobState& s) {
    const double usual = 0.1 * s.model.partSize;
    if (!(s.seeds.elementSize > 1.5 * usual)) return e.what();
    char hint[200];
    std::snprintf(hint, sizeof hint,
                  "; the element size %.4g is %.3g times the default %.4g, coarse for this part: a smaller --size "
                  "may mesh",
                  s.seeds.elementSize, s.seeds.elementSize / usual, usual);
    return e.what() + std::string(hint);
}

}  // namespace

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

std::string CountText(double n) {
    char text[64];
    if (n < 1e6) std::snprintf(text, sizeof text, "%.0f", std::max(1.0, std::round(n)));
    else std::snprintf(text, sizeof text, "%.3g million", n / 1e6);
    return text;
}

std::string TouchingText(int faces) {
    if (faces <= 0) return "";
    return "; " + std::to_string(faces) + (faces == 1 ? " face" : " faces") +
           " split where it touches itself along a line";
}

std::string JobOptionError(const pmj_JobOptions& o, bool hostModel) {
    if (!(o.elementSize >= 0.0) || !std::isfinite(o.elementSize)) return "the element size must be a positive length";
    if (o.elementSize == 0.0 && !(o.sizeFraction >= 0.0 && o.sizeFraction < 1.0))
        return "the size fraction must lie between 0 and 1";
    if (o.refine < 0 || o.refine > 6) return "refine must be 0 to 6";
    if (o.threads < 0 || o.threads > kMostJobThreads) return "threads must be 0 (the cores the job may run on) to " + std::to_string(kMostJobThreads);
    if (!(o.smallestSize >= 0.0) || !std::isfinite(o.smallestSize)) return "the smallest size must be a positive length";
    if (o.tetMesher != "auto" && o.tetMesher != "ghs" && o.tetMesher != "tgrid")
        return "the tetrahedral mesher must be ghs, tgrid or auto, not \"" + o.tetMesher + "\"";
    // Both change the model's faces and edges: on a host's model they would move its picks.
    if (hostModel && o.road == pmj_SurfaceRoad::kDelaunay)
        return "the Delaunay road splits the part's faces: it does not run on a model the host holds";
    if (hostModel && o.virtualTopology)
        return "the virtual topology changes the part's faces: it does not run on a model the host holds";
    std::string why;
    if (!Mesher(o.road, why)) return why;
    return "";
}

pmj_JobResult pmj_MeshBody(const cax_BODY& body, const pmj_JobOptions& o, const pmj_JobCallbacks& callbacks) {
    pmj_JobResult r;
    r.error = JobOptionError(o, false);
    if (!r.error.empty()) {
        r.failedStage = "options";
        return r;
    }
    // The job owns the body from here on.
    PartJob job(body);
    return RunJobStages(job, false, o, callbacks);
}

pmj_JobResult RunJobStages(PartJob& job, bool hostModel, const pmj_JobOptions& o, const pmj_JobCallbacks& callbacks,
                           JobState* state, cmdC_WIPSink* reports, bool swapDatabase) {
    pmj_JobResult r;
    r.error = JobOptionError(o, hostModel);
    if (!r.error.empty()) {
        r.failedStage = "options";
        return r;
    }
    // An earlier database at the path stays until this run's is whole.
    std::optional<DatabaseSwap> swap;
    if (swapDatabase && !o.database.empty()) swap.emplace(o.database);
    // The new file is synced once, whole, before it is put in place (DatabaseSwap::PutInPlace).
    if (swap) job.SetStagedDatabase(true);
    const std::string database = swap ? swap->Path() : o.database;
    JobState own;
    JobState& s = state ? *state : own;
    const FacetThreads threads(o.threads);
    std::string why;
    std::unique_ptr<SurfaceMesher> surfaceMesher = Mesher(o.road, why);
    HostSink sink(callbacks, reports);
    // A stage runs only while none has ended the job; an interrupt asked for before it starts
    // ends the job there, before it is announced.
    const auto run = [&](const std::string& name, const std::function<void()>& work) {
        if (!r.failedStage.empty()) return;
        if (sink.Interrupted()) {
            r.interrupted = true;
            r.error = "interrupted during the " + name + " stage";
            r.failedStage = name;
            return;
        }
        sink.Stage(name);
        const auto start = std::chrono::steady_clock::now();
        try {
            // A refused stage has found what it was refused for: the host is told that too.
            try {
                work();
            } catch (const JobRefusal& e) {
                r.refused = true;
                r.error = e.what();
            }
            if (callbacks.stageDone) callbacks.stageDone(name, r);
            if (!r.refused && sink.Interrupted()) uti_InterruptedException(2).Throw(__FILE__, __LINE__);
        } catch (const uti_InterruptedException&) {
            r.interrupted = true;
            r.error = "interrupted during the " + name + " stage";
        } catch (const FaceFailure& e) {
            for (const FaceRoadFailure& f : e.Failures()) r.failures.push_back({f.face, f.surface, f.reason, false});
            s.faceFailure = std::make_shared<FaceFailure>(e);
            r.error = CoarseHint(e, s);
        } catch (const nex_Exception& e) {
            if (cax_Interrupted()) r.interrupted = true;
            r.error = r.interrupted ? "interrupted during the " + name + " stage" : e.AsString().CStr();
        } catch (const std::exception& e) {
            // The kernel's checker stopped its work for the host's interrupt.
            if (cax_Interrupted()) r.interrupted = true;
            r.error = r.interrupted ? "interrupted during the " + name + " stage" : e.what();
        }
        r.times.push_back(
            {name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), PeakResidentKB()});
        if (!r.error.empty()) r.failedStage = name;
    };
    // The host's stages of one place, then the job's own there (when it runs for the options).
    const auto stage = [&](const char* name, bool runs, const std::function<void()>& work) {
        for (const pmj_HostStage& h : callbacks.stages)
            if (h.before == name) run(h.name, [&] { h.work(r); });
        if (runs) run(name, work);
    };

    stage("model", true, [&] {
        s.model = job.BuildModel();
        r.faces = s.model.faces;
        r.edges = s.model.edges;
        r.vertices = s.model.vertices;
        r.cells = s.model.cells;
        r.narrowFacesMerged = s.model.narrowMerged;
        r.shortEdgesMerged = s.model.shortEdgesMerged;
        r.partVolume = s.model.volume;
        r.sheet = s.model.sheet;
        r.notes.insert(r.notes.end(), s.model.notes.begin(), s.model.notes.end());
    });
    const double halving = std::ldexp(1.0, -o.refine);
    // Neither a size nor a fraction: the job's default size for the part.
    // A host's model with a global seed of its own and no size asked: that seed stands.
    const bool givenSize = o.elementSize > 0 || o.sizeFraction > 0;
    const double bodySeed = hostModel && !givenSize && r.failedStage.empty() ? job.BodySeedSize() : 0.0;
    const double size = givenSize ? o.elementSize : bodySeed > 0.0 ? bodySeed : DefaultElementSize(s.model);
    stage("face splits", o.road == pmj_SurfaceRoad::kDelaunay, [&] {
        // At the element size the controls will take: faces narrower round their seams than its
        // smallest size stay whole.
        const double element = (size > 0 ? size : o.sizeFraction * s.model.partSize) * halving;
        s.split = job.SplitForDelaunay(s.model, element, o.smallestSize);
        r.faces = s.model.faces;
        r.edges = s.model.edges;
        r.vertices = s.model.vertices;
    });
    s.size = (size > 0 ? size : o.sizeFraction * s.model.partSize) * halving;
    // Before any work that grows with the size: a size the run could not finish is refused.
    stage("estimate", true, [&] {
        // From the area and volume alone: the seeds are not set yet.
        s.estimate = dns_EstimateMesh(s.model.area, s.model.volume, {}, s.size, 0.0);
        // A sheet makes shell elements alone.
        if (s.model.sheet) s.estimate.tetrahedra = 0.0;
        r.estimatedTriangles = s.estimate.triangles;
        r.estimatedTetrahedra = s.estimate.tetrahedra;
        RefuseSize(s, o);
    });
    // The choice is made (and told) only when asked for: it is built with virtualTopology alone.
    stage("virtual topology", o.virtualTopology || o.chooseVirtualTopology, [&] {
        s.virtualFacts = job.VirtualTopology(s.size, o.virtualTopology);
        if (!s.virtualFacts.unmerged.empty()) r.notes.push_back(UnmergedNote(s.virtualFacts));
    });
    stage("controls", true, [&] {
        s.seeds = job.ApplyControls(size * halving, o.sizeFraction * halving, o.smallestSize,
                                    !(bodySeed > 0.0 && o.refine == 0));
        if (hostModel) surfaceMesher->SetFaceShapes(job.FaceShapes());
        r.elementSize = s.seeds.elementSize;
        r.estimatedTriangles = s.seeds.triangles;
        r.estimatedTetrahedra = s.seeds.tetrahedra;
        RefuseSeeds(s.seeds, o, s.model.sheet);
    });
    // A new database of its own, with the model and its seeds saved before meshing: an
    // interrupted run keeps it.
    stage("save model", !o.database.empty(), [&] {
        std::error_code ec;
        std::filesystem::remove(database, ec);
        job.Store(database, nullptr, nullptr, false);
    });
    stage("surface mesh", true, [&] {
        // The smallest size the seeds were bounded by bounds the sizes inside the faces too.
        surfaceMesher->SetSmallestSize(s.seeds.smallestSize);
        surfaceMesher->SetThinWalls(s.seeds.thinWalls, s.seeds.wallGaps);
        s.surface = job.MeshSurfaceOnFinerSeeds(*surfaceMesher, s.seeds.elementSize);
        r.surfaceNodes = s.surface.Nodes();
        r.triangles = s.surface.Triangles();
        r.quads = s.surface.Quads();
    });
    // The bridges refuse a surface that crosses itself: the crossing faces are meshed again
    // (and their edges seeded finer) first.
    // A sheet's elements are the mesh: the check runs on its own, without a bridge's tetrahedra.
    const bool sheet = s.model.sheet;
    stage("surface check", true, [&] {
        s.crossings = job.MendCrossings(*surfaceMesher, s.surface, s.seeds.elementSize, sheet ? "" : o.tetMesher);
        r.surfaceNodes = s.surface.Nodes();
        r.triangles = s.surface.Triangles();
        r.quads = s.surface.Quads();
    });
    for (const FaceRoadFailure& f : s.surface.delaunayFailures) r.failures.push_back({f.face, f.surface, f.reason, true});
    stage("volume mesh", !sheet, [&] {
        s.volume = job.MeshVolume(s.surface, o.tetMesher, s.seeds.elementSize);
        r.volumeNodes = s.volume.Nodes();
        r.tetrahedra = s.volume.Tets();
        r.tetVolume = s.volume.volume;
        r.cellVolumes.clear();
        for (const CellFill& c : s.volume.cells) r.cellVolumes.push_back({c.cell, c.cellVolume, c.volume});
    });
    // With a database to write and room for a worker process, the tetrahedra's shapes are
    // measured in a worker beside the store (both are one core's work): this stage measures what
    // the result's quality tells, and the worker's whole facts replace its own once the store is
    // done. The facts are the same either way.
    std::optional<WorkerAside> besideStore;
    stage("quality", true, [&] {
        const bool beside = !o.database.empty() && cax_FacetThreads() > 1;
        if (beside)
            besideStore.emplace([&job, &s, sheet] { return QualityBytes(job.Evaluate(s.surface, sheet ? nullptr : &s.volume)); });
        s.quality = job.Evaluate(s.surface, sheet ? nullptr : &s.volume, !(besideStore && besideStore->Started()));
        r.quality.worstTriangleShape = s.quality.triangles.worstShape;
        r.quality.smallestTriangleAngle = s.quality.triangles.smallestAngle;
        r.quality.smallestQuadHalfAngle = s.quality.quadShape.smallestHalfAngle;
        r.quality.sharpAngle = kSharpAngle;
        r.quality.sharpFaces.clear();
        std::vector<int> sharpFaces;
        for (const auto& [face, angle] : s.quality.sharpFaces) {
            const std::vector<int>& corners = s.quality.cornerFaces;
            r.quality.sharpFaces.push_back({face, angle, std::find(corners.begin(), corners.end(), face) != corners.end()});
            sharpFaces.push_back(face);
        }
        const std::vector<double> widths = MeshFaceWidths(s.surface.xyz, s.surface.triangles, s.surface.faceOfTriangle,
                                                          s.surface.quads, s.surface.faceOfQuad, sharpFaces);
        for (std::size_t i = 0; i < widths.size(); ++i)
            r.quality.sharpFaces[i].narrow = widths[i] > 0.0 && widths[i] < s.seeds.smallestSize;
        r.quality.minScaledJacobian = s.quality.minScaledJacobian;
        r.quality.meanScaledJacobian = s.quality.meanScaledJacobian;
        r.quality.tetsBelow02 = s.quality.below02;
        r.quality.inverted = s.quality.inverted;
    });
    stage("store", !o.database.empty(), [&] {
        s.stored = job.Store(database, &s.surface, sheet ? nullptr : &s.volume, true);
        r.stored = s.stored.equal;
    });
    if (besideStore && besideStore->Started()) {
        const std::optional<std::string> bytes = besideStore->Take();
        besideStore.reset();
        // A worker that did not send its facts back (it died, or its measures threw) leaves them
        // to this process, which meets what the worker met.
        if (!bytes || !QualityFromBytes(*bytes, s.quality))
            run("quality", [&] { s.quality = job.Evaluate(s.surface, sheet ? nullptr : &s.volume); });
    }
    stage("", false, {});
    s.meshed = r.failedStage.empty();
    r.done = r.failedStage.empty() && r.quality.inverted == 0 && (o.database.empty() || r.stored);
    if (r.failedStage.empty() && !r.done)
        r.error = r.quality.inverted ? "the mesh has inverted elements" : "the database read back different";
    // A solid whose own faces cross each other (found by the surface check, or by a face no road
    // meshed crossing another) is rebuilt as the region they enclose, and the stages run again on
    // it from its model, into the same database (once: its faces then no longer cross). When it
    // cannot be rebuilt, the surface's failure stands.
    const auto failedFaces = [&] {
        std::vector<int> faces;
        for (const pmj_FaceFailure& f : r.failures)
            if (!f.meshed) faces.push_back(f.face);
        return faces;
    };
    if (!hostModel && !r.sheet && ((r.failedStage == "surface check" && job.OwnFacesCross()) ||
                       (r.failedStage == "surface mesh" && job.FailedFacesCross(failedFaces())))) {
        const pmj_JobResult crossed = r;
        r.failedStage.clear();
        r.error.clear();
        run("solid rebuild", [&] { s.rebuild = job.RebuildCrossingSolid(); });
        if (r.failedStage.empty() && s.rebuild.done) {
            // What the first run found of faces of the old model is no longer the model's.
            s.faceFailure.reset();
            pmj_JobOptions again = o;
            again.database = database;
            pmj_JobResult second = RunJobStages(job, hostModel, again, callbacks, &s, reports, false);
            second.times.insert(second.times.begin(), r.times.begin(), r.times.end());
            second.notes.insert(second.notes.begin(), "solid " + std::to_string(s.rebuild.solid) +
                                                          ": its own faces crossed; rebuilt as the region they enclose" +
                                                          TouchingText(s.rebuild.touching));
            r = std::move(second);
        } else {
            const std::vector<pmj_StageTime> times = r.times;
            r = crossed;
            r.times = times;
        }
    }
    // An interrupt asked for while the failed faces were looked into ends the job there.
    if (!r.failedStage.empty() && !r.interrupted && sink.Interrupted()) r.interrupted = true;
    if (swap) {
        const bool done = r.done;
        if (swap->Finish(done ? 0 : 1, r.databaseNote) != 0 && done) {
            r.done = false;
            r.stored = false;
            r.error = r.databaseNote;
        }
        if (!swap->Written()) s.stored.path = o.database;  // moved into place
    }
    return r;
}
