#include "gml/impl/gml_Functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxCell.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

constexpr int kMaxWalk = 1000000;

template <class T>
const T** NewArray(const std::vector<const T*>& items, int& n) {
    n = static_cast<int>(items.size());
    if (items.empty()) return nullptr;
    auto** array = static_cast<const T**>(mem_Malloc(sizeof(T*) * items.size()));
    std::copy(items.begin(), items.end(), array);
    return array;
}

template <class T>
void AddOnce(std::vector<const T*>& items, const T* item) {
    if (item && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
}

template <class T>
const T* FromBackPointer(cax_ENTITY entity) {
    return dynamic_cast<const T*>(gml_GeometricComponent::GetFromBackPointer(entity, false));
}

// The entity list's items as interface objects of kind T (entries without one left out).
template <class T>
std::vector<const T*> Components(cax_ENTITY_LIST& list) {
    std::vector<const T*> items;
    for (int i = 0; i < list.count; ++i) AddOnce(items, FromBackPointer<T>(CaxEntity(list.items[i])));
    cax_ClearEntityList(&list);
    return items;
}

cax_ENTITY EntityOf(const gml_GeometricComponent* c) { return c ? c->CaxRepresentation() : cax_ENTITY{nullptr}; }

// The face normal at p (the face's own sense); false when there is none.
bool FaceNormal(const gml_FaceGI& face, const gsl_Point& p, gsl_Vector& normal) {
    cax_FACE f = CaxFaceFromEntity(face.CaxRepresentation().entity);
    cax_Point at = GslToCax(p);
    cax_Vector n{0, 0, 0};
    if (cax_Face_EvalNormalAtPoint(&f, &n, &at) != 0) return false;
    normal = CaxToGsl(n);
    return !normal.IsZero(1e-12) && normal.Normalize();
}

// The direction of the coedge leaving (or, with arriving, reaching) its end at the vertex,
// projected into the plane of the normal; the chord to a point close by when the tangent has
// no length there.
gsl_Vector Direction(const gml_CoedgeGI& c, bool arriving, const gsl_Vector& normal) {
    gsl_Point range;
    c.ParameterRange(range);
    const double t = arriving ? range.Y() : range.X();
    gsl_Vector d;
    c.EvaluateTangent(d, t);
    if (d.IsZero(1e-12)) {
        gsl_Point end, near;
        c.EvaluatePosition(end, t);
        c.EvaluatePosition(near, gml_CurveParameterFromNorm(&c, arriving ? 0.99 : 0.01));
        d = arriving ? gsl_Vector(near, end) : gsl_Vector(end, near);
    }
    d = d - normal * d.Dot(normal);
    d.Normalize();
    return d;
}

}  // namespace

// --- virtual topology and Boolean marks ---------------------------------------------------------

bool gml_IsSoftVirtTopo(const gml_GeometricComponent* component) {
    int id = 0;
    return gml_IsSoftVirtTopo(component, id);
}

bool gml_IsSoftVirtTopo(const gml_GeometricComponent* component, int& id) {
    cax_ENTITY e = EntityOf(component);
    if (!e.entity) return false;
    int soft = 0, found = 0;
    if (cax_VirtualTopoProp_IsSoftVirtTopoId(&e, &found, &soft) != 0 || !soft) return false;
    id = found;
    return true;
}

bool gml_IsChildVirtTopo(const gml_GeometricComponent* component) {
    int id = 0;
    return gml_IsChildVirtTopo(component, id);
}

bool gml_IsChildVirtTopo(const gml_GeometricComponent* component, int& id) {
    cax_ENTITY e = EntityOf(component);
    if (!e.entity || component->IsVirtual()) return false;
    int child = 0, found = 0;
    if (cax_VirtualTopoProp_IsChildVirtTopo(&e, &child, &found) != 0 || !child) return false;
    id = found;
    return true;
}

bool gml_IsAttachmentPt(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    return e.entity && cax_BoolMark_IsAttachmentPt(&e) == 1;
}

bool gml_IsAttachmentLine(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    return e.entity && cax_BoolMark_IsAttachmentLine(&e) == 1;
}

bool gml_HasNonMeshableBoolMark(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    return e.entity && cax_BoolMark_HasNonMeshable(&e) == 1;
}

// --- angles ------------------------------------------------------------------------------------

double gml_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_FaceGI& face) {
    const gml_CoedgeGI* previous = coedge.Previous();
    if (!previous) return 0.0;
    return gml_GetMaterialAngle(vertex, coedge, *previous, face);
}

double gml_GetMaterialAngle(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_CoedgeGI& previous,
                            const gml_FaceGI& face) {
    if (&previous == &coedge) return M_PI;
    gsl_Point at;
    vertex.GetCoords(at);
    gsl_Vector normal;
    if (!FaceNormal(face, at, normal)) {
        // No normal at the vertex itself (a cone's apex, a pole): take it close by on the coedge.
        gsl_Point near;
        coedge.EvaluatePosition(near, gml_CurveParameterFromNorm(&coedge, 0.01));
        if (!FaceNormal(face, near, normal)) throw gml_NOT_FOUND;
    }
    const gsl_Vector out = Direction(coedge, false, normal);
    const gsl_Vector back = -Direction(previous, true, normal);
    // The material lies to the left of the boundary seen along the normal: the angle turns from
    // the leaving direction to the arriving one about the normal.
    return out.AngleWith(back, normal, true);
}

// --- bounding relations --------------------------------------------------------------------------

bool gml_CoedgeBoundsCell(const gml_CoedgeGI* coedge, const gml_CellGI* cell) {
    const gml_FaceGI* face = coedge && cell ? coedge->GetFacePtr() : nullptr;
    if (!face) return false;
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    const cax_ENTITY target = cell->CaxRepresentation();
    cax_CELL front{nullptr}, back{nullptr};
    cax_Cell_GetCellInFront(&f, &front);
    cax_Cell_GetCellInBack(&f, &back);
    return (front.cell && CaxEntity(front).entity == target.entity) ||
           (back.cell && CaxEntity(back).entity == target.entity);
}

bool gml_EdgeBoundFace(const gml_CoedgeGI* coedge, const gml_FaceGI* face) {
    if (!coedge || !face) return false;
    const gml_CoedgeGI* c = coedge;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        if (c->GetFacePtr() == face) return true;
        c = c->NextOnEdge();
        if (c == coedge) break;
    }
    return false;
}

bool gml_IsVertexInCell(const gml_VertexGI* vertex, const gml_CellGI* cell) {
    if (!vertex || !cell) return false;
    cax_CELL k = CaxCellFromEntity(cell->CaxRepresentation().entity);
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetVertices(&k, &list);
    const bool in = cax_IsInList(vertex->CaxRepresentation(), &list) >= 0;
    cax_ClearEntityList(&list);
    return in;
}

// --- neighbours --------------------------------------------------------------------------------

const gml_FaceGI** gml_GetFacesAroundEdge(const gml_CoedgeGI* coedge, int& n) {
    std::vector<const gml_FaceGI*> faces;
    const gml_CoedgeGI* c = coedge;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        AddOnce(faces, c->GetFacePtr());
        c = c->NextOnEdge();
        if (c == coedge) break;
    }
    return NewArray(faces, n);
}

const gml_FaceGI** gml_GetCellFaces(const gml_CellGI* cell, int& n) {
    n = 0;
    if (!cell) return nullptr;
    cax_CELL k = CaxCellFromEntity(cell->CaxRepresentation().entity);
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetFaces(&k, &list);
    return NewArray(Components<gml_FaceGI>(list), n);
}

bool gml_FaceDoubleSided(const gml_FaceGI* face) {
    if (!face) return false;
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    int both = 0;
    return cax_Face_HasBothCells(&f, &both) == 0 && both != 0;
}

// --- curves and lines --------------------------------------------------------------------------

double gml_CurveParameterFromNorm(const gml_CoedgeGI* coedge, double s) {
    if (!coedge) return 0.0;
    gsl_Point range;
    coedge->ParameterRange(range);
    return range.X() + s * (range.Y() - range.X());
}

double gml_GetDistanceToStrLine(const gsl_Vector& direction, const gsl_Point& onLine, const gsl_Point& p) {
    const gsl_Vector d = gsl_Vector(onLine, p);
    gsl_Vector u = direction;
    if (!u.Normalize()) return d.Length();
    return (d - u * d.Dot(u)).Length();
}

// --- conversions -------------------------------------------------------------------------------

cax_IntArray gml_CowToCax(const cow_List<int>& list) {
    cax_IntArray array = cax_CreateIntArray(list.Size());
    for (int i = 0; i < list.Size(); ++i) array.items[i] = list[i];
    return array;
}

cow_List<int> gml_CaxToCow(const cax_IntArray& array) {
    cow_List<int> list;
    for (int i = 0; i < array.count && array.items; ++i) list.Append(array.items[i]);
    return list;
}

cax_ENTITY_LIST gml_OmuToCax(const omu_ObjVarray<gml_GeometricComponent>& components) {
    cax_ENTITY_LIST list = cax_CreateEntityList(components.length());
    for (int i = 0; i < components.length(); ++i) {
        const gml_GeometricComponent* c = components[i];
        list.items[i] = c ? c->CaxRepresentation().entity : nullptr;
    }
    return list;
}
