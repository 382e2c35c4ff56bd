// msh_Mesh: the queries by geometric component and the completion of cuts.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "app/shp/shp_Topology.h"
#include "brp/impl/brp_GeomUtils.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GCBitVect.h"
#include "gml/impl/gml_ScopedGCBitVect.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_EdgeCodes.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_Reinforcement.h"

namespace {
// Answers which nodes, elements, element faces and element edges of a mesh belong to a geometric
// component, and adds the second discrete face or coedge where a cut has just one. Most component
// queries first gather discrete entities and then turn their element indices and side codes into
// slots of bit lists. Where both sides of a face or coedge belong to the same cell or face, the
// lookup by neighbor cannot separate them, so GetCutElemFaces compares directions instead. The two
// methods that complete cuts append to the same discrete arrays that the queries read, so later
// queries find the added entities.
constexpr int kSide1 = 106;
constexpr int kSide2 = 107;

// Any other value, such as the 116 passed by GetGCElements, makes the element face queries take
// both sides together.
bool IsOneSide(int side) { return side == kSide1 || side == kSide2; }

// Gives a face number from 1 to 6 in every case: missing codes and values outside that range
// become 1, so the slot computed from it stays inside the element's own group of eight.
int CodeAsFace(const signed char* codes, unsigned i) {
    const int c = codes ? codes[i] : 1;
    return c >= 1 && c <= 6 ? c : 1;
}

// The discrete coedges of exactly that coedge, in array order.
void AppendCoedgesOf(const msh_DiscreteCoedgeArray* array, const gml_CoedgeGI* coedge,
                     cow_List<msh_DiscreteEntity*>& out) {
    for (unsigned i = 0; i < array->NumDEntities(); ++i) {
        msh_DiscreteCoedge* c = array->GetDiscreteCoedge(i);
        if (c && c->GCoedge() == coedge) out.Append(c);
    }
}

// The end nodes of an element's edge code: through the shape's face edges for solids, between
// corners code - 1 and code (the last back to the first) for surface elements.
bool EdgeEnds(const msh_Mesh& mesh, unsigned element, signed char code, unsigned& a, unsigned& b) {
    unsigned mid = 0;
    bool linear = true;
    // The solid lookup goes first and its midside results are dropped; what follows is reached
    // just when it finds no edge.
    if (msh_GetElemEdgeNodes(mesh, element, code, a, b, mid, linear)) return true;
    if (element >= mesh.GetNumElems() || code < 1) return false;
    const bme_ElementClass* cls = mesh.GetElementData().GetElemClass(element);
    const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
    const int* row = mesh.GetElementData().GetElemConnectivity(element);
    if (!shape || !row || shape->GetDimension() != 2) return false;
    const int corners = shape->GetNumCorners();
    if (code > corners) return false;
    a = static_cast<unsigned>(row[shape->CornerNode(code - 1)]);
    // The remainder closes the loop: on a shape with four corners, code 1 joins corners 0 and 1,
    // and code 4 joins corners 3 and 0.
    b = static_cast<unsigned>(row[shape->CornerNode(code % corners)]);
    return true;
}

// The one element edge of another element with the same end nodes as the element's edge; false
// when there is none or more than one.
bool FindPartnerEdge(const msh_Mesh& mesh, unsigned element, signed char code, unsigned& partner,
                     signed char& partnerCode) {
    unsigned a = 0, b = 0;
    if (!EdgeEnds(mesh, element, code, a, b)) return false;
    bme_FEMNodeList ends(&mesh);
    // One end is enough to collect candidates, because an element that has this edge must also use
    // node a.
    ends.Set(a);
    bme_FEMElemList around(&mesh);
    around.SetFromNodeList(ends);
    unsigned found = 0;
    for (int e = around.First(); e >= 0; e = around.Next(e)) {
        if (static_cast<unsigned>(e) == element) continue;
        // Codes run to 12 whatever the shape; those an element does not have fail in EdgeEnds and
        // are passed over.
        for (signed char c = 1; c <= 12; ++c) {
            unsigned p = 0, q = 0;
            if (!EdgeEnds(mesh, static_cast<unsigned>(e), c, p, q)) continue;
            // Both directions count, as two neighbors may run along their common edge in opposite
            // senses.
            if (!((p == a && q == b) || (p == b && q == a))) continue;
            // A second match makes the partner ambiguous. The outputs may have been written by
            // then, so they are to be read just when the result is true.
            if (++found > 1) return false;
            partner = static_cast<unsigned>(e);
            partnerCode = c;
        }
    }
    return found == 1;
}

// Every element of the entity as an element of the list.
void AddElements(const msh_DiscreteEntity* e, bme_FEMElemList& list) {
    if (!e) return;
    for (unsigned k = 0; k < e->NumElements(); ++k)
        if (e->ElementsIndices()[k] < list.Capacity()) list.Set(e->ElementsIndices()[k]);
}
}  // namespace

void msh_AddElemFacesToList(const msh_DiscreteEntity& entity, bme_FEMFaceList& list) {
    // Discrete faces and coedges carry side codes; vertices and cells none (every element then
    // contributes face 1, which stands for the element itself).
    const signed char* codes = entity.ElementCodes();
    for (unsigned k = 0; k < entity.NumElements(); ++k) {
        // Each element owns eight slots, one for each face number less one: element 3 with code 4
        // gives 3 * 8 + 3 = 27. The methods below undo this with a division and remainder by 8.
        const std::uint32_t slot =
            entity.ElementsIndices()[k] * 8u + static_cast<std::uint32_t>(CodeAsFace(codes, k) - 1);
        if (slot < list.Capacity()) list.Set(slot);
    }
}

// --- finding discrete entities

msh_DiscreteEntity* msh_Mesh::GetDiscreteEntity(const gml_GeometricComponent* component, bool boundary) const {
    // The boundary flag is passed on for faces and coedges and has no effect for cells. A vertex
    // is found just when the flag is set, so asking for a vertex without it gives null.
    if (!component) return nullptr;
    switch (component->CompType()) {
        case CELL_TYPE: return m_Dcl ? m_Dcl->FindDCell(static_cast<const gml_CellGI*>(component)) : nullptr;
        case FACE_TYPE:
            return m_Dfl ? m_Dfl->FindDFace(static_cast<const gml_FaceGI*>(component), boundary) : nullptr;
        case COEDGE_TYPE:
            return m_Dcel ? m_Dcel->GetDiscreteCoedge(static_cast<const gml_CoedgeGI*>(component), boundary)
                          : nullptr;
        case VERTEX_TYPE:
            return boundary && m_Dvl ? m_Dvl->GetDiscreteVertex(static_cast<const gml_VertexGI*>(component))
                                     : nullptr;
        default: return nullptr;
    }
}

// Differs from the overload with a flag: coedges are looked up through GetDiscreteEdge, and a
// vertex needs no boundary flag to be found.
bool msh_Mesh::IsMeshed(const gml_GeometricComponent* component) const {
    if (!component) return false;
    switch (component->CompType()) {
        case CELL_TYPE: return m_Dcl && m_Dcl->FindDCell(static_cast<const gml_CellGI*>(component));
        case FACE_TYPE: return m_Dfl && m_Dfl->FindDFace(static_cast<const gml_FaceGI*>(component));
        case COEDGE_TYPE: return m_Dcel && m_Dcel->GetDiscreteEdge(static_cast<const gml_CoedgeGI*>(component));
        case VERTEX_TYPE: return m_Dvl && m_Dvl->GetDiscreteVertex(static_cast<const gml_VertexGI*>(component));
        default: return false;
    }
}

bool msh_Mesh::IsMeshed(const gml_GeometricComponent* component, bool boundary) const {
    return GetDiscreteEntity(component, boundary) != nullptr;
}

msh_DiscreteFace* msh_Mesh::GetDiscreteFaceFromFace(const gml_FaceGI* face, int side) const {
    if (!face || !IsOneSide(side) || !m_Dfl) return nullptr;
    // A side without a cell gives null. If the same cell lies on both sides, both values lead to
    // the same lookup, which is why cut faces have a path of their own in GetGCElemFaces.
    const gml_CellGI* cell = side == kSide1 ? face->PtrFrontCell() : face->PtrBackCell();
    return cell ? m_Dfl->FindDFace(face, cell) : nullptr;
}

msh_DiscreteFace* msh_Mesh::FindDiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell) const {
    if (!face || !cell || !m_Dfl) return nullptr;
    return m_Dfl->FindDFace(face, cell);
}

// Appends to the list without clearing it. The order matters to GetCutElemFaces, which takes the
// first entry as its reference side.
void msh_Mesh::CollectDiscreteEntities(const gml_GeometricComponent* component,
                                       cow_List<msh_DiscreteEntity*>& out) const {
    if (!component) return;
    switch (component->CompType()) {
        case CELL_TYPE:
            if (m_Dcl)
                if (msh_DiscreteCell* c = m_Dcl->FindDCell(static_cast<const gml_CellGI*>(component))) out.Append(c);
            break;
        case FACE_TYPE:
            if (m_Dfl) {
                const auto* face = static_cast<const gml_FaceGI*>(component);
                if (msh_DiscreteFace* f = m_Dfl->FindDFace(face)) {
                    out.Append(f);
                    // A second discrete face is looked for just when the face has a cell on both
                    // sides; the count starts at 1, so 2 asks for the one after the first.
                    if (face->PtrFrontCell() && face->PtrBackCell())
                        if (msh_DiscreteFace* second = m_Dfl->FindNthDFace(face, 2)) out.Append(second);
                }
            }
            break;
        case COEDGE_TYPE:
            if (m_Dcel) {
                const auto* start = static_cast<const gml_CoedgeGI*>(component);
                const gml_CoedgeGI* current = start;
                // Starts with the coedge that was asked for, so its own discrete coedges come
                // before those of its partners. The walk ends at a null link as well as on return
                // to the start, so an open chain is handled too.
                do {
                    AppendCoedgesOf(m_Dcel, current, out);
                    current = current->NextOnEdge();
                } while (current && current != start);
            }
            break;
        case VERTEX_TYPE:
            if (m_Dvl)
                if (msh_DiscreteVertex* v = m_Dvl->GetDiscreteVertex(static_cast<const gml_VertexGI*>(component)))
                    out.Append(v);
            break;
        default: break;
    }
}

// --- nodes, elements, element faces and edges

bme_FEMNodeList msh_Mesh::GetGCNodes(const gml_GeometricComponent* component) const {
    // The result is a set: a node shared by several discrete entities, such as the two sides of a
    // face, appears once.
    bme_FEMNodeList nodes(this);
    cow_List<msh_DiscreteEntity*> entities;
    CollectDiscreteEntities(component, entities);
    for (int i = 0; i < entities.Size(); ++i) {
        const msh_DiscreteEntity* e = entities[i];
        for (unsigned k = 0; k < e->NumNodes(); ++k)
            if (e->NodesIndices()[k] < nodes.Capacity()) nodes.Set(e->NodesIndices()[k]);
    }
    return nodes;
}

// Turns the component into discrete entities and then into element face slots. The side matters
// just for faces and coedges; cells and vertices ignore it. A missing discrete array or a side
// with nothing on it gives an empty list bound to this mesh.
bme_FEMFaceList msh_Mesh::GetGCElemFaces(const gml_GeometricComponent* component, int side) const {
    bme_FEMFaceList result(this);
    if (!component) return result;
    cow_List<msh_DiscreteEntity*> entities;
    switch (component->CompType()) {
        case CELL_TYPE:
            if (m_Dcl) CollectDiscreteEntities(component, entities);
            break;
        case FACE_TYPE: {
            if (!m_Dfl) break;
            const auto* face = static_cast<const gml_FaceGI*>(component);
            // The same cell in front and behind means a cut inside that cell, where choosing by
            // neighbor cell would give the same discrete face for both sides.
            if (face->PtrFrontCell() && face->PtrFrontCell() == face->PtrBackCell()) {
                GetCutElemFaces(component, side, result);
                return result;
            }
            if (IsOneSide(side)) {
                const gml_CellGI* cell = brp_GetNeighborCell(face, side);
                if (msh_DiscreteFace* f = cell ? m_Dfl->FindDFace(face, cell) : nullptr) entities.Append(f);
            } else {
                CollectDiscreteEntities(component, entities);
            }
            break;
        }
        case COEDGE_TYPE: {
            if (!m_Dcel) break;
            const auto* coedge = static_cast<const gml_CoedgeGI*>(component);
            const gml_CoedgeGI* next = coedge->NextOnEdge();
            // The counterpart of the cut test for faces: two coedges that follow each other on the
            // edge and belong to the same face. Solid and single coedges keep to the ordinary
            // path.
            if (!coedge->SingleCoedge() && !coedge->IsSolid() && next && coedge->GetFacePtr() &&
                coedge->GetFacePtr() == next->GetFacePtr()) {
                GetCutElemFaces(component, side, result);
                return result;
            }
            if (IsOneSide(side)) {
                // The side is turned into the coedge lying there, and just that one's discrete
                // coedge is used; if either is missing, nothing is appended.
                const gml_CoedgeGI* partner = brp_GetPartnerCoedge(coedge, side);
                if (msh_DiscreteCoedge* c = partner ? m_Dcel->GetDiscreteCoedge(partner) : nullptr) entities.Append(c);
            } else {
                CollectDiscreteEntities(component, entities);
            }
            break;
        }
        case VERTEX_TYPE:
            if (m_Dvl) CollectDiscreteEntities(component, entities);
            break;
        default: break;
    }
    for (int i = 0; i < entities.Size(); ++i) msh_AddElemFacesToList(*entities[i], result);
    return result;
}

// Splits the element faces along a cut into those of the first discrete entity and the others,
// then adds one group to the result. The choice comes from comparing the element's direction with
// that of the geometry. Returns that follow a failed element or normal lookup leave the result as
// it came in.
void msh_Mesh::GetCutElemFaces(const gml_GeometricComponent* component, int side, bme_FEMFaceList& result) const {
    cow_List<msh_DiscreteEntity*> entities;
    CollectDiscreteEntities(component, entities);
    if (entities.IsEmpty()) return;
    const bool isCoedge = component->CompType() == COEDGE_TYPE;
    bme_FEMFaceList first(this);
    msh_AddElemFacesToList(*entities[0], first);
    bme_FEMFaceList all(this);
    // Collects from all entities, since a cut may already have both of its discrete entities or
    // still just one.
    for (int i = 0; i < entities.Size(); ++i) msh_AddElemFacesToList(*entities[i], all);
    if (isCoedge) {
        // The same codes taken as element edges: made non-unique as edges and turned back.
        bme_FEMEdgeList edges(this);
        for (int f = all.First(); f >= 0; f = all.Next(f)) {
            // Edge lists have 32 slots for each element where face lists have 8, so the slot is
            // rescaled: 27, which is element 3 and offset 3, becomes 3 * 32 + 3 = 99.
            const std::uint32_t edgeSlot = (static_cast<std::uint32_t>(f) / 8) * 32 + static_cast<std::uint32_t>(f % 8);
            if (edgeSlot < edges.Capacity()) edges.Set(edgeSlot);
        }
        edges.SetNonUnique();
        for (int c = edges.First(); c >= 0; c = edges.Next(c)) {
            // The way back: 99 gives element 3 and offset 3, hence face slot 27 again.
            const std::uint32_t faceSlot = (static_cast<std::uint32_t>(c) / 32) * 8 + static_cast<std::uint32_t>(c % 32) % 8;
            if (faceSlot < all.Capacity()) all.Set(faceSlot);
        }
    } else {
        all.SetNonUnique();
    }
    // Without a single side asked for there is nothing to decide, and the whole set is added.
    if (!IsOneSide(side)) {
        result |= all;
        return;
    }
    const msh_DiscreteEntity* e0 = entities[0];
    const signed char* codes = e0->ElementCodes();
    // The comparison below needs an element and a code from 1 to 6 from the first entity. Without
    // them its own faces are returned, whichever side was asked for. This also ensures that the
    // entity has at least one element from here on.
    if (e0->NumElements() == 0 || !codes || codes[0] < 1 || codes[0] > 6) {
        result |= first;
        return;
    }
    // What remains after taking away the first entity's faces stands for the opposite side of the
    // cut.
    bme_FEMFaceList others = all;
    others -= first;
    const bme_ElementData& elements = GetElementData();
    const bme_NodeData& nodes = GetNodeData();
    bool takeFirst = false;
    if (!isCoedge) {
        const auto* face = static_cast<const gml_FaceGI*>(component);
        const unsigned element = e0->ElementsIndices()[0];
        const int code = codes[0];
        unsigned cls = 0, inClass = 0;
        if (!elements.GetClassAndElemIndex(element, cls, inClass)) return;
        gsl_Vector elementNormal;
        // Codes count from 1 and the face index from 0, hence the subtraction here and in the
        // shape calls below.
        if (ComputeFaceNorml(cls, inClass, static_cast<unsigned>(code - 1), elementNormal) != 0) return;
        const shp_Topology* shape = elements.GetClass(cls)->GetShape();
        const int* row = elements.GetElemConnectivity(element);
        if (!shape || !row) return;
        int faceNodes[shp_Topology::kMaxNodes];
        shape->FaceConnectivity(row, code - 1, faceNodes);
        const int corners = std::min(4, shape->NumFaceCorners(code - 1));
        // The mean of up to four corners of the element face, used as the place where the normal
        // of the geometric face is evaluated; on a curved face the normal depends on that place.
        double c[3] = {0, 0, 0};
        for (int k = 0; k < corners; ++k) {
            float xyz[3] = {0, 0, 0};
            nodes.GetNodalCoord(static_cast<unsigned>(faceNodes[k]), xyz);
            for (int j = 0; j < 3; ++j) c[j] += xyz[j];
        }
        if (corners > 0)
            for (double& v : c) v /= corners;
        gsl_Vector faceNormal;
        face->EvaluateNormal(faceNormal, gsl_Point(c[0], c[1], c[2]));
        // A face that is not aligned has its normal turned round, so that both sides are judged
        // against the face's own orientation.
        if (!face->Aligned()) faceNormal = faceNormal * -1.0;
        faceNormal.Normalize();
        elementNormal.Normalize();
        const double d = faceNormal.Dot(elementNormal);
        // A positive product means that the element face looks the same way as the geometric face.
        // With d = 1, side 106 takes the first group and 107 the others; with d = -1 it is the
        // reverse.
        takeFirst = (d > 0 && side == kSide1) || (d < 0 && side == kSide2);
    } else {
        const auto* coedge = static_cast<const gml_CoedgeGI*>(component);
        const gml_FaceGI* face = coedge->GetFacePtr();
        // Starts at the node count, a value no node index can have, so that an unsuccessful search
        // can be told apart afterwards. A coedge without a face skips the loop and ends the same
        // way.
        unsigned position = e0->NumNodes();
        double t = 0;
        gsl_Vector normal;
        for (unsigned i = 0; i < e0->NumNodes() && face; ++i) {
            float xyz[3] = {0, 0, 0};
            if (!nodes.GetNodalCoord(e0->NodesIndices()[i], xyz)) continue;
            const gsl_Point p(xyz[0], xyz[1], xyz[2]);
            gsl_Point foot;
            if (!coedge->FootParam(p, p, foot, t, false)) continue;
            if (face->EvaluateNormal(normal, foot) != 1) continue;
            // Leaving at the first success keeps position, t and normal in step: all three belong
            // to this node when they are used below.
            position = i;
            break;
        }
        // No node of the chain with a foot point and a face normal: both sides are returned.
        if (position >= e0->NumNodes()) {
            result |= all;
            return;
        }
        gsl_Vector tangent;
        coedge->EvaluateTangent(tangent, t);
        // The tangent follows the growing parameter; a coedge that runs against it needs the
        // opposite sign to give its own direction.
        if (!coedge->IncreasingParameter()) tangent = tangent * -1.0;
        // Perpendicular to the tangent and the normal, so it points across the edge within the
        // face plane: tangent (1, 0, 0) and normal (0, 0, 1) give (0, -1, 0).
        const gsl_Vector inFace = tangent.Cross(normal);
        // The last node of a chain has no element after it: with 5 nodes and 4 elements, position
        // 4 takes element 3. The subtraction cannot wrap, because an entity without elements has
        // returned above.
        const unsigned element = position < e0->NumElements() ? e0->ElementsIndices()[position]
                                                              : e0->ElementsIndices()[e0->NumElements() - 1];
        const bme_ElementClass* cls = elements.GetElemClass(element);
        const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
        // The corner comparison needs a surface element and a following node. For a shape with
        // more than one face, or at the end of the chain, the choice rests on whether the coedge
        // on the requested side is this one.
        if (!shape || shape->GetNumFaces() > 1 || position + 1 >= e0->NumNodes()) {
            takeFirst = brp_GetPartnerCoedge(coedge, side) == coedge;
        } else {
            unsigned a = e0->NodesIndices()[position];
            unsigned b = e0->NodesIndices()[position + 1];
            const int* row = elements.GetElemConnectivity(element);
            const int n = shape->GetNumCorners();
            bool inOrder = false;
            // Looks for a followed directly by b among the element's corners, with the last corner
            // leading back to the first: corners 4, 7, 9, 12 have 12 before 4. If they are not
            // found so, the element is taken to run from b to a.
            for (int k = 0; k < n && row; ++k)
                if (static_cast<unsigned>(row[shape->CornerNode(k)]) == a &&
                    static_cast<unsigned>(row[shape->CornerNode((k + 1) % n)]) == b)
                    inOrder = true;
            if (!inOrder) std::swap(a, b);
            float pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
            nodes.GetNodalCoord(a, pa);
            nodes.GetNodalCoord(b, pb);
            const gsl_Vector u(pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]);
            // Positive when the element runs along the edge in the coedge's direction. With the
            // vectors above and u = (2, 0, 0), the cross product is (0, -2, 0) and d is 2, so side
            // 106 takes the first group.
            const double d = u.Cross(normal).Dot(inFace);
            takeFirst = (d > 0 && side == kSide1) || (d < 0 && side == kSide2);
        }
    }
    result |= takeFirst ? first : others;
}

bme_FEMElemList msh_Mesh::GetGCElements(const gml_GeometricComponent* component) const {
    bme_FEMElemList elements(this);
    // The 116 is neither of the two sides, so elements on both sides are included; going through a
    // face list also makes an element that touches with several faces appear once.
    const bme_FEMFaceList faces = GetGCElemFaces(component, 116);
    elements.SetFromFaceList(faces);
    return elements;
}

bme_FEMEdgeList msh_Mesh::GetGCElemEdges(const gml_CoedgeGI* coedge, bool boundary) const {
    // The mesh record's lists are always bound to a mesh: without a discrete coedge the list is
    // this mesh's, empty.
    bme_FEMEdgeList edges(this);
    // The cast relies on a coedge leading GetDiscreteEntity to its coedge case; a null coedge
    // gives a null entity and leaves the list empty.
    if (auto* c = static_cast<msh_DiscreteCoedge*>(GetDiscreteEntity(coedge, boundary))) c->GetElemEdgeList(this, &edges);
    return edges;
}

bme_FEMElemList msh_Mesh::GetReinforcementElements(const gml_GCBitVect& components, unsigned key) const {
    bme_FEMElemList result(this);
    const gme_ReinforcementData* data = Reinforcements();
    if (!data || components.Empty()) return result;
    for (unsigned i = 0; i < data->GetNumReinforcements(); ++i) {
        const auto* r = dynamic_cast<const msh_Reinforcement*>(data->GetReinforcement(i));
        // The id has to match exactly here, whereas FindReinforcement takes a key of 0 as any id.
        if (!r || r->GetRnfId() != key || !r->Component() || !components.IsMember(r->Component())) continue;
        for (unsigned k = 0; k < r->GetNumElements(); ++k)
            if (r->GetElementIndices()[k] < result.Capacity()) result.Set(r->GetElementIndices()[k]);
    }
    return result;
}

// A key other than 0 asks for reinforcements. Otherwise cells are searched first, then faces, then
// coedges, with found counting the distinct components met so far, so that the cell and face loops
// can stop once it reaches the size of the set.
bme_FEMElemList msh_Mesh::GetElements(const gml_GCBitVect& components, unsigned key) const {
    if (key != 0) return GetReinforcementElements(components, key);
    bme_FEMElemList result(this);
    if (components.Empty()) return result;
    const unsigned n = components.Length();
    unsigned found = 0;
    std::vector<const gml_CellGI*> foundCells;
    if (m_Dcl) {
        for (unsigned i = 0; i < m_Dcl->NumDEntities() && found < n; ++i) {
            const msh_DiscreteCell* c = m_Dcl->GetDiscreteCell(i);
            if (!c || !c->GCell() || !components.IsMember(c->GCell())) continue;
            AddElements(c, result);
            // Elements are added for each matching discrete cell, but the component is counted
            // once; counting it twice would end the search before other components had been met.
            if (std::find(foundCells.begin(), foundCells.end(), c->GCell()) == foundCells.end()) {
                foundCells.push_back(c->GCell());
                ++found;
            }
        }
    }
    const unsigned setCells = static_cast<unsigned>(components.NumCells());
    // Faces are searched while components are still open and the set either names faces or has
    // cells not found yet. For a set of two cells with one found, 1 < 2 lets the loop look for
    // preview faces of the other.
    if (found < n && m_Dfl && (components.NumFaces() > 0 || foundCells.size() < setCells)) {
        std::vector<const gml_GeometricComponent*> seen;
        for (unsigned i = 0; i < m_Dfl->NumDEntities() && found < n; ++i) {
            const msh_DiscreteFace* f = m_Dfl->GetDiscreteFace(i);
            // Boundary faces are left out unless they are preview faces.
            if (!f || !(f->IsPreview() || !f->IsBoundary())) continue;
            const gml_GeometricComponent* hit = nullptr;
            if (f->GFace() && components.IsMember(f->GFace()))
                hit = f->GFace();
            else if (f->IsPreview() && foundCells.size() < setCells && f->GCell() && components.IsMember(f->GCell()))
                hit = f->GCell();
            if (!hit) continue;
            AddElements(f, result);
            if (std::find(seen.begin(), seen.end(), hit) == seen.end()) {
                seen.push_back(hit);
                ++found;
                if (hit->CompType() == CELL_TYPE) foundCells.push_back(static_cast<const gml_CellGI*>(hit));
            }
        }
    }
    // This pass neither reads nor changes found: it goes through the whole array and takes the
    // coedges that are not boundary ones.
    if (components.NumCoedges() > 0 && m_Dcel) {
        for (unsigned i = 0; i < m_Dcel->NumDEntities(); ++i) {
            const msh_DiscreteCoedge* c = m_Dcel->GetDiscreteCoedge(i);
            if (c && !c->IsBoundary() && c->GCoedge() && components.IsMember(c->GCoedge())) AddElements(c, result);
        }
    }
    return result;
}

bme_FEMElemList msh_Mesh::GetElements(const gml_ScopedGCBitVect& scoped) const {
    bme_FEMElemList result(this);
    const cow_List<unsigned> ids = scoped.Ids();
    for (int i = 0; i < ids.Size(); ++i)
        if (const gml_GCBitVect* set = scoped.GetGCs(ids[i])) result |= GetElements(*set, ids[i]);
    return result;
}

// --- interfaces, reinforcements and counts

void msh_Mesh::GetIncompatibleFaces(const omu_ObjVarray<gml_GeometricComponent>& components,
                                    msh_InterfaceList& out) const {
    if (!m_IncompatibleFaces || components.length() == 0) return;
    std::vector<unsigned> ids;
    for (int i = 0; i < components.length(); ++i)
        if (components[i]) ids.push_back(static_cast<unsigned>(components[i]->GetGCIndex()));
    auto inSet = [&](unsigned id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (unsigned i = 0; i < m_IncompatibleFaces->NumInterfaces(); ++i) {
        const msh_Interface* item = m_IncompatibleFaces->GetInterface(i);
        // Both cells of an interface must be in the given set; one with a single cell inside it is
        // left out. The component indices are compared with the cell ids, so components of other
        // kinds are not filtered out beforehand.
        if (!item || !inSet(item->CellId1()) || !inSet(item->CellId2())) continue;
        if (item->First() && item->Second()) out.AddInterface(item->First(), item->Second());
    }
}

const msh_Reinforcement* msh_Mesh::FindReinforcement(const gml_GeometricComponent* component, unsigned key) const {
    const gme_ReinforcementData* data = Reinforcements();
    if (!data) return nullptr;
    for (unsigned i = 0; i < data->GetNumReinforcements(); ++i) {
        const auto* r = dynamic_cast<const msh_Reinforcement*>(data->GetReinforcement(i));
        // The first match wins; with key 0 that is the first reinforcement on the component,
        // whatever its id.
        if (r && r->Component() == component && (key == 0 || r->GetRnfId() == key)) return r;
    }
    return nullptr;
}

unsigned msh_Mesh::GetNumMeshedRegions(bool withReinforcements) const {
    // Cells count in full, but faces and coedges just through NumDomainDEntities, not by the
    // length of their arrays.
    unsigned n = m_Dcl ? m_Dcl->NumDEntities() : 0u;
    if (m_Dfl) n += m_Dfl->NumDomainDEntities();
    if (m_Dcel) n += m_Dcel->NumDomainDEntities();
    if (withReinforcements && Reinforcements()) n += Reinforcements()->GetNumReinforcements();
    return n;
}

bool msh_Mesh::ContainsPreviewElems() const {
    if (!m_Dfl) return false;
    for (unsigned i = 0; i < m_Dfl->NumDEntities(); ++i) {
        const msh_DiscreteFace* f = m_Dfl->GetDiscreteFace(i);
        // A preview face without elements does not count, so the loop goes on to the next one.
        if (f && f->IsPreview() && f->NumElements() > 0) return true;
    }
    return false;
}

// --- node chains of the coedges

unsigned* msh_Mesh::GetEdgesNodes(unsigned& count) const {
    count = 0;
    if (!m_Dcel || m_Dcel->NumDEntities() == 0) return nullptr;
    omi_BlkBitVect seen;
    std::vector<unsigned> nodes;
    for (unsigned i = 0; i < m_Dcel->NumDEntities(); ++i) {
        const msh_DiscreteEntity* c = m_Dcel->DEntity(i);
        if (!c) continue;
        for (unsigned k = 0; k < c->NumNodes(); ++k) {
            const unsigned node = c->NodesIndices()[k];
            // Chains that meet share their end nodes, and the bit vector keeps the first
            // occurrence: chains 3, 5, 8 and 8, 9 give 3, 5, 8, 9.
            if (seen.IsSet(static_cast<int>(node))) continue;
            seen.Set(static_cast<int>(node));
            nodes.push_back(node);
        }
    }
    if (nodes.empty()) return nullptr;
    // The caller receives memory obtained with mem_Malloc, so it must not be released with
    // delete[]. With no nodes the result is null and the count stays 0.
    auto* out = static_cast<unsigned*>(mem_Malloc(nodes.size() * sizeof(unsigned)));
    std::copy(nodes.begin(), nodes.end(), out);
    count = static_cast<unsigned>(nodes.size());
    return out;
}

double msh_Mesh::GetShortestElemEdgeOnBndrEdges() const {
    if (!m_Dcel || m_Dcel->NumDEntities() == 0) return 0.0;
    const msh_DiscreteCoedge* firstCoedge = m_Dcel->GetDiscreteCoedge(0u);
    double bound = firstCoedge && firstCoedge->GCoedge() ? firstCoedge->GCoedge()->EdgeLength() : 0.0;
    // Lengths are compared as squares, which needs one root at the end instead of one for each
    // pair. The first coedge's length is the starting value, so the result never exceeds it.
    double best = bound * bound;
    const bme_NodeData& nodes = GetNodeData();
    for (unsigned i = 0; i < m_Dcel->NumDEntities(); ++i) {
        const msh_DiscreteEntity* c = m_Dcel->DEntity(i);
        if (!c) continue;
        // A chain of n elements has n pairs to measure: 5 nodes and 4 elements give 5 and
        // therefore 4 pairs. Writing the loop test as k + 1 < last avoids a subtraction that would
        // wrap for an empty chain.
        const unsigned last = std::min(c->NumNodes(), c->NumElements() + 1);
        for (unsigned k = 0; k + 1 < last; ++k) {
            float a[3], b[3];
            if (!nodes.GetNodalCoord(c->NodesIndices()[k], a) || !nodes.GetNodalCoord(c->NodesIndices()[k + 1], b))
                continue;
            const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            best = std::min(best, dx * dx + dy * dy + dz * dz);
        }
    }
    return std::sqrt(best);
}

bool msh_Mesh::AreNodesInIncreasingParam(const gml_CoedgeGI* coedge, const unsigned* nodes, unsigned count) const {
    if (count <= 2) return true;
    if (!coedge || !nodes) return false;
    float xyz[3] = {0, 0, 0};
    if (!GetNodeData().GetNodalCoord(nodes[1], xyz)) return false;
    const double t = coedge->EvaluateParameter(gsl_Point(xyz[0], xyz[1], xyz[2]));
    gsl_Point range;
    coedge->ParameterRange(range);
    const double a = range.X(), b = range.Y();
    // Judges the direction by the second node alone: it must lie nearer to the low end of the
    // parameter range than half the range. For a range from 0 to 10, a second node at 2 gives 5 >
    // 2 and true, one at 8 gives false.
    return std::fabs(b - a) / 2.0 > t - std::min(a, b);
}

// --- completing cuts

void msh_Mesh::SetDiscreteFacesOnCut(const gml_FaceGI* face) {
    if (!face || !m_Dfl) return;
    const gml_CellGI* cell = face->PtrFrontCell();
    // Just a face with the same cell on both sides is a cut; any other face is left as it is.
    if (!cell || cell != face->PtrBackCell()) return;
    msh_DiscreteFace* existing = m_Dfl->FindNthDFace(face, 1);
    // Needs exactly one discrete face to start from. Once the second has been appended, a further
    // call returns here, so repeating the call adds nothing.
    if (!existing || m_Dfl->FindNthDFace(face, 2)) return;
    bme_FEMFaceList own(this);
    msh_AddElemFacesToList(*existing, own);
    bme_FEMFaceList other = own;
    // Widening the copy brings in the matching element faces across the cut, and subtracting the
    // original ones leaves just the opposite side.
    other.SetNonUnique();
    other -= own;
    std::vector<unsigned> elements;
    std::vector<signed char> codes;
    for (int f = other.First(); f >= 0; f = other.Next(f)) {
        // Undoes the slot formula: 27 gives element 3 and code 27 % 8 + 1 = 4.
        elements.push_back(static_cast<unsigned>(f) / 8);
        codes.push_back(static_cast<signed char>(f % 8 + 1));
    }
    // Both sides of the cut use the same nodes, so the node list is taken over unchanged; the
    // elements and codes are those of the opposite side.
    auto* added = new msh_DiscreteFace(face, cell, existing->NumNodes(), static_cast<unsigned>(elements.size()),
                                       existing->NodesIndices(), elements.data(), codes.data());
    m_Dfl->Append(added);
}

void msh_Mesh::SetDiscreteCoedgesOnCut(const gml_CoedgeGI* coedge) {
    if (!coedge || !m_Dcel) return;
    const gml_CoedgeGI* other = coedge->NextOnEdge();
    // Accepts just a ring of exactly two coedges, since with more of them the opposite side would
    // not be determined.
    if (!other || other == coedge || other->NextOnEdge() != coedge) return;
    msh_DiscreteCoedge* a = m_Dcel->GetDiscreteCoedge(coedge);
    msh_DiscreteCoedge* b = m_Dcel->GetDiscreteCoedge(other);
    // Returns when both discrete coedges exist and when neither does: there is either nothing to
    // add or nothing to derive it from.
    if ((a != nullptr) == (b != nullptr)) return;
    const msh_DiscreteCoedge* source = a ? a : b;
    const gml_CoedgeGI* target = a ? other : coedge;
    // A common start vertex is taken to mean that both coedges run the same way; otherwise
    // elements, codes and nodes are stored in reverse.
    const bool same = source->GCoedge() && source->GCoedge()->StartVertex() == target->StartVertex();
    const unsigned n = source->NumElements();
    std::vector<unsigned> elements(n);
    std::vector<signed char> codes(n);
    const signed char* sourceCodes = source->EdgeCodes();
    if (!sourceCodes) return;
    for (unsigned i = 0; i < n; ++i) {
        unsigned partnerElement = 0;
        signed char partnerCode = 0;
        // One edge without a unique partner ends the method before anything is appended, so the
        // mesh never receives a partly filled coedge.
        if (!FindPartnerEdge(*this, source->ElementsIndices()[i], sourceCodes[i], partnerElement, partnerCode)) return;
        // In a reversed chain of 4 elements, the partner of element 0 goes to place 3 and that of
        // element 3 to place 0.
        const unsigned at = same ? i : n - 1 - i;
        elements[at] = partnerElement;
        codes[at] = partnerCode;
    }
    std::vector<unsigned> nodes(source->NodesIndices(), source->NodesIndices() + source->NumNodes());
    // The nodes have to be turned together with the elements, or each element would no longer
    // match the nodes at its place in the chain.
    if (!same) std::reverse(nodes.begin(), nodes.end());
    auto* added = new msh_DiscreteCoedge(target, static_cast<unsigned>(nodes.size()), n, nodes.data(),
                                         elements.data(), codes.data(), true);
    m_Dcel->Append(added);
}
