/*
 * Keeps the chain of mesh nodes and elements that runs along one geometric coedge, with an
 * optional edge code for each element. The lists are parallel and follow the coedge's direction,
 * so whatever reverses or joins chains must treat nodes, elements and codes alike. The coedge is
 * held as a pointer and an index; the index is stored, and Rewire finds the pointer again after
 * reading. For manually created chains the order is not taken for granted: IsOrdered checks it on
 * demand, rebuilds the chain if it can and caches the answer until an edit or a change of the
 * manual flag clears it.
 */
#include "msh/impl/msh_DiscreteCoedge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListInt.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Functions.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedgeInternal.h"
#include "msh/impl/msh_DiscreteEntityBuilder.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "mut/impl/mut_MesException.h"

namespace {
// The handle numbers follow the order of the AddAttribute calls in BuildClassMetadata, and both
// the reading constructor and DBWrite go through these handles.
const cls_FieldHandle kCoedgeId(0, "gCoedgeId");
const cls_FieldHandle kEdgeCodes(1, "edgeCodes");
const cls_FieldHandle kBoundary(2, "boundary");
const cls_FieldHandle kSense(3, "elemGeomSense");

// Returns a new array that the caller owns, or null when there is nothing to copy. With reverse
// set, 4 7 9 becomes 9 7 4.
template <class T>
T* CopyMaybeReversed(const T* list, unsigned count, bool reverse) {
    if (!list || count == 0) return nullptr;
    auto* out = static_cast<T*>(mem_Malloc(count * sizeof(T)));
    if (reverse)
        std::reverse_copy(list, list + count, out);
    else
        std::memcpy(out, list, count * sizeof(T));
    return out;
}

template <class T>
void ReverseInPlace(T* list, unsigned count) {
    if (list) std::reverse(list, list + count);
}

// The square root is left out because the results are only compared with each other.
double SquaredDistance(const gsl_Point& a, const gsl_Point& b) {
    const double dx = a.X() - b.X(), dy = a.Y() - b.Y(), dz = a.Z() - b.Z();
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

namespace msh_coedge {

// The coordinates are fetched in single precision, so comparisons with geometry need a tolerance.
gsl_Point NodePoint(const bme_NodeData& nodes, unsigned node) {
    float xyz[3] = {0, 0, 0};
    nodes.GetNodalCoord(node, xyz);
    return gsl_Point(xyz[0], xyz[1], xyz[2]);
}

// Closed means that both ends are the same vertex object, not merely at the same place. A coedge
// whose two vertices are both null also counts as closed.
bool IsClosed(const gml_CoedgeGI* coedge) { return coedge && coedge->StartVertex() == coedge->EndVertex(); }

}  // namespace msh_coedge

// --- construction

msh_DiscreteCoedge::msh_DiscreteCoedge(bool boundary) : m_Boundary(boundary) {}

msh_DiscreteCoedge::msh_DiscreteCoedge(const gml_CoedgeGI* coedge, bool boundary)
    : msh_DiscreteEntity(coedge), m_Boundary(boundary) {
    TakeCoedge(coedge);
}

msh_DiscreteCoedge::msh_DiscreteCoedge(const gml_CoedgeGI* coedge, const gsl_Point& point, bool boundary)
    : msh_DiscreteEntity(coedge, point), m_Boundary(boundary) {
    TakeCoedge(coedge);
}

msh_DiscreteCoedge::msh_DiscreteCoedge(const gml_CoedgeGI* coedge, unsigned numNodes, unsigned numElements,
                                       const unsigned* nodes, const unsigned* elements, const signed char* codes,
                                       bool sameDirection)
    : msh_DiscreteEntity(coedge), m_Boundary(true) {
    // The caller keeps its arrays, since copies are stored. All lists are reversed together so
    // that element i still lies between nodes i and i + 1: nodes 4 7 9 with elements 10 11 become
    // 9 7 4 with 11 10, where element 10 still joins 4 and 7.
    SetIndices(numNodes, numElements, CopyMaybeReversed(nodes, numNodes, !sameDirection),
               CopyMaybeReversed(elements, numElements, !sameDirection));
    m_EdgeCodes = CopyMaybeReversed(codes, numElements, !sameDirection);
    TakeCoedge(coedge);
}

msh_DiscreteCoedge::msh_DiscreteCoedge(const gml_CoedgeGI* coedge, unsigned numNodes, unsigned numElements,
                                       const unsigned* nodes, const unsigned* elements, bool sameDirection)
    : msh_DiscreteEntity(coedge), m_Boundary(false) {
    SetIndices(numNodes, numElements, CopyMaybeReversed(nodes, numNodes, !sameDirection),
               CopyMaybeReversed(elements, numElements, !sameDirection));
    TakeCoedge(coedge);
}

msh_DiscreteCoedge::msh_DiscreteCoedge(const msh_DiscreteCoedge& other)
    : msh_DiscreteEntity(other),
      m_Coedge(other.m_Coedge),
      m_GCoedgeId(other.m_GCoedgeId),
      m_Boundary(other.m_Boundary),
      m_ElemGeomSense(other.m_ElemGeomSense),
      m_Ordered(other.m_Ordered),
      m_OrderKnown(other.m_OrderKnown),
      m_CoedgeUid(other.m_CoedgeUid) {
    // The codes need their own copy because each object frees its array in the destructor.
    m_EdgeCodes = msh_CopyCodes(other.m_EdgeCodes, other.NumElements());
}

// Joins two chains into one that runs from the start to the end of the new coedge. The chain
// touching the start vertex goes first, and either chain is reversed if it runs the wrong way. For
// example, with a = 5 3 1 ending at the start vertex and b = 5 8 ending at the end vertex, a is
// reversed to 1 3 5 and b adds 8, giving 1 3 5 8. Throws when a coedge is missing or the vertices
// do not fit.
msh_DiscreteCoedge::msh_DiscreteCoedge(const gml_CoedgeGI* coedge, const msh_DiscreteCoedge& a,
                                       const msh_DiscreteCoedge& b)
    : msh_DiscreteEntity(coedge), m_Boundary(a.m_Boundary) {
    TakeCoedge(coedge);
    const auto fail = [] {
        NEX_THROW(mut_MesException(atr_String("msh_DiscreteCoedge: Faild to create discrete coedge"), false));
    };
    if (!coedge || !a.m_Coedge || !b.m_Coedge) fail();
    // The vertices of the two old coedges are replaced by their original component where they have
    // one, so that they can be compared by pointer with the vertices of the new coedge, which are
    // used as they are.
    const auto original = [](const gml_VertexGI* v) -> const gml_GeometricComponent* {
        if (!v) return nullptr;
        const gml_GeometricComponent* o = v->PtrOriginalGC();
        return o ? o : v;
    };
    const gml_GeometricComponent* S = coedge->StartVertex();
    const gml_GeometricComponent* E = coedge->EndVertex();
    const gml_GeometricComponent* aS = original(a.m_Coedge->StartVertex());
    const gml_GeometricComponent* aE = original(a.m_Coedge->EndVertex());
    const gml_GeometricComponent* bS = original(b.m_Coedge->StartVertex());
    const gml_GeometricComponent* bE = original(b.m_Coedge->EndVertex());

    // The first chain, whether it is reversed, and the same for the second.
    const msh_DiscreteCoedge* first = nullptr;
    const msh_DiscreteCoedge* second = nullptr;
    bool reverseFirst = false, reverseSecond = false;
    // Fixes which chain comes first, then works out the direction of the other from whichever of
    // its ends is the new end vertex. The vertex where the two chains meet is not compared.
    const auto pick = [&](const msh_DiscreteCoedge& f, bool rf, const gml_GeometricComponent* otherStart,
                          const gml_GeometricComponent* otherEnd, const msh_DiscreteCoedge& s) {
        first = &f;
        second = &s;
        reverseFirst = rf;
        if (otherEnd == E)
            reverseSecond = false;
        else if (otherStart == E)
            reverseSecond = true;
        else
            fail();
    };
    // Chain a is tried before b, and its start before its end, so the first match wins if several
    // ends coincide with the start vertex.
    if (aS == S)
        pick(a, false, bS, bE, b);
    else if (aE == S)
        pick(a, true, bS, bE, b);
    else if (bS == S)
        pick(b, false, aS, aE, a);
    else if (bE == S)
        pick(b, true, aS, aE, a);
    else
        fail();

    const unsigned n1 = first->NumNodes(), n2 = second->NumNodes();
    const unsigned m1 = first->NumElements(), m2 = second->NumElements();
    std::vector<unsigned> nodes, elements;
    std::vector<signed char> codes;
    // One chain with codes is enough for the result to have them; the elements of the other chain
    // then get code 0, which keeps the codes as long as the element list.
    const bool withCodes = first->m_EdgeCodes || second->m_EdgeCodes;
    for (unsigned i = 0; i < n1; ++i) nodes.push_back(first->NodesIndices()[reverseFirst ? n1 - 1 - i : i]);
    for (unsigned i = 0; i < m1; ++i) {
        const unsigned k = reverseFirst ? m1 - 1 - i : i;
        elements.push_back(first->ElementsIndices()[k]);
        if (withCodes) codes.push_back(first->m_EdgeCodes ? first->m_EdgeCodes[k] : 0);
    }
    // Starts at 1 because the first node of the second chain is the joint, already added as the
    // last node of the first.
    for (unsigned i = 1; i < n2; ++i) nodes.push_back(second->NodesIndices()[reverseSecond ? n2 - 1 - i : i]);
    for (unsigned i = 0; i < m2; ++i) {
        const unsigned k = reverseSecond ? m2 - 1 - i : i;
        elements.push_back(second->ElementsIndices()[k]);
        if (withCodes) codes.push_back(second->m_EdgeCodes ? second->m_EdgeCodes[k] : 0);
    }
    const auto nn = static_cast<unsigned>(nodes.size());
    const auto ne = static_cast<unsigned>(elements.size());
    SetIndices(nn, ne, msh_CopyIndices(nodes.data(), nn), msh_CopyIndices(elements.data(), ne));
    if (withCodes) m_EdgeCodes = msh_CopyCodes(codes.data(), ne);
}

msh_DiscreteCoedge::msh_DiscreteCoedge(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntity(cls_ReadVisitor(visitor)),
      m_GCoedgeId(visitor.Read(kCoedgeId, 0)),
      m_Boundary(visitor.Read(kBoundary, false)),
      m_ElemGeomSense(visitor.Read(kSense, true)),
      m_CoedgeUid(visitor.GetUid()) {
    // An empty stored list leaves the code pointer null, which matches DBWrite storing an empty
    // list for a chain without codes.
    cls_xp1DArrayListInt codes(cls_ReadVisitor(visitor, kEdgeCodes), &m_CodeListUid);
    if (codes.Count() == 0) return;
    // The codes go with the elements entry by entry: a list of another length is a damaged
    // record, and later edits would run past one of the two arrays.
    if (codes.Count() != NumElements())
        NEX_THROW(dbm_DatabaseException("msh_DiscreteCoedge: the stored edge codes (" +
                                        std::to_string(codes.Count()) + ") do not match the element count (" +
                                        std::to_string(NumElements()) + ")"));
    m_EdgeCodes = static_cast<signed char*>(mem_Malloc(codes.Count()));
    for (std::size_t i = 0; i < codes.Count(); ++i) m_EdgeCodes[i] = static_cast<signed char>(codes.Items()[i]);
}

msh_DiscreteCoedge::~msh_DiscreteCoedge() { mem_Free(m_EdgeCodes); }

msh_DiscreteCoedge& msh_DiscreteCoedge::operator=(const msh_DiscreteCoedge& other) {
    if (*this == other) return *this;
    msh_DiscreteEntity::operator=(other);
    m_Coedge = other.m_Coedge;
    m_GCoedgeId = other.m_GCoedgeId;
    m_Boundary = other.m_Boundary;
    FreeCodes();
    m_EdgeCodes = msh_CopyCodes(other.m_EdgeCodes, other.NumElements());
    m_ElemGeomSense = other.m_ElemGeomSense;
    m_Ordered = other.m_Ordered;
    m_OrderKnown = other.m_OrderKnown;
    return *this;
}

bool msh_DiscreteCoedge::operator==(const msh_DiscreteCoedge& other) const {
    if (this == &other) return true;
    if (NumElements() != other.NumElements() || NumNodes() != other.NumNodes() || m_Coedge != other.m_Coedge)
        return false;
    if (!std::equal(ElementsIndices(), ElementsIndices() + NumElements(), other.ElementsIndices())) return false;
    // Having no codes is different from having codes that are all zero.
    if ((m_EdgeCodes == nullptr) != (other.m_EdgeCodes == nullptr)) return false;
    if (m_EdgeCodes && !std::equal(m_EdgeCodes, m_EdgeCodes + NumElements(), other.m_EdgeCodes)) return false;
    return std::equal(NodesIndices(), NodesIndices() + NumNodes(), other.NodesIndices());
}

void msh_DiscreteCoedge::TakeCoedge(const gml_CoedgeGI* coedge) {
    m_Coedge = coedge;
    // A null coedge clears the pointer but leaves the index and the model id as they were.
    if (!coedge) return;
    m_GCoedgeId = coedge->GetGCIndex();
    if (coedge->Model()) SetGmPid(static_cast<unsigned>(coedge->Model()->GetPID()));
}

void msh_DiscreteCoedge::FreeCodes() {
    mem_Free(m_EdgeCodes);
    m_EdgeCodes = nullptr;
}

// --- setters

void msh_DiscreteCoedge::SetGCoedge(const gml_CoedgeGI* coedge) {
    TakeCoedge(coedge);
    // The reference point belonged to the previous coedge, so it no longer counts as set.
    SetPointFlag(false);
}

void msh_DiscreteCoedge::SetEdgeCodes(signed char* codes) {
    // The object takes over the array. Passing the array it already holds must do nothing, or it
    // would be freed and then kept.
    if (codes == m_EdgeCodes) return;
    FreeCodes();
    m_EdgeCodes = codes;
}

void msh_DiscreteCoedge::SetDataMembers(unsigned numNodes, unsigned numElements, unsigned* nodes,
                                        unsigned* elements) {
    ClearIndices();
    SetIndices(numNodes, numElements, nodes, elements);
    // An array passed with a count of zero is released here, so the caller gives up both arrays in
    // every case.
    if (!numNodes) mem_Free(nodes);
    if (!numElements) mem_Free(elements);
    FreeCodes();
    // This form describes a chain without edge codes and therefore clears the boundary flag; the
    // form with codes sets it.
    m_Boundary = false;
}

void msh_DiscreteCoedge::SetDataMembers(unsigned numNodes, unsigned numElements, unsigned* nodes,
                                        unsigned* elements, signed char* codes) {
    ClearIndices();
    SetIndices(numNodes, numElements, nodes, elements);
    if (!numNodes) mem_Free(nodes);
    if (!numElements) mem_Free(elements);
    // Codes belong to elements, so without elements the codes passed in are released too.
    if (numElements) {
        SetEdgeCodes(codes);
    } else {
        FreeCodes();
        mem_Free(codes);
    }
    m_Boundary = true;
}

void msh_DiscreteCoedge::SetDataMembers(unsigned numNodes, unsigned numElements, unsigned* nodes,
                                        unsigned* elements, signed char* codes, bool sameDirection) {
    // The reversed lists are new copies, so the arrays handed over are freed here and the copies
    // take their place. The call below can then take ownership in the same way for both
    // directions.
    if (!sameDirection) {
        unsigned* n = CopyMaybeReversed(nodes, numNodes, true);
        unsigned* e = CopyMaybeReversed(elements, numElements, true);
        signed char* c = CopyMaybeReversed(codes, numElements, true);
        mem_Free(nodes);
        mem_Free(elements);
        mem_Free(codes);
        nodes = n;
        elements = e;
        codes = c;
    }
    SetDataMembers(numNodes, numElements, nodes, elements, codes);
}

void msh_DiscreteCoedge::SetDataMembers(const gml_CoedgeGI* coedge, unsigned numNodes, unsigned numElements,
                                        unsigned* nodes, unsigned* elements, signed char* codes) {
    TakeCoedge(coedge);
    SetDataMembers(numNodes, numElements, nodes, elements, codes);
}

void msh_DiscreteCoedge::SetDataMembers(const gml_CoedgeGI* coedge, const gsl_Point& point, unsigned numNodes,
                                        unsigned numElements, unsigned* nodes, unsigned* elements,
                                        signed char* codes) {
    SetDataMembers(coedge, numNodes, numElements, nodes, elements, codes);
    SetPoint(point);
}

// --- list edits

void msh_DiscreteCoedge::RemoveNode(unsigned node) {
    unsigned& count = NumNodesRef();
    // The last remaining node is never removed. Beyond that, only the first occurrence goes:
    // removing 4 from 4 7 9 4 leaves 7 9 4.
    if (count < 2) return;
    unsigned* list = NodesRef();
    for (unsigned i = 0; i < count; ++i) {
        if (list[i] != node) continue;
        std::memmove(list + i, list + i + 1, (count - i - 1) * sizeof(unsigned));
        --count;
        if (m_EdgeCodes && i < NumElements())
            std::memmove(m_EdgeCodes + i, m_EdgeCodes + i + 1, NumElements() - i - 1);
        return;
    }
}

void msh_DiscreteCoedge::AppendNode(unsigned node) {
    if (m_EdgeCodes) {
        // The element count is read before the base class appends. The code array grows by one
        // entry, which is zero because the memory comes from mem_Calloc.
        const unsigned n = NumElements();
        auto* grown = static_cast<signed char*>(mem_Calloc(n + 1, 1));
        std::memcpy(grown, m_EdgeCodes, n);
        SetEdgeCodes(grown);
    }
    msh_DiscreteEntity::AppendNode(node);
}

void msh_DiscreteCoedge::RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) {
    msh_DiscreteEntity::RemoveAndRewireNodeIds(oldToNew);
    // A negative answer may no longer hold after renumbering, so a manual chain is checked again
    // at the next IsOrdered call. A chain already found to be ordered keeps its answer.
    if (ManuallyCreated() && !m_Ordered) m_OrderKnown = false;
}

void msh_DiscreteCoedge::RemoveAndRewireElemIds(const cow_List<int>& oldToNew) {
    msh_DiscreteEntity::RemoveAndRewireElemIds(oldToNew);
    if (ManuallyCreated() && !m_Ordered) m_OrderKnown = false;
}

void msh_DiscreteCoedge::SetManuallyCreated(bool manual) {
    msh_DiscreteEntity::SetManuallyCreated(manual);
    // The cached answer depends on how the chain was made, so it is dropped whenever the flag is
    // set, even to the same value.
    m_OrderKnown = false;
}

// --- orientation and order

void msh_DiscreteCoedge::InvertOrientation() {
    // Nodes and elements turn round together, and the codes with them on a boundary chain, so each
    // code stays with its element. Calling this twice restores the chain.
    ReverseInPlace(NodesRef(), NumNodes());
    ReverseInPlace(ElementsRef(), NumElements());
    if (m_Boundary) ReverseInPlace(m_EdgeCodes, NumElements());
}

void msh_DiscreteCoedge::UpdateOrientation(const bme_NodeData& nodes) {
    if (!m_Coedge || NumNodes() == 0) return;
    const gml_VertexGI* start = m_Coedge->StartVertex();
    const gml_VertexGI* end = m_Coedge->EndVertex();
    bool reverse = false;
    // On a closed coedge both ends lie at the same vertex, so distances to the ends say nothing.
    // The second node is used instead: if its parameter lies in the upper half of the range, the
    // chain runs backwards. With a range of 0 to 10, t = 9 gives 9 > 5 and reverses, while t = 1
    // keeps the order.
    if (start == end) {
        if (NumNodes() < 2) return;
        const double t = m_Coedge->EvaluateParameter(msh_coedge::NodePoint(nodes, NodesIndices()[1]));
        gsl_Point range;
        m_Coedge->ParameterRange(range);
        reverse = t - std::min(range.X(), range.Y()) > 0.5 * std::fabs(range.Y() - range.X());
    } else {
        if (!start || !end) return;
        gsl_Point ps, pe;
        start->GetCoords(ps);
        end->GetCoords(pe);
        const gsl_Point first = msh_coedge::NodePoint(nodes, NodesIndices()[0]);
        // The chain is reversed when its first node is nearer to the end vertex. With the vertices
        // at x = 0 and x = 4 and the first node at x = 3, the squares are 1 and 9, so it is
        // reversed. A tie keeps the present order.
        reverse = SquaredDistance(first, pe) < SquaredDistance(first, ps);
    }
    if (reverse) InvertOrientation();
}

void msh_DiscreteCoedge::InitIsOrdered() {
    // Chains that were not made by hand are taken as ordered from the start. For manual ones the
    // answer stays open, and IsOrdered works it out at the first call.
    m_OrderKnown = !ManuallyCreated();
    m_Ordered = true;
}

bool msh_DiscreteCoedge::IsOrdered(const msh_Mesh* mesh) {
    if (m_OrderKnown) return m_Ordered;
    // The negative answer is stored before the checks, so every early return below is remembered
    // and the walk is not repeated on each call.
    m_OrderKnown = true;
    m_Ordered = false;
    if (!mesh || !mesh->Dvl() || !m_Coedge) return false;
    const unsigned elements = NumElements();
    // A chain of 4 elements must have 5 nodes, or 9 when each element also has a node in the
    // middle of its edge.
    if (NumNodes() != elements + 1 && NumNodes() != 2 * elements + 1) return false;
    const msh_DiscreteVertex* startVertex = mesh->Dvl()->GetDiscreteVertex(m_Coedge->StartVertex());
    if (!startVertex) return false;
    // On a closed coedge the walk ends at the node where it began, so a single discrete vertex
    // serves for both ends.
    const msh_DiscreteVertex* endVertex = startVertex;
    if (!msh_coedge::IsClosed(m_Coedge)) {
        endVertex = mesh->Dvl()->GetDiscreteVertex(m_Coedge->EndVertex());
        if (!endVertex) return false;
    }
    msh_DiscreteEntityBuilder builder(mesh);
    // The walk is limited to the nodes already in the chain. Indices beyond the mesh are left out
    // of the set.
    bme_FEMNodeList candidates(mesh);
    for (unsigned i = 0; i < NumNodes(); ++i)
        if (NodesIndices()[i] < mesh->GetNumNodes()) candidates.Set(NodesIndices()[i]);
    const unsigned start = startVertex->NodeIndex();
    const unsigned end = endVertex->NodeIndex();
    std::vector<ElementFaceEdge> walked;
    // The walk is not given this object, so when it fails the lists stay in their old order.
    if (!builder.WalkChain(m_Coedge, start, end, candidates, walked, false)) return false;
    // This call is more than a query: the lists are rebuilt from the walked edges, so pointers to
    // them obtained earlier should be fetched again.
    builder.BuildChain(*this, start, end, walked);
    // Both flags are set after the rebuild, so they describe the new lists.
    m_OrderKnown = true;
    m_Ordered = true;
    return true;
}

// --- geometry

void msh_DiscreteCoedge::DeriveIntProSeeds(const bme_NodeData& nodes) const {
    // The density takes elements + 1 points: a chain without them has no seeds to give.
    if (!m_Coedge || NumElements() == 0 || NumNodes() < NumElements() + 1) return;
    // A coedge without a density is skipped quietly, as seeds have nowhere to go.
    dns_EdgeDensity* density = dns_GetDensity(m_Coedge);
    if (!density) return;
    double* positions = BuildNodePositions(nodes, true);
    density->SetIntproSeedPosns(positions, static_cast<int>(NumElements()));
    // A manual chain may list its nodes out of order, which shows as a parameter smaller than the
    // one before it: 0, 0.4, 0.3 fails at the third value. The seed positions are then cleared and
    // the density keeps only the number of elements.
    if (ManuallyCreated()) {
        const double* params = density->GetIntproSeedParams();
        const int count = density->IntproNumElem() + 1;
        bool decreasing = false;
        for (int i = 1; params && i < count && !decreasing; ++i) decreasing = params[i] < params[i - 1];
        if (decreasing) {
            density->ClearIntProSeeds();
            density->SetIntproNumElem(static_cast<int>(NumElements()));
        }
    }
    mem_Free(positions);
}

bool msh_DiscreteCoedge::Rewire(const ftr_FeatureList* features, unsigned evalIndex) {
    const gml_GeometricComponent* found = nullptr;
    bool byPoint = false;
    const bool ok = FindComponent(features, evalIndex, COEDGE_TYPE, m_GCoedgeId, found, byPoint);
    // The result is taken over even on failure, which drops the pointer to the earlier coedge.
    m_Coedge = static_cast<const gml_CoedgeGI*>(found);
    if (!ok) return false;
    // A coedge found by its reference point is only trusted if the chain's indices also exist in
    // the mesh.
    return byPoint ? AreIndicesInMesh(features, evalIndex) : true;
}

bool msh_DiscreteCoedge::RewireAndOrient(const ftr_FeatureList* features, unsigned evalIndex,
                                         const bme_NodeData& nodes) {
    // Asked before Rewire, so the answer describes the chain as it was before it was bound again.
    // The direction is checked only for outdated chains that were found.
    const bool outdated = IsAcisVersionOutdated();
    if (!Rewire(features, evalIndex)) return false;
    if (outdated) UpdateOrientation(nodes);
    return true;
}

void msh_DiscreteCoedge::UpdateIdFromPtr() {
    if (m_Coedge) m_GCoedgeId = m_Coedge->GetGCIndex();
}

bool msh_DiscreteCoedge::UpdateBackPointer() {
    const gml_GeometricComponent* child = gml_GetChildsBackPointer(m_Coedge);
    // Without a child nothing changes, so the pointer and the index stay in step.
    if (!child) return false;
    m_Coedge = static_cast<const gml_CoedgeGI*>(child);
    UpdateIdFromPtr();
    return true;
}

void msh_DiscreteCoedge::RebindToFaceCoedge(const msh_DiscreteFaceArray* faces) {
    // Moves the chain to the partner coedge whose face holds its first element. That one element
    // decides for the whole chain, and the node and element lists are left as they are.
    if (!faces || !m_Coedge || !NumElements()) return;
    const gml_CoedgeGI* partner = m_Coedge->NextOnEdge();
    if (!partner || partner == m_Coedge) return;
    const gml_FaceGI* face = m_Coedge->GetFacePtr();
    const msh_DiscreteFace* df = face ? faces->FindDFace(face) : nullptr;
    if (!df) return;
    const unsigned firstElement = ElementsIndices()[0];
    // The present face already owns the element, so the coedge is the right one.
    if (df->IsElementMember(firstElement)) return;
    for (const gml_CoedgeGI* p = partner; p && p != m_Coedge; p = p->NextOnEdge()) {
        const gml_FaceGI* f = p->GetFacePtr();
        const msh_DiscreteFace* pdf = f ? faces->FindDFace(f) : nullptr;
        // The search ends at the first partner without a discrete face, even if a later partner
        // could match.
        if (!pdf) return;
        if (pdf->IsElementMember(firstElement)) {
            SetGCoedge(p);
            return;
        }
    }
}

bool msh_DiscreteCoedge::IsConsistent(const bme_NodeData& nodes) {
    if (!m_Coedge || NumNodes() == 0) return true;
    const bool debug = typ_DebugFlags::GetDebugFlags(800) > 1;
    // The tolerance applies to each coordinate separately and not to the distance between the
    // points.
    const auto near = [](const gsl_Point& a, const gsl_Point& b) {
        return gsl_RealEqual(a.X(), b.X(), 0.01) && gsl_RealEqual(a.Y(), b.Y(), 0.01) && gsl_RealEqual(a.Z(), b.Z(), 0.01);
    };
    const auto checkEnd = [&](unsigned node, const gml_VertexGI* vertex) {
        if (!vertex) return true;
        gsl_Point v;
        vertex->GetCoords(v);
        const gsl_Point p = msh_coedge::NodePoint(nodes, node);
        if (near(p, v)) return true;
        if (debug)
            pnt_debugPrint << "WARNING: End vertices are not consistent with DiscreteCoedge\n"
                           << "Node id: " << node << " node(" << p.X() << "," << p.Y() << "," << p.Z() << ")"
                           << "   vertex(" << v.X() << "," << v.Y() << "," << v.Z() << ")\n";
        return false;
    };
    // The first end that is off its vertex settles the result, so at most one end warning is
    // printed. A missing vertex counts as matching.
    if (!checkEnd(NodesIndices()[0], m_Coedge->StartVertex()) ||
        !checkEnd(NodesIndices()[NumNodes() - 1], m_Coedge->EndVertex()))
        return false;
    bool ok = true;
    // Interior nodes are tested only on coedges that report an increasing parameter; for others
    // the end check is the whole test.
    if (m_Coedge->IncreasingParameter()) {
        gsl_Point range;
        m_Coedge->ParameterRange(range);
        const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
        // The two end nodes were compared with the vertices above, so a chain of two nodes has
        // nothing left to test. The loop goes on after a failure so that each node outside the
        // range can be reported.
        for (unsigned i = 1; i + 1 < NumNodes(); ++i) {
            const double t = m_Coedge->EvaluateParameter(msh_coedge::NodePoint(nodes, NodesIndices()[i]));
            if (t >= lo && t <= hi) continue;
            ok = false;
            if (debug)
                pnt_debugPrint << "WARNING: Discrete coedge - node " << NodesIndices()[i] << " is not on edge\n"
                               << "Param Range(" << range.X() << "," << range.Y() << ")   t=" << t << "\n";
        }
    }
    return ok;
}

// --- debug print and stored record

void msh_DiscreteCoedge::DebugPrint() {
    if (typ_DebugFlags::GetDebugFlags(800) <= 1) return;
    pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteCoedge", __LINE__);
    const auto vertex = [](const char* label, const gml_VertexGI* v) {
        // A missing vertex is printed with the coordinates of a default point.
        gsl_Point p;
        if (v) v->GetCoords(p);
        pnt_debugPrint << label << "\t(" << p.X() << ", " << p.Y() << ", " << p.Z() << ") \t";
    };
    vertex("Start Vertex: ", m_Coedge ? m_Coedge->StartVertex() : nullptr);
    vertex("End Vertex: ", m_Coedge ? m_Coedge->EndVertex() : nullptr);
    pnt_debugPrint << "\n\nNodes on coedge\n";
    for (unsigned i = 0; i < NumNodes(); ++i) pnt_debugPrint << (i ? ",  " : "") << NodesIndices()[i];
    pnt_debugPrint << "\n\nElements along edge (element's index, edge code)\n";
    if (m_Boundary)
        for (unsigned i = 0; i < NumElements(); ++i)
            pnt_debugPrint << "(" << ElementsIndices()[i] << ", " << (m_EdgeCodes ? int(m_EdgeCodes[i]) : 0) << ")   ";
    pnt_debugPrint << "\n";
    pnt_PrettyPrint::EndDebug();
}

void msh_DiscreteCoedge::DBWrite(const cls_WriteVisitor& visitor) const {
    EnsurePoint(m_Coedge);
    std::vector<int> codes;
    // The codes are widened to int because the stored list holds ints; the reading constructor
    // narrows them again.
    if (m_EdgeCodes) codes.assign(m_EdgeCodes, m_EdgeCodes + NumElements());
    if (!visitor.StartWrite(TypeId(), m_CoedgeUid)) return;
    {
        cls_WriteVisitor base(visitor, msh_DiscreteEntity::TypeId());
        msh_DiscreteEntity::DBWrite(base);
    }
    visitor.Write(kCoedgeId, m_GCoedgeId);
    {
        // The list is written even when it is empty, and under a uid of its own, separate from
        // that of the coedge record.
        cls_xp1DArrayListInt list(std::move(codes), m_CodeListUid);
        cls_WriteVisitor sub(visitor, kEdgeCodes);
        list.DBWrite(sub);
    }
    visitor.Write(kBoundary, m_Boundary);
    visitor.Write(kSense, m_ElemGeomSense);
}

void msh_DiscreteCoedge::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_DiscreteCoedge>("msh_DiscreteCoedge", ClassVersion(),
                                                            msh_DiscreteEntity::TypeId()))
        .AddAttribute(kCoedgeId, 7, 1, 0)
        .AddAttribute(kEdgeCodes, 15, 0x00230001u, 54)
        .AddAttribute(kBoundary, cls_AttrBool, 1, 0)
        .AddAttribute(kSense, cls_AttrBool, 1, 0);
}
