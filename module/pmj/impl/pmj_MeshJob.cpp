// The host's one call over the part job's stages: the stages in order, each timed, the host's
// callbacks standing in for the work-in-progress sink while they run, and what they found
// gathered into the result.
#include "pmj/pmj_MeshJob.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_Handles.h"
#include "pmj/impl/pmj_JobStages.h"
#include "pmj/impl/pmj_PartJob.h"

namespace {

// Milestones go to the host's progress callback under the stage's name, and the library's
// interrupt polls ask the host; the sink in place before the job is put back after it.
class HostSink : public cmdC_WIPSink {
public:
    explicit HostSink(const pmj_JobCallbacks& callbacks) : m_Callbacks(callbacks), m_Before(cmdC_WIP::Get().GetSink()) {
        cmdC_WIP::Get().SetSink(this);
    }
    ~HostSink() override { cmdC_WIP::Get().SetSink(m_Before); }
    HostSink(const HostSink&) = delete;
    HostSink& operator=(const HostSink&) = delete;

    void Stage(const std::string& name) {
        m_Stage = name;
        if (m_Callbacks.progress) m_Callbacks.progress(m_Stage, "", -1, -1);
    }
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone && m_Callbacks.progress)
            m_Callbacks.progress(m_Stage, e.text.CStr(), e.done, e.total);
    }
    bool Interrupted() override { return m_Callbacks.interrupted && m_Callbacks.interrupted(); }

private:
    const pmj_JobCallbacks& m_Callbacks;
    cmdC_WIPSink* m_Before;
    std::string m_Stage;
};

std::unique_ptr<SurfaceMesher> Mesher(pmj_SurfaceRoad road, std::string& why) {
    return MakeSurfaceMesher(road == pmj_SurfaceRoad::kQuad, road == pmj_SurfaceRoad::kFacets, why,
                             road == pmj_SurfaceRoad::kDelaunay, road == pmj_SurfaceRoad::kFit);
}


}  // namespace

std::string JobOptionError(const pmj_JobOptions& o, bool hostModel) {
    if (!(o.elementSize >= 0.0) || !std::isfinite(o.elementSize)) return "the element size must be a positive length";
    if (o.elementSize == 0.0 && !(o.sizeFraction >= 0.0 && o.sizeFraction < 1.0))
        return "the size fraction must lie between 0 and 1";
    if (o.refine < 0 || o.refine > 6) return "refine must be 0 to 6";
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
    return RunJobStages(job, false, o, callbacks, nullptr);
}

pmj_JobResult RunJobStages(PartJob& job, bool hostModel, const pmj_JobOptions& o, const pmj_JobCallbacks& callbacks,
                           JobMeshes* keep) {
    pmj_JobResult r;
    r.error = JobOptionError(o, hostModel);
    if (!r.error.empty()) {
        r.failedStage = "options";
        return r;
    }
    std::string why;
    std::unique_ptr<SurfaceMesher> surfaceMesher = Mesher(o.road, why);
    HostSink sink(callbacks);
    const auto stage = [&](const char* name, const std::function<void()>& work) {
        if (!r.failedStage.empty()) return false;
        sink.Stage(name);
        const auto start = std::chrono::steady_clock::now();
        try {
            if (sink.Interrupted()) uti_InterruptedException(2).Throw(__FILE__, __LINE__);
            work();
        } catch (const uti_InterruptedException&) {
            r.interrupted = true;
            r.error = std::string("interrupted during the ") + name + " stage";
        } catch (const FaceFailure& e) {
            for (const FaceRoadFailure& f : e.Failures()) r.failures.push_back({f.face, f.surface, f.reason, false});
            r.error = e.what();
        } catch (const nex_Exception& e) {
            r.error = e.AsString().CStr();
        } catch (const std::exception& e) {
            r.error = e.what();
        }
        r.times.push_back({name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()});
        if (!r.error.empty()) r.failedStage = name;
        return r.failedStage.empty();
    };

    ModelFacts model;
    stage("model", [&] { model = job.BuildModel(); });
    if (o.road == pmj_SurfaceRoad::kDelaunay) stage("face splits", [&] { job.SplitForDelaunay(model); });
    r.faces = model.faces;
    r.edges = model.edges;
    r.vertices = model.vertices;
    r.cells = model.cells;
    r.narrowFacesMerged = model.narrowMerged;
    r.partVolume = model.volume;
    const double halving = std::ldexp(1.0, -o.refine);
    // Neither a size nor a fraction: the job's default size for the part.
    // A host's model with a global seed of its own and no size asked: that seed stands.
    const bool givenSize = o.elementSize > 0 || o.sizeFraction > 0;
    const double bodySeed = hostModel && !givenSize ? job.BodySeedSize() : 0.0;
    const double size = givenSize ? o.elementSize : bodySeed > 0.0 ? bodySeed : DefaultElementSize(model);
    if (o.virtualTopology)
        stage("virtual topology",
              [&] { job.VirtualTopology((size > 0 ? size : o.sizeFraction * model.partSize) * halving, true); });
    SeedFacts seeds;
    stage("controls", [&] {
        seeds = job.ApplyControls(size * halving, o.sizeFraction * halving, 0.0, !(bodySeed > 0.0 && o.refine == 0));
        if (hostModel) surfaceMesher->SetFaceShapes(job.FaceShapes());
    });
    r.elementSize = seeds.elementSize;
    // A new database of its own, with the model and its seeds saved before meshing.
    if (!o.database.empty())
        stage("save model", [&] {
            std::error_code ec;
            std::filesystem::remove(o.database, ec);
            job.Store(o.database, nullptr, nullptr, false);
        });
    SurfaceMesh surface;
    stage("surface mesh", [&] {
        // The smallest size the seeds were bounded by bounds the sizes inside the faces too, as
        // the main job has it.
        surfaceMesher->SetSmallestSize(seeds.smallestSize);
        surface = job.MeshSurface(*surfaceMesher, seeds.elementSize);
    });
    // The bridges refuse a surface that crosses itself: the crossing faces are meshed again
    // (and their edges seeded finer) first.
    stage("surface check", [&] { job.MendCrossings(*surfaceMesher, surface, seeds.elementSize, o.tetMesher); });
    for (const FaceRoadFailure& f : surface.delaunayFailures) r.failures.push_back({f.face, f.surface, f.reason, true});
    r.surfaceNodes = surface.Nodes();
    r.triangles = surface.Triangles();
    r.quads = surface.Quads();
    VolumeMesh volume;
    stage("volume mesh", [&] { volume = job.MeshVolume(surface, o.tetMesher, seeds.elementSize); });
    r.volumeNodes = volume.Nodes();
    r.tetrahedra = volume.Tets();
    r.tetVolume = volume.volume;
    QualityFacts quality;
    stage("quality", [&] { quality = job.Evaluate(surface, &volume); });
    r.quality.worstTriangleShape = quality.triangles.worstShape;
    r.quality.smallestTriangleAngle = quality.triangles.smallestAngle;
    r.quality.minScaledJacobian = quality.minScaledJacobian;
    r.quality.meanScaledJacobian = quality.meanScaledJacobian;
    r.quality.tetsBelow02 = quality.below02;
    r.quality.inverted = quality.inverted;
    if (!o.database.empty()) stage("store", [&] { r.stored = job.Store(o.database, &surface, &volume, true).equal; });
    r.done = r.failedStage.empty() && r.quality.inverted == 0 && (o.database.empty() || r.stored);
    if (r.failedStage.empty() && !r.done)
        r.error = r.quality.inverted ? "the mesh has inverted elements" : "the database read back different";
    if (keep && r.failedStage.empty()) {
        keep->surface = std::move(surface);
        keep->volume = std::move(volume);
        keep->meshed = true;
    }
    return r;
}
