// The part job over a model the host holds: what the host's controls already set on it.
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "cax/impl/cax_Enums.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_PartJobImpl.h"

// Takes over a model that already exists instead of building one, with the body read from that
// same model. The hostModel flag set here is what makes RebuildCrossingSolid decline to replace
// the body.
PartJob::PartJob(gml_GeometricModel& model) : m(std::make_unique<Impl>()) {
    m->model = gml_GMHandle(&model);
    m->body = model.GetCaxBody();
    m->hostModel = true;
}

// Returns 0.0 for "no seed size" whether the body is null, the query fails or the size it gives is
// not positive, so callers test one value.
double PartJob::BodySeedSize() const {
    cax_BODY body = m->body;
    int status = 0, type = 0, creator = 0, count = 0;
    double size = 0.0, ratio = 0.0, sag = 0.0, smallest = 0.0, factor = 0.0;
    if (!body.body ||
        !cax_MeshPropUtils_GetPartSeedControlData(&body, &status, &type, &creator, &count, &size, &ratio, &sag,
                                                  &smallest, &factor))
        return 0.0;
    return size > 0.0 ? size : 0.0;
}

// Entry 0 is a filler so that the 1-based face number indexes the result directly; without a model
// only that filler comes back.
std::vector<int> PartJob::FaceShapes() const {
    std::vector<int> shapes(1, 0);
    if (!m->model) return shapes;
    for (int f = 1; f <= m->model->NumberOfFaces(); ++f) {
        cax_ENTITY face = m->model->GetFace(f)->CaxRepresentation();
        int topology = 0, technique = 0, algorithm = 0, transition = 0, allow = 0;
        double growth = 0.0;
        cax_MeshPropUtils_GetMeshControlData(&face, &topology, &technique, &algorithm, &transition, &allow, &growth);
        // Quad and mixed quad-triangle controls both count as 2, so faces set to triangles, mixed
        // and anything else give {0, 1, 2, 0}.
        shapes.push_back(topology == TRI_TOPO ? 1 : topology == QUAD_TOPO || topology == QUAD_TRI_TOPO ? 2 : 0);
    }
    return shapes;
}
