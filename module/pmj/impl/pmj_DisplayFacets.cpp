#include "pmj/impl/pmj_DisplayFacets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "acm/impl/acm_Face.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_EntityList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "vtp/impl/vtp_Face.h"

namespace {

// The kernel faces of a face: its own, or a virtual face's children.
std::vector<cax_ENTITY> KernelFaces(gml_FaceGI* face) {
    if (const auto* composite = dynamic_cast<const vtp_Face*>(face); composite && composite->ChildCount() > 1) {
        std::vector<cax_ENTITY> out;
        for (int i = 0; i < composite->ChildCount(); ++i) out.push_back(composite->Child(i)->CaxRepresentation());
        return out;
    }
    return {face->CaxRepresentation()};
}

bool Planar(cax_ENTITY entity) {
    cax_FACE handle = CaxFaceFromEntity(Acis(&entity));
    int kind = 0;
    cax_Face_GetSurfaceType(&handle, &kind);
    return kind == 1;
}

cax_ENTITY_LIST ListOf(std::vector<cax_ENTITY>& entities) {
    cax_ENTITY_LIST list = cax_CreateEntityList(static_cast<int>(entities.size()));
    for (std::size_t i = 0; i < entities.size(); ++i) list.items[i] = Acis(&entities[i]);
    return list;
}

}  // namespace

namespace {

// The faceting type of a face faceted `how` at the size, its size changed to the one the type
// takes. Planes: type 3 bounds the side by the size, type 5 not at all; curved faces: type 1
// bounds the side by the size, type 3 the sag.
int FacetType(bool planar, Facets how, double& size) {
    int type = planar ? 3 : 1;
    if (how == Facets::kCoarse) type = planar ? 5 : 3;
    if (how == Facets::kFine && !planar) size *= 3.0;
    if (how == Facets::kClosed) type = 1, size *= 0.5;
    return type;
}

}  // namespace

void PremeshFacetsOf(const std::vector<std::pair<gml_FaceGI*, double>>& faces, Facets how) {
    if (cax_FacetThreads() <= 1) return;
    std::vector<cax_ENTITY> entities;
    std::vector<int> types;
    std::vector<double> sizes;
    for (auto [face, size] : faces) {
        std::vector<cax_ENTITY> kernel = KernelFaces(face);
        // A virtual face of several faces is faceted in one run of them all: not ahead.
        if (kernel.size() != 1) continue;
        types.push_back(FacetType(Planar(face->CaxRepresentation()), how, size));
        sizes.push_back(size);
        entities.push_back(kernel.front());
    }
    if (entities.empty()) return;
    cax_ENTITY_LIST list = ListOf(entities);
    cax_Face_PremeshFacets(&list, types, sizes);
    cax_ClearEntityList(&list);
}

PremeshedFacets::~PremeshedFacets() { cax_Face_DropPremeshedFacets(); }

cax_DisplayMesh* FacetsOf(gml_FaceGI* face, double size, bool& planar, Facets how) {
    planar = Planar(face->CaxRepresentation());
    // A virtual face of several faces: the facets of all of them, as one mesh.
    std::vector<cax_ENTITY> entities = KernelFaces(face);
    cax_ENTITY_LIST one = ListOf(entities);
    cax_DisplayMesh* mesh = nullptr;
    const int type = FacetType(planar, how, size);
    cax_Face_ComputeFacets(&one, &mesh, type, size);
    cax_ClearEntityList(&one);
    if (mesh && mesh->elementCount <= 0) {
        cax_DisplayMesh_Delete(mesh);
        mesh = nullptr;
    }
    return mesh;
}

namespace {

// Whether two arrays of n values each (either null) hold the same values.
template <class T>
bool SameArray(const T* a, const T* b, std::size_t n) {
    if (!a || !b) return a == b;
    return std::equal(a, a + n, b);
}

}  // namespace

bool SameFacets(const cax_DisplayMesh& a, const cax_DisplayMesh& b) {
    if (a.nodeCount != b.nodeCount || a.elementCount != b.elementCount || a.common != b.common) return false;
    const auto nodes = static_cast<std::size_t>(std::max(a.nodeCount, 0));
    return SameArray(a.elements, b.elements, 3 * static_cast<std::size_t>(std::max(a.elementCount, 0))) &&
           SameArray(a.positions, b.positions, 3 * nodes) && SameArray(a.normals, b.normals, 3 * nodes) &&
           SameArray(a.nodeFlags, b.nodeFlags, nodes) && SameArray(a.params, b.params, 3 * nodes) &&
           SameArray(a.nativeKinds, b.nativeKinds, nodes) && SameArray(a.nativeEntities, b.nativeEntities, nodes) &&
           SameArray(a.nativeParams, b.nativeParams, nodes);
}

cax_DisplayMesh* FacetsOfModel(gml_GeometricModel& model, double size,
                               std::vector<std::vector<std::pair<int, int>>>& ranges) {
    ranges.clear();
    const int faces = model.NumberOfFaces();
    std::vector<cax_ENTITY> entities;
    std::vector<int> types, owner;   // per entity: its faceting type and its model face
    for (int f = 1; f <= faces; ++f)
        for (const cax_ENTITY& entity : KernelFaces(model.GetFace(f))) {
            // As FacetsOf's display facets: planes and curved faces both to the size as longest side.
            types.push_back(Planar(entity) ? 3 : 1);
            entities.push_back(entity);
            owner.push_back(f);
        }
    if (entities.empty()) return nullptr;
    cax_ENTITY_LIST list = ListOf(entities);
    cax_DisplayMesh* mesh = nullptr;
    std::vector<int> first;
    cax_Face_ComputeFacetsTogether(&list, types, size, &mesh, first);
    cax_ClearEntityList(&list);
    if (!mesh) return nullptr;
    ranges.assign(static_cast<std::size_t>(faces), {});
    for (std::size_t i = 0; i < first.size(); ++i) {
        const int end = i + 1 < first.size() ? first[i + 1] : mesh->elementCount;
        ranges[static_cast<std::size_t>(owner[i] - 1)].push_back({first[i], end});
    }
    return mesh;
}

std::string SurfaceName(const gml_FaceGI& face) {
    switch (face.Type()) {
        case 1: return "plane";
        case 2: {
            gsl_Point centre;
            gsl_Vector axis, major;
            double ratio = 0.0, sine = 0.0, cosine = 0.0;
            if (face.GetConeSurfaceData(centre, axis, major, ratio, sine, cosine) && std::fabs(sine) < 1e-9)
                return "cylinder";
            return "cone";
        }
        case 3: return "sphere";
        case 4: return "torus";
        case 5: return "spline surface";
        default: return "surface";
    }
}
