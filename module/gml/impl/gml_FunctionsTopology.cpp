// The topology of the model's components: bounding relations, neighbours, the components of a
// model and the one a point lies in, and the runs of coedges on one curve.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxCell.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_FunctionsSupport.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

using namespace gml_functions;

namespace {

// Copies the pointers, not the objects, into a mem_Malloc block that the caller releases with
// mem_Free. An empty list gives null with n at 0, so a caller loops on n and never has to test the
// array first.
template <class T>
const T** NewArray(const std::vector<const T*>& items, int& n) {
    n = static_cast<int>(items.size());
    if (items.empty()) return nullptr;
    auto** array = static_cast<const T**>(mem_Malloc(sizeof(T*) * items.size()));
    std::copy(items.begin(), items.end(), array);
    return array;
}

// Drops null and repeated pointers and keeps the order of first appearance. Each call searches the
// whole vector, which suits the short lists round an edge or a face; Components uses a set for the
// long ones.
template <class T>
void AddOnce(std::vector<const T*>& items, const T* item) {
    if (item && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
}

// The result is null both when the entity has no interface object and when that object is of
// another kind, so callers must test it before use.
template <class T>
const T* FromBackPointer(cax_ENTITY entity) {
    return dynamic_cast<const T*>(gml_GeometricComponent::GetFromBackPointer(entity, false));
}

// The entity list's items as interface objects of kind T (entries without one left out).
template <class T>
std::vector<const T*> Components(cax_ENTITY_LIST& list) {
    std::vector<const T*> items;
    // A set keeps the lists of a part's thousands of faces from growing with their square.
    std::unordered_set<const T*> seen;
    for (int i = 0; i < list.count; ++i) {
        const T* item = FromBackPointer<T>(CaxEntity(list.items[i]));
        if (item && seen.insert(item).second) items.push_back(item);
    }
    // The list is emptied here on the caller's behalf: gml_GetCellFaces hands its list over and
    // must not read it afterwards.
    cax_ClearEntityList(&list);
    return items;
}

// The face's own arrays already come from mem_Malloc: hand them on as arrays of const objects.
template <class T>
const T** Reallocated(T** items, int& n) {
    // Callers pass n by reference both to the call that fills it and to this one, so the count is
    // complete by the time it is read here. A null array forces it to 0, to keep the pair
    // consistent.
    if (!items) n = 0;
    return const_cast<const T**>(items);
}

}  // namespace

// --- bounding relations --------------------------------------------------------------------------

bool gml_CoedgeBoundsCell(const gml_CoedgeGI* coedge, const gml_CellGI* cell) {
    const gml_FaceGI* face = coedge && cell ? coedge->GetFacePtr() : nullptr;
    if (!face) return false;
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    const cax_ENTITY target = cell->CaxRepresentation();
    // Both handles start as null, so a side for which the query fills in nothing is passed over in
    // the comparison below.
    cax_CELL front{nullptr}, back{nullptr};
    cax_Cell_GetCellInFront(&f, &front);
    cax_Cell_GetCellInBack(&f, &back);
    // The comparison is between CAX entities, not interface objects, and a match on either side of
    // the face is enough.
    return (front.cell && CaxEntity(front).entity == target.entity) ||
           (back.cell && CaxEntity(back).entity == target.entity);
}

// Walks the ring of coedges that share the edge, so the answer is true when any partner belongs to
// the face, not just when the given coedge does.
bool gml_EdgeBoundFace(const gml_CoedgeGI* coedge, const gml_FaceGI* face) {
    if (!coedge || !face) return false;
    const gml_CoedgeGI* c = coedge;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        if (c->GetFacePtr() == face) return true;
        c = c->NextOnEdge();
        // Back at the start, every coedge of the ring has been tested; without this stop a closed
        // ring would be walked until the guard runs out.
        if (c == coedge) break;
    }
    return false;
}

bool gml_IsVertexInCell(const gml_VertexGI* vertex, const gml_CellGI* cell) {
    if (!vertex || !cell) return false;
    cax_CELL k = CaxCellFromEntity(cell->CaxRepresentation().entity);
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetVertices(&k, &list);
    // The lookup answers with a position, and 0 is a valid one, hence the test for >= 0 and not
    // for non-zero.
    const bool in = cax_IsInList(vertex->CaxRepresentation(), &list) >= 0;
    cax_ClearEntityList(&list);
    return in;
}

// Compares vertex pointers, so the vertex must be the very object the face lists;
// gml_GetCoedgeAtVertex compares the vertices themselves instead.
bool gml_IsVertexInFace(const gml_FaceGI* face, const gml_VertexGI* vertex) {
    if (!face || !vertex) return false;
    int n = 0;
    gml_VertexGI** vertices = face->Vertices(n);
    const bool in = std::find(vertices, vertices + n, vertex) != vertices + n;
    mem_Free(vertices);
    return in;
}

// The caller owns the returned array and frees it with mem_Free; the vertices in it are not the
// caller's. The other face and cell getters that go through Reallocated follow the same rule.
const gml_VertexGI** gml_GetFaceVertices(const gml_FaceGI* face, int& n) {
    n = 0;
    return face ? Reallocated(face->Vertices(n), n) : nullptr;
}

const gml_CoedgeGI** gml_GetFaceCoedges(const gml_FaceGI* face, int& n) {
    n = 0;
    return face ? Reallocated(face->Coedges(n), n) : nullptr;
}

// The face's own coedges come first, in the face's order, followed by their partners on other
// faces. For a face of a cube that makes 4 own coedges and 4 partners, so n is 8.
const gml_CoedgeGI** gml_GetFaceCoedgesAndPartners(const gml_FaceGI* face, int& n) {
    n = 0;
    if (!face) return nullptr;
    int count = 0;
    gml_CoedgeGI** own = face->Coedges(count);
    std::vector<const gml_CoedgeGI*> all;
    for (int i = 0; i < count; ++i) AddOnce(all, static_cast<const gml_CoedgeGI*>(own[i]));
    // A second pass, so that no partner gets ahead of an own coedge. Where both coedges of an edge
    // lie in this face (a cylinder's seam), the partner is already in the list and AddOnce leaves
    // it out.
    for (int i = 0; i < count; ++i) {
        const gml_CoedgeGI* c = own[i]->NextOnEdge();
        for (int guard = 0; c && c != own[i] && guard < kMaxWalk; ++guard, c = c->NextOnEdge()) AddOnce(all, c);
    }
    mem_Free(own);
    return NewArray(all, n);
}

void gml_GetSplitGCs(const gml_GeometricComponent* component, int* count, gml_GeometricComponent*** array) {
    // The outputs are cleared before any check, so each early return below leaves the caller with
    // an empty result and not with old values.
    if (count) *count = 0;
    if (array) *array = nullptr;
    if (!component || !count || !array) return;
    cax_ENTITY entity = component->CaxRepresentation();
    cax_VoidArray split{0, nullptr};
    cax_BackPointer_GetSplitGCs(&entity, &split);
    std::vector<const gml_GeometricComponent*> pieces;
    for (int i = 0; i < split.count; ++i)
        if (split.items[i]) AddOnce(pieces, static_cast<const gml_GeometricComponent*>(split.items[i]));
    // Only the array of pointers is released; the components it named live on and are passed to
    // the caller in a new array.
    mem_Free(split.items);
    if (pieces.empty()) return;
    int n = 0;
    const gml_GeometricComponent** out = NewArray(pieces, n);
    *count = n;
    *array = const_cast<gml_GeometricComponent**>(out);
}

// --- neighbours --------------------------------------------------------------------------------

const gml_FaceGI** gml_GetFacesAroundEdge(const gml_CoedgeGI* coedge, int& n) {
    std::vector<const gml_FaceGI*> faces;
    const gml_CoedgeGI* c = coedge;
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        // A coedge without a face adds nothing, and a face that meets the edge twice is listed
        // once. An edge between two faces of a cube gives n = 2, a wire edge gives n = 0.
        AddOnce(faces, c->GetFacePtr());
        c = c->NextOnEdge();
        if (c == coedge) break;
    }
    return NewArray(faces, n);
}

// The edge is inside when it has at least one face and every face round it reports solid inside;
// the first face that does not ends the loop.
bool gml_IsCoedgeInside(const gml_CoedgeGI* coedge) {
    if (!coedge) return false;
    int n = 0;
    const gml_FaceGI** faces = gml_GetFacesAroundEdge(coedge, n);
    // Starting from n > 0 keeps an edge without faces from counting as inside, which an empty loop
    // would otherwise make it.
    bool inside = n > 0;
    for (int i = 0; i < n && inside; ++i) inside = faces[i] && faces[i]->IsSolidInside();
    mem_Free(faces);
    return inside;
}

const gml_FaceGI** gml_GetCellFaces(const gml_CellGI* cell, int& n) {
    n = 0;
    if (!cell) return nullptr;
    cax_CELL k = CaxCellFromEntity(cell->CaxRepresentation().entity);
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetFaces(&k, &list);
    // Components removes duplicates and also clears the list, so there is no clearing call here.
    return NewArray(Components<gml_FaceGI>(list), n);
}

bool gml_FaceDoubleSided(const gml_FaceGI* face) {
    if (!face) return false;
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    int both = 0;
    // A non-zero status from the query counts as not double-sided, whatever was written to both.
    return cax_Face_HasBothCells(&f, &both) == 0 && both != 0;
}

const gml_CoedgeGI** gml_GetFaceEdges(const gml_FaceGI* face, int& n) {
    n = 0;
    return face ? Reallocated(face->UniqueCoedges(n), n) : nullptr;
}

int gml_GetNumCoedgesInFace(const gml_FaceGI* face) { return face ? face->CoedgeCount() : 0; }

const gml_CoedgeGI** gml_GetCellEdges(const gml_CellGI* cell, int& n) {
    n = 0;
    return cell ? Reallocated(cell->UniqueCoedges(n), n) : nullptr;
}

// Finds vertices that form a loop by themselves: no coedge of the face ends there, and the surface
// is not singular at that place.
const gml_VertexGI** gml_GetIsolatedVerticesInFace(const gml_FaceGI* face, int& n) {
    n = 0;
    if (!face) return nullptr;
    std::vector<const gml_VertexGI*> found;
    // Loops are numbered from 1 up to and including LoopCount.
    for (int loop = 1; loop <= face->LoopCount(); ++loop) {
        const gml_VertexGI* v = face->LoopVertex(loop);
        if (!v || gml_GetCoedgeAtVertex(face, v)) continue;
        gsl_Point at, uv;
        v->GetCoords(at);
        face->EvaluateParameters(uv, at);
        // A lone vertex at a singular parameter, such as the pole of a sphere, belongs to the
        // surface's parametrisation and is not an isolated point. X of uv holds the u parameter
        // and Y the v parameter.
        if (face->HasSingularity() && (face->IsSingularInU(uv.X()) || face->IsSingularInV(uv.Y()))) continue;
        AddOnce(found, v);
    }
    return NewArray(found, n);
}

// Accepts the coedge in either direction and returns the first match in a's list, so of two edges
// joining the same vertices just one is found. With a equal to b, only a closed coedge that starts
// and ends there matches.
const gml_CoedgeGI* gml_GetConnectedCoedge(const gml_VertexGI* a, const gml_VertexGI* b) {
    if (!a || !b) return nullptr;
    int count = 0;
    const gml_CoedgeGI** coedges = a->Coedges(count);
    const gml_CoedgeGI* found = nullptr;
    for (int i = 0; i < count && !found; ++i) {
        const gml_VertexGI* s = coedges[i]->StartVertex();
        const gml_VertexGI* e = coedges[i]->EndVertex();
        if ((s == a && e == b) || (s == b && e == a)) found = coedges[i];
    }
    mem_Free(coedges);
    return found;
}

// Returns the first coedge, in the face's order, that starts or ends at the vertex. Null means
// that no coedge touches it, which is how gml_GetIsolatedVerticesInFace uses it.
const gml_CoedgeGI* gml_GetCoedgeAtVertex(const gml_FaceGI* face, const gml_VertexGI* vertex) {
    if (!face || !vertex) return nullptr;
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    const gml_CoedgeGI* found = nullptr;
    for (int i = 0; i < count && !found; ++i) {
        const gml_VertexGI* start = coedges[i]->StartVertex();
        const gml_VertexGI* end = coedges[i]->EndVertex();
        if ((start && *start == *vertex) || (end && *end == *vertex)) found = coedges[i];
    }
    mem_Free(coedges);
    return found;
}

bool gml_IsFaceIn2DSpace(const gml_FaceGI* face) {
    if (!face || face->Type() != 1) return false;
    int count = 0;
    gml_VertexGI** vertices = face->Vertices(count);
    gsl_Point first;
    const bool hasVertex = count > 0 && vertices[0];
    if (hasVertex) vertices[0]->GetCoords(first);
    // The array can go at this point because the coordinates have been copied into first and
    // hasVertex remembers whether there were any.
    mem_Free(vertices);
    if (!hasVertex || std::fabs(first.Z()) > 1e-8) return false;
    gsl_Vector normal;
    if (!face->EvaluateNormal(normal, first)) return false;
    // The inner fabs accepts a normal along either sense of Z: a Z component of -1 becomes 1 and
    // differs from 1 by 0.
    return normal.Length() > 0 && std::fabs(std::fabs(normal.GetZ()) - 1.0) <= 1e-8;
}

const gml_CellGI** gml_GetSolidCells(const gml_GeometricModel* model, int& n) {
    n = 0;
    if (!model) return nullptr;
    std::vector<const gml_CellGI*> cells;
    // Cells are numbered from 1, and the first number without a cell ends the list.
    for (int i = 1; const gml_CellGI* c = model->GetCell(i); ++i) cells.push_back(c);
    return NewArray(cells, n);
}

bool gml_FrontCell(const gml_FaceGI* face, const gml_CellGI* cell) {
    // The null test on cell matters: without it a null cell would match a face that has no cell in
    // front.
    return face && cell && face->PtrFrontCell() == cell;
}

bool gml_BackCell(const gml_FaceGI* face, const gml_CellGI* cell) {
    // As in gml_FrontCell, a null cell must not match a face with nothing behind it.
    return face && cell && face->PtrBackCell() == cell;
}

// Builds a chain from the first coedge by adding, at its free end, the first unused coedge that
// touches it. With A from vertex 1 to 2, B from 3 to 4 and C from 2 to 3, the input A, B, C comes
// out as A, C, B. The caller frees the array.
const gml_CoedgeGI** gml_ReOrderCoedges(const gml_CoedgeGI* const* coedges, int n) {
    if (!coedges || n <= 0) return nullptr;
    std::vector<const gml_CoedgeGI*> chain{coedges[0]};
    std::vector<bool> taken(static_cast<std::size_t>(n), false);
    taken[0] = true;
    const gml_VertexGI* free = nullptr;   // the chain's free end; null: either end of the first
    const gml_CoedgeGI* last = coedges[0];
    for (int placed = 1; placed < n; ++placed) {
        int found = -1;
        const gml_VertexGI* next = nullptr;
        for (int i = 0; i < n && found < 0; ++i) {
            const gml_CoedgeGI* c = coedges[i];
            if (taken[static_cast<std::size_t>(i)] || !c || !last) continue;
            const gml_VertexGI* ends[2] = {last->StartVertex(), last->EndVertex()};
            for (const gml_VertexGI* v : ends) {
                // Once the chain has a free end, only that end may be continued; otherwise the
                // next coedge could attach to the vertex where the last two already meet.
                if (!v || (free && v != free)) continue;
                // The end that does not touch v becomes the new free end, so coedges running
                // against the chain are linked just as well. The coedges themselves are not
                // reversed.
                if (c->StartVertex() == v) next = c->EndVertex();
                else if (c->EndVertex() == v) next = c->StartVertex();
                else continue;
                found = i;
                break;
            }
        }
        // Nothing touches the free end, so the chain is complete; it is not extended from the
        // other end of the first coedge.
        if (found < 0) break;
        taken[static_cast<std::size_t>(found)] = true;
        last = coedges[found];
        free = next;
        chain.push_back(last);
    }
    // Coedges that were not reached, and null entries skipped above, follow in their input order,
    // so the result has exactly n entries.
    for (int i = 0; i < n; ++i)
        if (!taken[static_cast<std::size_t>(i)]) chain.push_back(coedges[i]);
    // The length equals the n passed in, so the count is not reported back.
    int count = 0;
    return NewArray(chain, count);
}

// --- components of a model ---------------------------------------------------------------------

int gml_GetHighestDimGCs(const gml_GeometricModel* model, omu_ObjVarray<gml_GeometricComponent>& out) {
    if (!model) return 0;
    // The array may already hold components: new ones are appended and only those are counted in
    // the result.
    const int before = out.length();
    model->GetSolidCells(out);
    const auto& faces = model->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        const auto* f = dynamic_cast<const gml_FaceGI*>(faces[i]);
        // A face with a cell on either side is left out, since it is only the boundary of
        // something of higher dimension.
        if (f && !f->PtrFrontCell() && !f->PtrBackCell()) out.append(faces[i]);
    }
    for (int e = 1; e <= model->NumberOfEdges(); ++e) {
        // Going through edge numbers gives one coedge for each edge, so partners on the same edge
        // are not appended separately.
        gml_CoedgeGI* c = model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(e)));
        if (c && c->IsWire()) out.append(c);
    }
    const auto& vertices = model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < vertices.length(); ++i) {
        const auto* v = dynamic_cast<const gml_VertexGI*>(vertices[i]);
        int n = 0;
        const gml_CoedgeGI** at = v ? v->Coedges(n) : nullptr;
        // Only the count is of interest, so the array is released at once.
        mem_Free(at);
        // n is also 0 when the cast failed, which is why v is tested again.
        if (v && n == 0) out.append(vertices[i]);
    }
    return out.length() - before;
}

namespace {

// 2: the point lies in the component; 1: on its boundary (or near a vertex); 0: neither.
int MatchLevel(const gml_GeometricComponent& c, const gsl_Point& p) {
    const double tol = gsl_Util::GetTolerance(0);
    if (const auto* v = dynamic_cast<const gml_VertexGI*>(&c)) {
        gsl_Point at;
        v->GetCoords(at);
        const double d = at.GetDistance(p);
        // A point 5 tolerances from the vertex scores 1: it can be chosen only if no component
        // scores 2.
        return d <= tol ? 2 : d <= 10.0 * tol ? 1 : 0;
    }
    // A cached point within tolerance settles the match without the costly containment test; a
    // miss proves nothing and falls through to that test.
    if (const auto* e = dynamic_cast<const gml_CoedgeGI*>(&c); e && gml_CoedgeGI::IsPointOnCaching()) {
        gsl_Point cached;
        e->GetCachedPointOn(cached);
        if (cached.GetDistance(p) <= tol) return 2;
    }
    const int containment = c.PointContainment(&p);
    // The containment codes are not in order of quality: 0 becomes the best level, 2 the boundary
    // level, and anything else no match.
    return containment == 0 ? 2 : containment == 2 ? 1 : 0;
}

// The component the point lies in (the hint first), else the first in the list on whose
// boundary it lies. The containment test is exact and costly, so the faces are tried nearest box
// first (their boxes are kept, those of other components are not and count as near): the face
// holding the point comes among the first, where in list order a search of every face of a part
// cost as many tests as it has faces. The components of one kind meet only on their boundaries,
// so the order does not change which one holds the point; the boundary match stays the first in
// the list, every component having been tried when none holds the point.
gml_GeometricComponent* Match(const omu_ObjVarray<gml_GeometricComponent>& components, const gsl_Point& point,
                              gml_GeometricComponent* hint) {
    // A hint that holds the point ends the search before any box is computed. A hint with the
    // point only on its boundary is kept in reserve, as another component may still hold it.
    const int hintLevel = hint ? MatchLevel(*hint, point) : 0;
    if (hintLevel == 2) return hint;
    std::vector<std::pair<double, int>> order;
    order.reserve(static_cast<std::size_t>(components.length()));
    for (int i = 0; i < components.length(); ++i) {
        const gml_GeometricComponent* c = components[i];
        if (!c || c == hint) continue;
        const auto* face = dynamic_cast<const gml_FaceGI*>(c);
        const gsl_BBox box = face ? face->GetBBox() : gsl_BBox();
        order.emplace_back(box.IsEmpty() ? 0.0 : box.Distance(point), i);
    }
    // The stable sort keeps list order among equal distances, which is common because boxes
    // containing the point and components without a box may share distance 0.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
    // The list index of the first boundary match; -1: the hint's.
    int weaker = hintLevel == 1 ? -1 : components.length();
    for (const auto& [distance, i] : order) {
        const int level = MatchLevel(*components[i], point);
        if (level == 2) return components[i];
        // Components are visited by distance, not by index, so the smallest index has to be
        // tracked: boundary matches at 7 and then 3 leave 3. A value of -1 is never replaced, so
        // the hint wins over other boundary matches.
        if (level == 1 && weaker >= 0) weaker = std::min(weaker, i);
    }
    if (weaker < 0) return hint;
    // A value still equal to the length means that no boundary match was found either.
    return weaker < components.length() ? components[weaker] : nullptr;
}

}  // namespace

gml_GeometricComponent* gml_GetMatchingComponent(const omu_ObjVarray<gml_GeometricComponent>& components,
                                                 const gsl_Point& point, int hintIndex) {
    if (components.length() == 0) return nullptr;
    gml_GeometricComponent* hint = nullptr;
    // An index of 0 or less means no hint, and one that no component carries has the same effect.
    for (int i = 0; hintIndex > 0 && i < components.length() && !hint; ++i)
        if (components[i] && components[i]->GetGCIndex() == hintIndex) hint = components[i];
    return Match(components, point, hint);
}

gml_GeometricComponent* gml_GetMatchingComponent(const omu_ObjVarray<gml_GeometricComponent>& components,
                                                 const gsl_Point& point, const gml_GeometricComponent* hint) {
    if (components.length() == 0) return nullptr;
    // Without a hint the first component takes its place, so it is tested before the others and
    // preferred on a boundary match. The overload with an index has no such default.
    gml_GeometricComponent* first = hint ? nullptr : components[0];
    // A hint counts only if it is in the list; any other is ignored, so the result always comes
    // from the list or is null.
    for (int i = 0; hint && i < components.length() && !first; ++i)
        if (components[i] == hint) first = components[i];
    return Match(components, point, first);
}

gml_GeometricComponent* gml_GetChildsBackPointer(const gml_GeometricComponent* component) {
    return component ? gml_GeometricComponent::GetFromBackPointer(component->CaxRepresentation(), false) : nullptr;
}

// --- coedges on one curve ---------------------------------------------------------------------

namespace {

// The coedge lies on the curve of `first` (CommonCurve also accepts one common ancestor).
bool OnCurveOf(const gml_CoedgeGI* first, const gml_CoedgeGI* c) { return c == first || first->CommonCurve(*c); }

// Calls visit on every coedge of the run on first's curve through first (first included, then
// forwards, then backwards), each once, until visit answers true.
template <class Visit>
bool WalkRunOnCurve(const gml_CoedgeGI* first, Visit visit) {
    if (visit(first)) return true;
    int guard = 0;
    const gml_CoedgeGI* last = first;
    for (const gml_CoedgeGI* c = first->Next(); c != nullptr && c != first && guard < kMaxWalk; c = c->Next(), ++guard) {
        // Each coedge is compared with first and not with its neighbour, so the run cannot drift
        // to another curve step by step.
        if (!OnCurveOf(first, c)) break;
        if (visit(c)) return true;
        last = c;
    }
    guard = 0;
    // The test against last prevents double visits on a closed loop. If A, B, C, D all lie on one
    // curve, the forward walk ends with last = D, and the backward walk, which begins at D, stops
    // at once.
    for (const gml_CoedgeGI* c = first->Previous(); c != nullptr && c != first && c != last && guard < kMaxWalk;
         c = c->Previous(), ++guard) {
        if (!OnCurveOf(first, c)) break;
        if (visit(c)) return true;
    }
    return false;
}

}  // namespace

bool gml_AreCoedgesConnectedOnComCurve(const gml_CoedgeGI* first, const gml_CoedgeGI* second) {
    if (first == nullptr || second == nullptr) return false;
    // The run includes first, so a coedge counts as connected to itself.
    return WalkRunOnCurve(first, [second](const gml_CoedgeGI* c) { return c == second; });
}

double gml_GetLengthConnectedComCurve(const gml_CoedgeGI* first, const gml_CoedgeGI* second) {
    if (first == nullptr || second == nullptr) return 0.0;
    double length = 0.0;
    WalkRunOnCurve(first, [&length](const gml_CoedgeGI* c) {
        length += c->EdgeLength();
        // Answering false keeps the walk going to both ends of the run: pieces of length 2, 3 and
        // 5 add up to 10 even when the walk starts at the middle one.
        return false;
    });
    return length;
}

// Checks the ends of every coedge in the run, so a vertex further along the same curve counts, not
// just the ends of the given coedge.
bool gml_IsVertexOnCurve(const gml_VertexGI* vertex, const gml_CoedgeGI* coedge) {
    if (vertex == nullptr || coedge == nullptr) return false;
    return WalkRunOnCurve(coedge, [vertex](const gml_CoedgeGI* c) {
        return c->StartVertex() == vertex || c->EndVertex() == vertex;
    });
}

bool gml_FaceCoedgesOnSameCurve(const gml_FaceGI* face) {
    if (face == nullptr || face->LoopCount() != 1) return false;
    const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
    if (first == nullptr) return false;
    // Starting with the predecessor of first means that the joint which closes the loop is checked
    // as well.
    const gml_CoedgeGI* before = first->Previous();
    int guard = 0;
    const gml_CoedgeGI* c = first;
    do {
        if (c->IsVirtual() && c->Type() == 4) return false;
        // In a loop of one coedge before and c are the same, so there is no pair to compare and
        // the coedge passes.
        if (before == nullptr || (before != c && !c->CommonCurve(*before))) return false;
        before = c;
        c = c->Next();
    } while (c != nullptr && c != first && ++guard < kMaxWalk);
    // True only if the walk came back to its start; an open loop, or one cut short by the guard,
    // gives false.
    return c == first;
}
