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

// Imprints the faces of the tool body on the targets; true when the kernel accepted it.
bool Imprint(cax_BODY toolBody, cax_BODY& blank, const std::vector<ENTITY*>& current) {
    cax_ENTITY_LIST targets{static_cast<ENTITY**>(mem_Malloc(sizeof(ENTITY*) * current.size())),
                            static_cast<int>(current.size())};
    std::copy(current.begin(), current.end(), targets.items);
    cax_ENTITY toolEntity = CaxEntity(toolBody);
    cax_ENTITY_LIST toolFaces{nullptr, 0};
    cax_Entity_GetFaces(&toolEntity, &toolFaces);
    const bool ok = toolFaces.count > 0 && cax_Face_SelectiveImprint(&toolBody, &toolFaces, &blank, &targets) == 0;
    cax_ClearEntityList(&toolFaces);
    cax_ClearEntityList(&targets);
    return ok;
}

// Imprints all the tools in one pass: their faces together, so that the cut graph is made and
// imprinted once, whatever the number of tools; every cut then splits every piece it lies in, as
// one by one, where each later tool cuts the pieces of the ones before it. False, with the model
// as it was, when the kernel refused (or a tool would be refused one by one).
bool ImprintTogether(const std::vector<gml_ToolGeometry*>& tools, cax_BODY& blank, const std::vector<ENTITY*>& faces) {
    std::vector<cax_BODY> bodies;
    for (const gml_ToolGeometry* tool : tools) bodies.push_back(tool->GetCaxBody());
    cax_ENTITY_LIST targets{static_cast<ENTITY**>(mem_Malloc(sizeof(ENTITY*) * faces.size())),
                            static_cast<int>(faces.size())};
    std::copy(faces.begin(), faces.end(), targets.items);
    const bool ok =
        cax_Face_SelectiveImprintTogether(bodies.data(), static_cast<int>(bodies.size()), &blank, &targets) == 0;
    cax_ClearEntityList(&targets);
    return ok;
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
    std::vector<ENTITY*> current;
    for (int i = 0; i < count; ++i) current.push_back(faces[i]->CaxRepresentation().entity);
    if (tools.size() > 1 && ImprintTogether(tools, blank, current)) {
        Regenerate(model, facets, usePerFacePoints);
        return true;
    }
    // One tool, or tools the kernel refused together: each tool is imprinted on the given faces
    // and on the pieces the tools before it cut off them (a later cut may lie in any piece), so
    // that a refusal keeps the cuts made before it.
    bool ok = true;
    for (const gml_ToolGeometry* tool : tools) {
        const std::vector<ENTITY*> before = BodyFaces(blank);
        ok = Imprint(tool->GetCaxBody(), blank, current);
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

bool gml_Split::PeriodicFaces(gml_FaceGI* const* faces, int count, bool facets, std::vector<bool>& split) {
    split.assign(static_cast<std::size_t>(std::max(count, 0)), false);
    if (!faces || count < 1) return false;
    gml_GeometricModel* model = faces[0] ? faces[0]->Model() : nullptr;
    if (!model || !model->OK()) return false;
    std::vector<cax_FACE> kernelFaces;
    for (int i = 0; i < count; ++i) {
        if (!faces[i] || faces[i]->Model() != model) return false;
        kernelFaces.push_back(KernelFace(faces[i]));
        if (!kernelFaces.back().face) return false;
    }
    model->ReleaseVirtualEntities();
    std::vector<int> done(static_cast<std::size_t>(count), 0);
    if (cax_Face_SplitPeriodicFaces(kernelFaces.data(), count, done.data()) != 0) return false;
    bool any = false;
    for (int i = 0; i < count; ++i) any = (split[static_cast<std::size_t>(i)] = done[static_cast<std::size_t>(i)] != 0) || any;
    if (any) Regenerate(model, facets, false);
    return true;
}
