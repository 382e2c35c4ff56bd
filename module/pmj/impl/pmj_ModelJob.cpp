// The part job over a host's model: the stages of pmj_MeshBody on a shared model, and the last
// run's mesh kept for reading and writing.
#include "pmj/pmj_ModelJob.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_GeometricModel.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "mwr/impl/mwr_Export.h"
#include "pmj/impl/pmj_JobStages.h"
#include "pmj/impl/pmj_PartControls.h"

struct pmj_ModelJob::Impl {
    gml_GMHandle model;
    std::unique_ptr<PartJob> job;  // the last run's, for the writers
    std::shared_ptr<const pmj_JobMesh> mesh;
};

namespace {

// The surface's elements over the tetrahedra's nodes. The bridges and the cell fill give the
// surface's nodes first in its order; where a mesh did not, each surface node is found again by
// its point.
std::shared_ptr<pmj_JobMesh> ToJobMesh(JobState&& meshes) {
    auto out = std::make_shared<pmj_JobMesh>();
    SurfaceMesh& s = meshes.surface;
    VolumeMesh& v = meshes.volume;
    out->surfaceNodes = s.Nodes();
    // A sheet's mesh is its surface alone.
    if (v.Nodes() == 0) v.xyz = s.xyz;
    const bool prefix = v.xyz.size() >= s.xyz.size() && std::equal(s.xyz.begin(), s.xyz.end(), v.xyz.begin());
    if (!prefix) {
        std::map<std::array<float, 3>, int> at;
        for (int i = 0; i < v.Nodes(); ++i) at.emplace(std::array<float, 3>{v.xyz[3 * i], v.xyz[3 * i + 1], v.xyz[3 * i + 2]}, i);
        std::vector<int> to(static_cast<std::size_t>(s.Nodes()), -1);
        for (int i = 0; i < s.Nodes(); ++i) {
            const auto found = at.find({s.xyz[3 * i], s.xyz[3 * i + 1], s.xyz[3 * i + 2]});
            if (found == at.end()) throw std::runtime_error("the surface's nodes are not nodes of the tetrahedra");
            to[static_cast<std::size_t>(i)] = found->second;
        }
        for (int& n : s.triangles) n = to[static_cast<std::size_t>(n)];
        for (int& n : s.quads) n = to[static_cast<std::size_t>(n)];
    }
    out->xyz = std::move(v.xyz);
    out->tets = std::move(v.tets);
    out->triangles = std::move(s.triangles);
    out->faceOfTriangle = std::move(s.faceOfTriangle);
    out->quads = std::move(s.quads);
    out->faceOfQuad = std::move(s.faceOfQuad);
    return out;
}

// The global seed on the model's body, as the host's controls set it.
struct BodySeed {
    bool present = false;
    double size = 0.0, sag = 0.0, factor = 0.0;
};

BodySeed ReadBodySeed(const gml_GeometricModel& model) {
    cax_BODY body = model.GetCaxBody();
    BodySeed seed;
    int status = 0, type = 0, creator = 0, count = 0;
    double ratio = 0.0, smallest = 0.0;
    if (body.body && cax_MeshPropUtils_GetPartSeedControlData(&body, &status, &type, &creator, &count, &seed.size,
                                                              &ratio, &seed.sag, &smallest, &seed.factor))
        seed.present = seed.size > 0.0;
    return seed;
}

// A size the options gave stood on the body as the job's own global seed for the run: the
// host's (or none) is put back, so that the next run, and the host's model, have their own.
void PutBodySeed(gml_GeometricModel& model, const BodySeed& before) {
    const BodySeed now = ReadBodySeed(model);
    if (now.present == before.present && now.size == before.size && now.sag == before.sag && now.factor == before.factor)
        return;
    cax_BODY body = model.GetCaxBody();
    cax_MeshPropUtils_DeletePartSeedProp(&body);
    if (before.present) PartControls(&model).SetElementSize(before.size, before.sag, before.factor);
}

// The order the cells' element type asks of the tetrahedra: 2 for a ten-node type (C3D10 and its
// kinds), 1 for any other or none.
int ControlledOrder(const gml_GeometricModel& model) {
    gml_GeometricModel::CompList cells;
    const int count = model.GetSolidCells(cells);
    for (int c = 0; c < count; ++c) {
        cax_ENTITY cell = cells[c]->CaxRepresentation();
        char type[16] = {};
        int i[19] = {};
        double d[12] = {};
        cax_MeshPropUtils_ElemCtrlParams_GetData(&cell, 0, type, &i[0], &i[1], &i[2], &i[3], &i[4], &i[5], &d[0], &d[1],
                                                 &d[2], &i[6], &i[7], &d[3], &i[8], &i[9], &i[10], &i[11], &i[12], &d[4],
                                                 &d[5], &d[6], &d[7], &i[13], &i[14], &i[15], &i[16], &i[17], &d[8],
                                                 &d[9], &i[18], &d[10], &d[11], 2);
        if (std::strncmp(type, "C3D10", 5) == 0) return 2;
    }
    return 1;
}

}  // namespace

pmj_ModelJob::pmj_ModelJob(gml_GeometricModel& model) : m(std::make_unique<Impl>()) { m->model = gml_GMHandle(&model); }

pmj_ModelJob::~pmj_ModelJob() = default;

pmj_JobResult pmj_ModelJob::Run(const pmj_JobOptions& options, const pmj_JobCallbacks& callbacks) {
    m->mesh.reset();
    m->job.reset();
    pmj_JobResult r;
    r.error = JobOptionError(options, true);
    if (!r.error.empty()) {
        r.failedStage = "options";
        return r;
    }
    m->job = std::make_unique<PartJob>(*m->model);
    JobState kept;
    const BodySeed seed = ReadBodySeed(*m->model);
    r = RunJobStages(*m->job, true, options, callbacks, &kept);
    PutBodySeed(*m->model, seed);
    if (kept.meshed) {
        try {
            m->mesh = ToJobMesh(std::move(kept));
        } catch (const std::exception& e) {
            r.done = false;
            r.failedStage = "mesh";
            r.error = e.what();
        }
    }
    return r;
}

std::shared_ptr<const pmj_JobMesh> pmj_ModelJob::Mesh() const { return m->mesh; }

pmj_ExportResult pmj_ModelJob::Export(const std::string& path, int order, const ftr_FeatureList* regions) {
    if (!m->mesh || !m->job) throw std::runtime_error("there is no mesh to export: the part has not been meshed");
    if (order != 0 && order != 1 && order != 2) throw std::runtime_error("the element order must be 1 or 2");
    if (order == 0) order = ControlledOrder(*m->model);
    std::string why;
    if (!mwr_CheckExportPath(path, why)) throw std::runtime_error(why);
    // The writers take the job's own meshes: copies for the time of the write.
    const pmj_JobMesh& mesh = *m->mesh;
    SurfaceMesh surface;
    surface.xyz.assign(mesh.xyz.begin(), mesh.xyz.begin() + 3 * static_cast<std::ptrdiff_t>(mesh.surfaceNodes));
    surface.triangles = mesh.triangles;
    surface.faceOfTriangle = mesh.faceOfTriangle;
    surface.quads = mesh.quads;
    surface.faceOfQuad = mesh.faceOfQuad;
    VolumeMesh volume;
    volume.xyz = mesh.xyz;
    volume.tets = mesh.tets;
    const ExportFacts facts = m->job->Export(surface, volume, {path}, order, regions);
    pmj_ExportResult out;
    out.path = path;
    out.nodes = facts.nodes;
    out.elements = facts.elements;
    out.notes = facts.notes;
    return out;
}
