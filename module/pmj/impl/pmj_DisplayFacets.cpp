#include "pmj/impl/pmj_DisplayFacets.h"

#include <cmath>
#include <string>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "acm/impl/acm_Face.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_EntityList.h"
#include "gml/impl/gml_FaceGI.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "vtp/impl/vtp_Face.h"

cax_DisplayMesh* FacetsOf(gml_FaceGI* face, double size, bool& planar, Facets how) {
    cax_ENTITY entity = face->CaxRepresentation();
    cax_FACE handle = CaxFaceFromEntity(Acis(&entity));
    int kind = 0;
    cax_Face_GetSurfaceType(&handle, &kind);
    planar = kind == 1;
    cax_ENTITY_LIST one = cax_CreateEntityList(1);
    one.items[0] = Acis(&entity);
    // A virtual face of several faces: the facets of all of them, as one mesh.
    if (const auto* composite = dynamic_cast<const vtp_Face*>(face); composite && composite->ChildCount() > 1) {
        cax_ClearEntityList(&one);
        one = cax_CreateEntityList(composite->ChildCount());
        for (int i = 0; i < composite->ChildCount(); ++i) {
            cax_ENTITY child = composite->Child(i)->CaxRepresentation();
            one.items[i] = Acis(&child);
        }
    }
    cax_DisplayMesh* mesh = nullptr;
    // Planes: type 3 bounds the side by the size, type 5 not at all; curved faces: type 1 bounds
    // the side by the size, type 3 the sag.
    int type = planar ? 3 : 1;
    if (how == Facets::kCoarse) type = planar ? 5 : 3;
    if (how == Facets::kFine && !planar) size *= 3.0;
    if (how == Facets::kClosed) type = 1, size *= 0.5;
    cax_Face_ComputeFacets(&one, &mesh, type, size);
    cax_ClearEntityList(&one);
    if (mesh && mesh->elementCount <= 0) {
        cax_DisplayMesh_Delete(mesh);
        mesh = nullptr;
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
