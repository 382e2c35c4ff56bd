#include "gml/impl/gml_Split.h"

#include <algorithm>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "acm/impl/acm_caxMeshGeom.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_EntityList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ToolGeometry.h"

namespace {

void Regenerate(gml_GeometricModel* model, bool facets, bool usePerFacePoints) {
    model->GenerateComponents(false, usePerFacePoints, facets);
}

// The faces of the body (kernel entities).
std::vector<ENTITY*> BodyFaces(cax_BODY body) {
    cax_ENTITY entity = CaxEntity(body);
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Entity_GetFaces(&entity, &list);
    std::vector<ENTITY*> out(list.items, list.items + (list.items ? list.count : 0));
    cax_ClearEntityList(&list);
    return out;
}

bool Holds(const std::vector<ENTITY*>& faces, const ENTITY* face) {
    return std::find(faces.begin(), faces.end(), face) != faces.end();
}

// The kernel face of the interface face (null handle when it has none).
cax_FACE KernelFace(const gml_FaceGI* face) { return CaxFaceFromEntity(face->CaxRepresentation().entity); }

// Releases the virtual entities of the face's model, runs the kernel split of the face and, when
// it was accepted, regenerates the model.
template <class Kernel>
bool SplitOne(gml_FaceGI* face, bool facets, Kernel&& split) {
    gml_GeometricModel* model = face ? face->Model() : nullptr;
    if (!model || !model->OK()) return false;
    cax_FACE kernelFace = KernelFace(face);
    if (!kernelFace.face) return false;
    model->ReleaseVirtualEntities();
    if (!split(kernelFace)) return false;
    Regenerate(model, facets, false);
    return true;
}

}  // namespace

bool gml_Split::Face(const std::vector<gml_ToolGeometry*>& tools, const gsl_Matrix* toolTransform,
                     gml_FaceGI* const* faces, int count, const gsl_Matrix* faceTransform, bool facets,
                     bool usePerFacePoints) {
    if (toolTransform || faceTransform || !faces || count < 1 || tools.empty()) return false;
    gml_GeometricModel* model = faces[0] ? faces[0]->Model() : nullptr;
    if (!model || !model->OK()) return false;
    for (int i = 0; i < count; ++i)
        if (!faces[i] || faces[i]->Model() != model || !KernelFace(faces[i]).face) return false;
    for (const gml_ToolGeometry* tool : tools)
        if (!tool || !tool->OK()) return false;

    model->ReleaseVirtualEntities();
    cax_BODY blank = model->GetCaxBody();
    // Each tool is imprinted on the given faces and on the pieces the tools before it cut off
    // them: a later cut may lie in any piece.
    std::vector<ENTITY*> current;
    for (int i = 0; i < count; ++i) current.push_back(faces[i]->CaxRepresentation().entity);
    bool ok = true;
    for (const gml_ToolGeometry* tool : tools) {
        const std::vector<ENTITY*> before = BodyFaces(blank);
        cax_ENTITY_LIST targets{
            static_cast<ENTITY**>(mem_Malloc(sizeof(ENTITY*) * current.size())), static_cast<int>(current.size())};
        std::copy(current.begin(), current.end(), targets.items);
        cax_BODY toolBody = tool->GetCaxBody();
        cax_ENTITY toolEntity = CaxEntity(toolBody);
        cax_ENTITY_LIST toolFaces{nullptr, 0};
        cax_Entity_GetFaces(&toolEntity, &toolFaces);
        ok = toolFaces.count > 0 && cax_Face_SelectiveImprint(&toolBody, &toolFaces, &blank, &targets) == 0;
        cax_ClearEntityList(&toolFaces);
        cax_ClearEntityList(&targets);
        if (!ok) break;
        const std::vector<ENTITY*> after = BodyFaces(blank);
        std::vector<ENTITY*> next;
        for (ENTITY* f : after)
            if (Holds(current, f) || !Holds(before, f)) next.push_back(f);
        current.swap(next);
    }
    // Regenerated also after a refusal: an earlier tool may have split the faces already.
    Regenerate(model, facets, usePerFacePoints);
    return ok;
}

bool gml_Split::SingularFace(gml_FaceGI* face, bool facets) {
    return SplitOne(face, facets, [&](cax_FACE& kernelFace) {
        cax_ENTITY entity = face->CaxRepresentation();
        cax_BBox box{};
        return cax_Face_GetBBox(&entity, &box) == 0 && cax_Face_SplitSingularFace(&kernelFace, &box) == 0;
    });
}

bool gml_Split::PeriodicFace(gml_FaceGI* face, bool facets) {
    return SplitOne(face, facets, [](cax_FACE& kernelFace) { return cax_Face_SplitPeriodicFace(&kernelFace) == 0; });
}
