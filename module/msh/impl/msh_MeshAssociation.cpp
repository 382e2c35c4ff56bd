// The association of a face or cell meshed piecewise with the face or cell itself: the discrete
// entities that a mesher left on child components (a mid-point subdivision's child faces and
// cells, or the child coedges a face was meshed through) become entities of their parents.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_PolyCurve.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

const char* const kSource2D = "msh/impl/msh_Mesh2D";
const char* const kSource3D = "msh/impl/msh_Mesh3D";
// The limit counts the face that opens a group, so a twentieth child of one parent face makes
// MapFacesToOriginal throw.
constexpr unsigned kMaxJoinedFaces = 19;

// Goes up one level only. A null component, a component without an original and an original of
// another type all give null, so callers need a single test.
template <class T>
const T* ParentOf(const gml_GeometricComponent* component) {
    return component ? dynamic_cast<const T*>(component->PtrOriginalGC()) : nullptr;
}

// Ends are compared through this rather than by pointer because a child's vertex can be another
// object than the parent's vertex it stands for.
bool Corresponds(const gml_GeometricComponent* a, const gml_GeometricComponent* b) {
    return gml_SameOriginalGC(a, b);
}

// Frees a mem_Malloc array on leaving the scope.
template <class T>
struct MemArray {
    T* data = nullptr;
    explicit MemArray(T* d) : data(d) {}
    // Two holders of one array would free it twice, so copying is barred.
    MemArray(const MemArray&) = delete;
    MemArray& operator=(const MemArray&) = delete;
    ~MemArray() { mem_Free(data); }
};

// A copy of the discrete coedge on another coedge, in the same or the opposite sense.
msh_DiscreteCoedge* CopyOnto(const msh_DiscreteCoedge& source, const gml_CoedgeGI* coedge, bool sameSense) {
    auto* copy = new msh_DiscreteCoedge(source);
    copy->SetGCoedge(coedge);
    // The inversion works on the copy, so the source, which still belongs to the mesh's current
    // array, is left as it was.
    if (!sameSense) copy->InvertOrientation();
    return copy;
}

// The vertex step shared by both forms: discrete vertices onto the parents of their vertices.
msh_DiscreteVertexArray* VerticesOnParents(const msh_DiscreteVertexArray& old) {
    // The size asked for is at least one, even when the source array is empty.
    auto array = std::make_unique<msh_DiscreteVertexArray>(std::max(1u, old.NumDEntities()));
    for (unsigned i = 0; i < old.NumDEntities(); ++i) {
        const msh_DiscreteVertex* dv = old.GetDiscreteVertex(i);
        const gml_VertexGI* parent = dv ? ParentOf<gml_VertexGI>(dv->GVertex()) : nullptr;
        // The node index is carried over unchanged; only the vertex is exchanged. Two discrete
        // vertices with the same parent both get an entry, as duplicates are not looked for.
        if (parent) array->Append(new msh_DiscreteVertex(dv->NodeIndex(), parent));
    }
    return array.release();
}

// The coedge step shared by both forms (the solid form searches the partner chain after the
// coedge and accepts one on the same edge).
msh_DiscreteCoedgeArray* CoedgesOnParents(const msh_DiscreteCoedgeArray& old, bool solid) {
    const unsigned n = old.NumDEntities();
    auto array = std::make_unique<msh_DiscreteCoedgeArray>(std::max(1u, n));
    // Marks entries already dealt with, either as the leading coedge or as the partner of an
    // earlier one. Without it the second half of a split parent would be handled again and find no
    // partner.
    std::vector<char> taken(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        const msh_DiscreteCoedge* d = old.GetDiscreteCoedge(i);
        const gml_CoedgeGI* c = d ? d->GCoedge() : nullptr;
        const gml_CoedgeGI* o = ParentOf<gml_CoedgeGI>(c);
        if (!o) continue;
        // A child with the same two ends as its parent covers it whole and needs no partner. For a
        // parent A to B, a child A to B is copied as it is and a child B to A is copied inverted;
        // a child from A to a midpoint M passes neither test and goes on to the search.
        if (Corresponds(c->StartVertex(), o->StartVertex()) && Corresponds(c->EndVertex(), o->EndVertex())) {
            array->Append(CopyOnto(*d, o, true));
            continue;
        }
        if (Corresponds(c->EndVertex(), o->StartVertex()) && Corresponds(c->StartVertex(), o->EndVertex())) {
            array->Append(CopyOnto(*d, o, false));
            continue;
        }
        const msh_DiscreteCoedge* d2 = nullptr;
        // Both starting points reach the same candidates, since each entry up to i is already
        // marked as taken when the search begins.
        for (unsigned k = solid ? i + 1 : 0; k < n && !d2; ++k) {
            if (taken[k]) continue;
            const msh_DiscreteCoedge* candidate = old.GetDiscreteCoedge(k);
            const gml_CoedgeGI* parent = candidate ? ParentOf<gml_CoedgeGI>(candidate->GCoedge()) : nullptr;
            // The surface form wants the very same parent coedge. The solid form also takes a
            // child whose parent is another coedge of the same edge; the joined result is still
            // placed on o.
            if (!parent || !(parent == o || (solid && o->SameEdge(parent)))) continue;
            taken[k] = 1;
            d2 = candidate;
        }
        // Children are joined strictly in pairs, so a parent cut into three pieces leaves one
        // piece over, and that piece ends here unless another match remains.
        if (!d2)
            mut_ThrowMesException(solid ? "msh_Mesh3D: cannot construct a discrete coedge"
                                        : "msh_Mesh2D: cannot construct a discrete coedge",
                                  solid ? kSource3D : kSource2D, __LINE__);
        array->Append(new msh_DiscreteCoedge(o, *d, *d2));
    }
    return array.release();
}

// The joined chain of discrete coedges walked along a poly curve of their coedges.
struct JoinedChain {
    // Joints between children are stored once, so the list has no repeats where one child meets
    // the next. WalkCurve leaves out the final node, which the caller must add.
    std::vector<unsigned> nodes;
    std::vector<unsigned> elements;
    // Runs parallel to `elements` when withCodes is set and stays empty otherwise.
    std::vector<signed char> codes;
    bool withCodes = false;
    bool boundary = false;
};

// Appends the contribution of each child in curve order, starting at curve position `first`
// and wrapping round; false when a curve coedge is not the coedge of one of the children.
bool WalkCurve(const msh_PolyCurve& curve, msh_DiscreteCoedge* const* coedges, unsigned count, int first,
               JoinedChain& chain, const msh_DiscreteCoedge*& last, bool& lastAlong) {
    // The curve gives its coedges as a linked list, which is copied to a vector below so that the
    // walk can start at a position other than zero and wrap round.
    const int size = curve.Size();
    std::vector<const gml_CoedgeGI*> order;
    for (const gml_CoedgeListNode* node = curve.First(); node; node = node->Next()) order.push_back(node->Data());
    std::vector<char> used(count, 0);
    // One child with edge codes is enough to give the whole chain codes; elements of children
    // without them get code 0, which keeps codes and elements the same length.
    for (unsigned k = 0; k < count; ++k)
        if (coedges[k] && coedges[k]->EdgeCodes()) chain.withCodes = true;
    chain.boundary = coedges[0]->IsBoundary();
    for (int step = 0; step < size; ++step) {
        // With four coedges and first = 3 the walk visits positions 3, 0, 1, 2.
        const int at = (first + step) % size;
        const gml_CoedgeGI* coedge = order[static_cast<std::size_t>(at)];
        const msh_DiscreteCoedge* child = nullptr;
        for (unsigned k = 0; k < count && !child; ++k)
            if (!used[k] && coedges[k] && coedges[k]->GCoedge() == coedge) {
                // A child is used up once matched, so two children on the same coedge cannot both
                // be answered by the first of them.
                used[k] = 1;
                child = coedges[k];
            }
        if (!child) return false;
        const bool along = curve.Orientation()[at];
        const unsigned n = child->NumNodes(), m = child->NumElements();
        const unsigned* nodes = child->NodesIndices();
        const unsigned* elements = child->ElementsIndices();
        const signed char* codes = child->EdgeCodes();
        // Besides rejecting an empty child, this protects the unsigned n - 1 - i below and the
        // callers' access to the last node.
        if (n == 0) return false;
        // The child's last node in walk direction is left out because the next child begins with
        // it. Nodes 5, 6, 7 walked along and then 9, 8, 7 walked against give 5, 6, 7, 8, and the
        // open chain then adds 9.
        for (unsigned i = 0; i + 1 < n; ++i) chain.nodes.push_back(nodes[along ? i : n - 1 - i]);
        for (unsigned i = 0; i < m; ++i) {
            // Elements are reversed together with the nodes, and the codes are read through the
            // same index, so each code stays with its element.
            const unsigned e = along ? i : m - 1 - i;
            chain.elements.push_back(elements[e]);
            if (chain.withCodes) chain.codes.push_back(codes ? codes[e] : 0);
        }
        // The open chain needs the last child and its direction to find the node that closes the
        // list.
        last = child;
        lastAlong = along;
    }
    return true;
}

// The curve's end vertices in the sense of the walk.
const gml_VertexGI* CurveStart(const msh_PolyCurve& curve, int at) {
    int i = 0;
    for (const gml_CoedgeListNode* node = curve.First(); node; node = node->Next(), ++i)
        if (i == at) return curve.Orientation()[i] ? node->Data()->StartVertex() : node->Data()->EndVertex();
    return nullptr;
}

// Needs at least one entry and a coedge on each, which the callers check with AllOnCoedges
// beforehand. The coedges are added in the order given, so longer chains must be sorted first.
msh_PolyCurve CurveOf(msh_DiscreteCoedge* const* coedges, unsigned count) {
    msh_PolyCurve curve(*coedges[0]->GCoedge());
    for (unsigned k = 1; k < count; ++k) curve += *coedges[k]->GCoedge();
    return curve;
}

bool AllOnCoedges(msh_DiscreteCoedge* const* coedges, unsigned count) {
    for (unsigned k = 0; k < count; ++k)
        if (!coedges[k] || !coedges[k]->GCoedge()) return false;
    return true;
}

msh_DiscreteCoedge* NewChain(const gml_CoedgeGI* target, JoinedChain& chain, bool sameSense) {
    const auto n = static_cast<unsigned>(chain.nodes.size());
    const auto m = static_cast<unsigned>(chain.elements.size());
    // Either a boundary flag or edge codes selects the form filled through SetDataMembers. The
    // codes stay null when only the boundary flag led here. The arrays are copied because the
    // chain's vectors end with the caller.
    if (chain.boundary || chain.withCodes) {
        auto* dc = new msh_DiscreteCoedge(target, true);
        dc->SetDataMembers(n, m, msh_CopyIndices(chain.nodes.data(), n), msh_CopyIndices(chain.elements.data(), m),
                           chain.withCodes ? msh_CopyCodes(chain.codes.data(), m) : nullptr, sameSense);
        return dc;
    }
    return new msh_DiscreteCoedge(target, n, m, chain.nodes.data(), chain.elements.data(), sameSense);
}

// Without a face there is nothing to associate with: refused before anything changes.
void RequireFace(const gml_FaceGI* face) {
    if (!face) mut_ThrowMesException("msh_Mesh2D: failed to associate mesh with face", kSource2D, __LINE__);
}

}  // namespace

// --- surface meshes

void msh_Mesh2D::AssociateWithFace(const gml_FaceGI* face) {
    RequireFace(face);
    // The order matters for the last step, which reads node types from the vertex and coedge
    // arrays that the steps before it have replaced.
    MapVerticesToOriginal();
    AssociateCoedgesWithFace(face);
    SetSingleDiscreteFace(face);
    SetBoundaryNodeTypes();
}

void msh_Mesh2D::SetOrgDiscreteEntMPS(const gml_FaceGI* face) {
    RequireFace(face);
    MapVerticesToOriginal();
    // Here the coedges follow their own parents, without consulting the coedge list of the face;
    // the face is used only for the single discrete face.
    MapCoedgesToOriginal();
    SetSingleDiscreteFace(face);
    SetBoundaryNodeTypes();
}

void msh_Mesh2D::MapVerticesToOriginal() {
    // The new array is complete before it is handed over, so the old one can be read throughout. A
    // mesh without discrete vertices is left as it is.
    if (Dvl()) SetDvl(VerticesOnParents(*Dvl()));
}

void msh_Mesh2D::MapCoedgesToOriginal() {
    if (Dcel()) SetDcel(CoedgesOnParents(*Dcel(), false));
}

void msh_Mesh2D::AssociateCoedgesWithFace(const gml_FaceGI* face) {
    int n = 0;
    // Held in MemArray so that the list is also freed when a step below throws.
    MemArray<const gml_CoedgeGI*> faceCoedges(gml_GetFaceCoedges(face, n));
    const msh_DiscreteCoedgeArray* old = Dcel();
    const unsigned count = old ? old->NumDEntities() : 0;
    auto array = std::make_unique<msh_DiscreteCoedgeArray>(static_cast<unsigned>(std::max(1, n)));
    std::vector<char> taken(count, 0);
    std::vector<char> failed(static_cast<std::size_t>(std::max(0, n)), 0);
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* f = faceCoedges.data[i];
        std::vector<msh_DiscreteCoedge*> gathered;
        for (unsigned k = 0; k < count; ++k) {
            msh_DiscreteCoedge* dc = old->GetDiscreteCoedge(k);
            if (taken[k] || !dc || !dc->GCoedge()) continue;
            // A discrete coedge counts for f when it lies on f itself or on a direct child of f.
            // Once taken it is not offered to later coedges of the face.
            if (dc->GCoedge() != f && dc->GCoedge()->PtrOriginalGC() != f) continue;
            taken[k] = 1;
            gathered.push_back(dc);
        }
        // A failure is only noted here, because the seam partner that would excuse it may come
        // later in the list. Disconnected chains of three or more do not get this far: ordering
        // them throws.
        failed[static_cast<std::size_t>(i)] =
            gathered.empty() ||
            !SetDiscreteCoedgeFromChildren(f, gathered.data(), static_cast<unsigned>(gathered.size()), *array);
    }
    for (int i = 0; i < n; ++i) {
        if (!failed[static_cast<std::size_t>(i)]) continue;
        bool seam = false;
        // If face coedges 0 and 2 share an edge and only 0 received a discrete coedge, 2 is
        // accepted and gets none of its own. A partner that failed too does not count.
        for (int k = 0; k < n && !seam; ++k)
            seam = k != i && !failed[static_cast<std::size_t>(k)] && faceCoedges.data[i]->SameEdge(faceCoedges.data[k]);
        if (!seam) mut_ThrowMesException("msh_Mesh2D: failed to associate mesh with face", kSource2D, __LINE__);
    }
    SetDcel(array.release());
}

void msh_Mesh2D::SetSingleDiscreteFace(const gml_FaceGI* face) {
    auto array = std::make_unique<msh_DiscreteFaceArray>(1u);
    auto* df = new msh_DiscreteFace();
    // The counts are those of the whole mesh, so this step does not depend on the results of the
    // vertex and coedge steps.
    const unsigned nodes = GetNumNodes(), elements = GetElementData().GetNumElems();
    df->SetDataMembers(face, nodes, elements, msh_SequenceIndices(nodes), msh_SequenceIndices(elements));
    array->Append(df);
    SetDfl(array.release());
}

void msh_Mesh2D::SetBoundaryNodeTypes() {
    if (!MshNodeData()) return;
    auto& nodes = static_cast<msh_NodeData&>(GetNodeDataToModify());
    const auto n = static_cast<unsigned>(nodes.NumNodeRecords());
    for (unsigned i = 0; i < n; ++i) nodes.GetNodeToModify(i).nodeType = INTERNAL;
    // The passes run from weakest to strongest type, each overwriting the one before: a node at
    // the end of a coedge becomes ON_EDGE here and ON_VERTEX below if a discrete vertex holds it.
    // Indices beyond the node records are skipped.
    if (Dcel())
        for (unsigned i = 0; i < Dcel()->NumDEntities(); ++i)
            if (const msh_DiscreteCoedge* dc = Dcel()->GetDiscreteCoedge(i))
                for (unsigned k = 0; k < dc->NumNodes(); ++k)
                    if (dc->NodesIndices()[k] < n) nodes.GetNodeToModify(dc->NodesIndices()[k]).nodeType = ON_EDGE;
    if (Dvl())
        for (unsigned i = 0; i < Dvl()->NumDEntities(); ++i)
            if (const msh_DiscreteVertex* dv = Dvl()->GetDiscreteVertex(i); dv && dv->NodeIndex() < n)
                nodes.GetNodeToModify(dv->NodeIndex()).nodeType = ON_VERTEX;
}

bool msh_Mesh2D::SetDiscreteCoedgeFromChildren(const gml_CoedgeGI* target, msh_DiscreteCoedge* const* coedges,
                                               unsigned count, msh_DiscreteCoedgeArray& array) const {
    // An empty list is treated as a caller's mistake and throws, while a null target or a child
    // without a coedge merely returns false.
    if (count == 0 || !coedges) mut_ThrowMesException("msh_Mesh2D: Failed to set Discrete coedge", kSource2D, __LINE__);
    if (!target || !AllOnCoedges(coedges, count)) return false;
    // Two discrete coedges on the same edge cover the same stretch, as on a seam; joining them
    // would run the nodes there and back, so only the first is used.
    if (count == 2 && coedges[0]->GCoedge()->SameEdge(coedges[1]->GCoedge())) count = 1;
    // One or two coedges are passed on in the order given; from three up they must be sorted so
    // that neighbours in the list meet.
    MemArray<msh_DiscreteCoedge*> ordered(count > 2 ? OrderCoedgeChain(coedges, count) : nullptr);
    msh_DiscreteCoedge* const* chain = ordered.data ? ordered.data : coedges;
    // A target that starts and ends at one vertex has no pair of distinct ends to compare, so its
    // start position and sense need the closed treatment.
    if (target->EndVertex() == target->StartVertex()) return JoinClosedChain(target, chain, count, array);
    return JoinOpenChain(target, chain, count, array);
}

msh_DiscreteCoedge** msh_Mesh2D::OrderCoedgeChain(msh_DiscreteCoedge* const* coedges, unsigned count) {
    const auto fail = [] { mut_ThrowMesException("msh_Mesh2D: Failed to set Discrete Coedge", kSource2D, __LINE__); };
    if (count == 0 || !coedges || !AllOnCoedges(coedges, count)) fail();
    std::vector<msh_DiscreteCoedge*> chain{coedges[0]};
    // S and E are the open ends of the chain built so far, which can grow at either end.
    const gml_VertexGI* S = coedges[0]->GCoedge()->StartVertex();
    const gml_VertexGI* E = coedges[0]->GCoedge()->EndVertex();
    std::vector<char> placed(count, 0);
    placed[0] = 1;
    for (unsigned remaining = count - 1; remaining > 0; --remaining) {
        bool done = false;
        // Each round places one coedge and then scans again from the start, since a coedge passed
        // over earlier may now fit. Given A-B, C-D, B-C, the first round skips C-D and adds B-C,
        // and the second adds C-D.
        for (unsigned k = 1; k < count && !done; ++k) {
            if (placed[k]) continue;
            const gml_CoedgeGI* c = coedges[k]->GCoedge();
            if (Corresponds(c->StartVertex(), E)) {
                chain.push_back(coedges[k]);
                E = c->EndVertex();
            } else if (Corresponds(c->EndVertex(), E)) {
                // A coedge that meets the chain with its far end is accepted too. Only the order
                // is settled here; the direction comes later from the orientation flags of the
                // poly curve.
                chain.push_back(coedges[k]);
                E = c->StartVertex();
            } else if (Corresponds(c->EndVertex(), S)) {
                chain.insert(chain.begin(), coedges[k]);
                S = c->StartVertex();
            } else if (Corresponds(c->StartVertex(), S)) {
                chain.insert(chain.begin(), coedges[k]);
                S = c->EndVertex();
            } else {
                continue;
            }
            placed[k] = 1;
            done = true;
        }
        if (!done) fail();
    }
    // The new array holds the same pointers as the input, so the caller frees the array but not
    // the discrete coedges through it.
    auto** out = static_cast<msh_DiscreteCoedge**>(mem_Malloc(sizeof(msh_DiscreteCoedge*) * count));
    std::copy(chain.begin(), chain.end(), out);
    return out;
}

bool msh_Mesh2D::JoinOpenChain(const gml_CoedgeGI* target, msh_DiscreteCoedge* const* coedges, unsigned count,
                               msh_DiscreteCoedgeArray& array) const {
    if (!target || count == 0 || !coedges || !AllOnCoedges(coedges, count)) return false;
    const msh_PolyCurve curve = CurveOf(coedges, count);
    JoinedChain chain;
    const msh_DiscreteCoedge* last = nullptr;
    bool lastAlong = true;
    if (!WalkCurve(curve, coedges, count, 0, chain, last, lastAlong)) return false;
    // Adds the node WalkCurve left out: the last child's final node when it was walked along, its
    // first when walked against.
    chain.nodes.push_back(last->NodesIndices()[lastAlong ? last->NumNodes() - 1 : 0]);
    // The chain runs with the target when their ends correspond in order, against it when they
    // correspond crosswise.
    const bool along = Corresponds(target->StartVertex(), &curve.StartVertex()) &&
                       Corresponds(target->EndVertex(), &curve.EndVertex());
    const bool against = Corresponds(target->StartVertex(), &curve.EndVertex()) &&
                         Corresponds(target->EndVertex(), &curve.StartVertex());
    // Children that cover only part of the target match neither way and are refused before
    // anything is appended.
    if (!along && !against) return false;
    // The nodes stay in walk order even when the chain runs against the target; the sense is
    // passed on with them.
    array.Append(NewChain(target, chain, along));
    return true;
}

bool msh_Mesh2D::JoinClosedChain(const gml_CoedgeGI* target, msh_DiscreteCoedge* const* coedges, unsigned count,
                                 msh_DiscreteCoedgeArray& array) const {
    if (!target || count == 0 || !coedges || !AllOnCoedges(coedges, count)) return false;
    const msh_PolyCurve curve = CurveOf(coedges, count);
    // The walk must begin at the target's own vertex, whichever child comes first in the curve. If
    // the curve's coedges start at P, Q and R and the target's vertex corresponds to Q, first is 1
    // and the walk is 1, 2, 0.
    int first = -1;
    for (int i = 0; i < curve.Size() && first < 0; ++i)
        if (Corresponds(CurveStart(curve, i), target->StartVertex())) first = i;
    if (first < 0) return false;
    JoinedChain chain;
    const msh_DiscreteCoedge* last = nullptr;
    bool lastAlong = true;
    if (!WalkCurve(curve, coedges, count, first, chain, last, lastAlong) || chain.nodes.empty()) return false;
    // A closed chain ends on the node it began with, so the first node is repeated.
    chain.nodes.push_back(chain.nodes.front());
    bool sameSense = true;
    // The ends of a closed target cannot show the sense, so it is judged by the first node after
    // the start. That takes at least two nodes besides the start; a list such as a, b, a reads the
    // same both ways and keeps the target's sense.
    if (chain.nodes.size() > 3) {
        float xyz[3] = {0, 0, 0};
        GetNodeData().GetNodalCoord(chain.nodes[1], xyz);
        const double t = target->EvaluateParameter(gsl_Point(xyz[0], xyz[1], xyz[2]));
        gsl_Point range;
        target->ParameterRange(range);
        const double a = range.X(), b = range.Y();
        // A node in the far half of the parameter range means the walk left the start backwards.
        // With a range of 2 to 6, half the length is 2: t = 3 lies 1 from the low end and keeps
        // the sense, t = 5 lies 3 from it and reverses it.
        if (std::fabs(b - a) / 2.0 < t - std::min(a, b)) sameSense = false;
    }
    array.Append(NewChain(target, chain, sameSense));
    return true;
}

const gml_CoedgeGI* msh_Mesh2D::ParentCoedgeOf(const msh_DiscreteCoedge& coedge) {
    const gml_CoedgeGI* c = coedge.GCoedge();
    if (!c) return nullptr;
    if (const gml_CoedgeGI* parent = ParentOf<gml_CoedgeGI>(c)) return parent;
    // Bounds the walk round the edge, which would otherwise not end on a ring that does not lead
    // back to the coedge.
    constexpr int kMaxRing = 1 << 16;
    int guard = 0;
    for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c && guard < kMaxRing; p = p->NextOnEdge(), ++guard)
        if (const gml_CoedgeGI* parent = ParentOf<gml_CoedgeGI>(p)) return parent;
    return nullptr;
}

msh_DiscreteCoedgeArray* msh_Mesh2D::BuildOrgDiscrtEdgesFromChildren() const {
    const unsigned n = Dcel() ? Dcel()->NumDEntities() : 0;
    auto array = std::make_unique<msh_DiscreteCoedgeArray>(std::max(1u, n));
    std::vector<const gml_CoedgeGI*> parents(n, nullptr);
    for (unsigned i = 0; i < n; ++i)
        if (const msh_DiscreteCoedge* dc = Dcel()->GetDiscreteCoedge(i)) parents[i] = ParentCoedgeOf(*dc);
    std::vector<char> grouped(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        if (grouped[i] || !parents[i]) continue;
        std::vector<msh_DiscreteCoedge*> group;
        // Starting at i is enough because earlier entries with this parent would already have
        // grouped i. The group holds at least entry i, so the empty-list throw of
        // SetDiscreteCoedgeFromChildren cannot occur.
        for (unsigned k = i; k < n; ++k) {
            if (grouped[k] || parents[k] != parents[i]) continue;
            grouped[k] = 1;
            group.push_back(Dcel()->GetDiscreteCoedge(k));
        }
        SetDiscreteCoedgeFromChildren(parents[i], group.data(), static_cast<unsigned>(group.size()), *array);
    }
    return array.release();
}

// --- solid meshes

void msh_Mesh3D::SetOrgDiscreteEntMPS(const gml_CellGI* cell) {
    // Without a cell there is nothing to associate with: refused before anything changes.
    if (!cell) mut_ThrowMesException("msh_Mesh3D: failed to associate mesh with cell", kSource3D, __LINE__);
    MapVerticesToOriginal();
    MapCoedgesToOriginal();
    MapFacesToOriginal(cell);
    SetSingleDiscreteCell(cell);
    // Must follow the other steps: it reads the node types from the new discrete entities and
    // projects onto the faces they now refer to.
    SetNodeTypesAndProject();
}

void msh_Mesh3D::MapVerticesToOriginal() {
    if (Dvl()) SetDvl(VerticesOnParents(*Dvl()));
}

void msh_Mesh3D::MapCoedgesToOriginal() {
    if (Dcel()) SetDcel(CoedgesOnParents(*Dcel(), true));
}

void msh_Mesh3D::MapFacesToOriginal(const gml_CellGI* cell) {
    if (!Dfl()) return;
    const msh_DiscreteFaceArray& old = *Dfl();
    const unsigned n = old.NumDEntities();
    auto array = std::make_unique<msh_DiscreteFaceArray>(std::max(1u, n));
    std::vector<char> taken(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        const msh_DiscreteFace* F = old.GetDiscreteFace(i);
        const gml_FaceGI* o = F ? ParentOf<gml_FaceGI>(F->GFace()) : nullptr;
        // Discrete faces whose face has no parent face are left out of the new array.
        if (!o) continue;
        std::vector<const msh_DiscreteFace*> group{F};
        for (unsigned k = i + 1; k < n; ++k) {
            const msh_DiscreteFace* G = old.GetDiscreteFace(k);
            // Membership is decided by the same parent pointer. Earlier entries need no second
            // look, as each is already marked when the outer loop has passed it.
            if (taken[k] || !G || ParentOf<gml_FaceGI>(G->GFace()) != o) continue;
            if (group.size() == kMaxJoinedFaces)
                mut_ThrowMesException("msh_Mesh3D: too many faces found", kSource3D, __LINE__);
            taken[k] = 1;
            group.push_back(G);
        }
        msh_DiscreteFace* joined = group.size() > 1
                                       ? new msh_DiscreteFace(o, group.data(), static_cast<unsigned>(group.size()),
                                                              GetNumNodes())
                                       : new msh_DiscreteFace(*F);
        joined->SetGCell(cell);
        array->Append(joined);
    }
    SetDfl(array.release());
}

void msh_Mesh3D::SetSingleDiscreteCell(const gml_CellGI* cell) {
    auto array = std::make_unique<msh_DiscreteCellArray>(1u);
    auto* dc = new msh_DiscreteCell();
    const unsigned nodes = GetNumNodes(), elements = GetElementData().GetNumElems();
    dc->SetDataMembers(cell, nodes, elements, msh_SequenceIndices(nodes), msh_SequenceIndices(elements));
    array->Append(dc);
    SetDcl(array.release());
}

void msh_Mesh3D::SetNodeTypesAndProject() {
    if (!MshNodeData()) return;
    auto& nodes = static_cast<msh_NodeData&>(GetNodeDataToModify());
    const auto n = static_cast<unsigned>(nodes.NumNodeRecords());
    // The old types have to be saved before SetNodesTypesFromDGCs changes them; afterwards nothing
    // tells a node that has just come onto a face from one that was there before.
    std::vector<char> wasOnFace(n, 0);
    for (unsigned i = 0; i < n; ++i) wasOnFace[i] = nodes.GetNodeType(i) == ON_FACE;
    SetNodesTypesFromDGCs();
    if (!Dfl()) return;
    for (unsigned i = 0; i < Dfl()->NumDEntities(); ++i) {
        const msh_DiscreteFace* df = Dfl()->GetDiscreteFace(i);
        if (!df || !df->GFace()) continue;
        std::vector<unsigned> moved;
        for (unsigned k = 0; k < df->NumNodes(); ++k) {
            const unsigned node = df->NodesIndices()[k];
            // Only nodes that became ON_FACE in this call are moved. A node that was ON_FACE
            // already keeps its position, and so does one typed as edge or vertex. The range test
            // comes first because it protects the lookup in wasOnFace.
            if (node < n && !wasOnFace[node] && nodes.GetNodeType(node) == ON_FACE) moved.push_back(node);
        }
        if (!moved.empty())
            nodes.ProjectNodesOntoSurface(*df->GFace(), moved.data(), static_cast<unsigned>(moved.size()), true);
    }
}
