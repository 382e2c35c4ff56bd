// msh_DiscreteCoedge's chain of nodes: positions and parameters along the coedge, the elements
// recomputed from the nodes, and the edits at the chain's ends.

#include "msh/impl/msh_DiscreteCoedge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedgeInternal.h"
#include "msh/impl/msh_DiscreteEntityBuilder.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"

// Returns three coordinates per node in an array the caller must free. With followParameter, an
// open coedge of decreasing parameter is written back to front; a closed one keeps its stored
// order.
double* msh_DiscreteCoedge::BuildNodePositions(const bme_NodeData& nodes, bool followParameter) const {
    const unsigned n = NumNodes();
    auto* out = static_cast<double*>(mem_Malloc(3 * n * sizeof(double)));
    const bool reverse =
        followParameter && m_Coedge && !msh_coedge::IsClosed(m_Coedge) && !m_Coedge->IncreasingParameter();
    // A second-order chain lists its corners first: reversed, the corners stay in front (each
    // part reversed on its own), so that the first elements + 1 positions remain the corners.
    const unsigned corners = n == 2 * NumElements() + 1 && NumElements() > 0 ? NumElements() + 1 : n;
    for (unsigned i = 0; i < n; ++i) {
        unsigned k = i;
        // With 2 elements and 5 nodes there are 3 corners, so the reversed order of the stored
        // positions is 2, 1, 0, 4, 3.
        if (reverse) k = i < corners ? corners - 1 - i : n - 1 - (i - corners);
        const gsl_Point p = msh_coedge::NodePoint(nodes, NodesIndices()[k]);
        out[3 * i] = p.X();
        out[3 * i + 1] = p.Y();
        out[3 * i + 2] = p.Z();
    }
    return out;
}

namespace {

// The parameter of a node's position on the coedge (foot point on a virtual coedge).
double NodeParameter(const gml_CoedgeGI* coedge, const bme_NodeData& nodes, unsigned node) {
    const gsl_Point p = msh_coedge::NodePoint(nodes, node);
    if (coedge->IsVirtual()) {
        gsl_Point foot;
        double t = 0.0;
        coedge->FootParam(p, p, foot, t, false);
        return t;
    }
    return coedge->EvaluateParameter(p);
}

// The k parameters of a chain: the ends of the coedge's range and, with `inner`, the chain's
// nodes between them, otherwise evenly spaced values.
double* ChainParameters(const gml_CoedgeGI* coedge, const bme_NodeData& nodes, const unsigned* chain,
                        unsigned numChain, unsigned k, bool inner) {
    auto* out = static_cast<double*>(mem_Malloc(k * sizeof(double)));
    gsl_Point range;
    // The end values come from the range and not from the end nodes: on a closed coedge both lie
    // at one vertex, whose position cannot tell the start from the end.
    coedge->ParameterRange(range);
    double first = range.X(), last = range.Y();
    if (msh_coedge::IsClosed(coedge) && !coedge->IncreasingParameter()) std::swap(first, last);
    out[0] = first;
    // With a single value, slot k - 1 is slot 0, and going on would overwrite the start with the
    // end.
    if (k == 1) return out;
    out[k - 1] = last;
    for (unsigned i = 1; i + 1 < k; ++i) {
        if (inner && i < numChain)
            out[i] = NodeParameter(coedge, nodes, chain[i]);
        else
            out[i] = out[i - 1] + (last - first) / static_cast<double>(k - 1);
    }
    return out;
}

}  // namespace

// Null without nodes, mesh or coedge; otherwise the caller owns the array. Without allNodes it
// covers just the elements + 1 corners, which a second-order chain lists first.
double* msh_DiscreteCoedge::BuildNodeParamArray(gme_Mesh* mesh, bool allNodes) const {
    if (!NumNodes() || !mesh || !m_Coedge) return nullptr;
    const unsigned k = allNodes ? NumNodes() : NumElements() + 1;
    return ChainParameters(m_Coedge, mesh->GetNodeData(), NodesIndices(), NumNodes(), k, true);
}

double* msh_DiscreteCoedge::BuildNodeParamArrayFirstOrder(msh_Mesh* mesh) const {
    if (!NumNodes() || !mesh || !m_Coedge) return nullptr;
    // A manually created coedge not known to be ordered has its nodes in no useful sequence, so
    // their parameters could run back and forth. Evenly spaced values are used for it instead.
    const bool evaluate = !ManuallyCreated() || (m_OrderKnown && m_Ordered);
    return ChainParameters(m_Coedge, mesh->GetNodeData(), NodesIndices(), NumNodes(), NumElements() + 1, evaluate);
}

// --- rebuilding

namespace {

// Finds for each node pair the one element that contains both nodes, narrowing by partner faces
// and then by the allowed list. Elements are stored as the loop goes, so a false return can leave
// the first ones already replaced while the edge codes are still the old ones.
bool RecomputeElements(msh_DiscreteCoedge& dc, msh_Mesh* mesh, const bme_FEMElemList* allowed) {
    if (!mesh || !mesh->Dfl()) return false;
    const bme_FEMConnect* connect = mesh->CreateInverseConnectivity();
    const gml_CoedgeGI* coedge = dc.GCoedge();
    for (unsigned i = 0; i < dc.NumElements(); ++i) {
        if (i + 1 >= dc.NumNodes()) return false;
        const unsigned a = dc.NodesIndices()[i], b = dc.NodesIndices()[i + 1];
        if (a >= connect->NumNodes() || b >= connect->NumNodes()) return false;
        std::vector<unsigned> candidates;
        unsigned ca = 0, cb = 0;
        const std::uint32_t* wa = connect->NodeElems(a, ca);
        const std::uint32_t* wb = connect->NodeElems(b, cb);
        for (unsigned x = 0; x < ca; ++x) {
            const unsigned e = bme_FEMConnect::WordElement(wa[x]);
            bool both = false;
            for (unsigned y = 0; y < cb && !both; ++y) both = bme_FEMConnect::WordElement(wb[y]) == e;
            // A candidate is kept once even if the node's words name its element repeatedly; a
            // duplicate would make a clear answer look ambiguous below.
            if (both && std::find(candidates.begin(), candidates.end(), e) == candidates.end())
                candidates.push_back(e);
        }
        // Elements on the discrete faces of partner coedges belong to the other side of the edge.
        // If elements 10 and 11 share the pair and 11 is a member of a partner's face, 10 remains.
        // The walk ends at null or on returning to the starting coedge.
        if (candidates.size() != 1 && coedge) {
            for (const gml_CoedgeGI* p = coedge->NextOnEdge(); p && p != coedge; p = p->NextOnEdge()) {
                const gml_FaceGI* face = p->GetFacePtr();
                const msh_DiscreteFace* df = face ? mesh->Dfl()->FindDFace(face) : nullptr;
                if (!df) continue;
                candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                                [df](unsigned e) { return df->IsElementMember(e); }),
                                 candidates.end());
            }
        }
        // The caller's list is consulted only while the choice is still open, so an element
        // already found to be unique is accepted even if it is not in that list.
        if (candidates.size() != 1 && allowed)
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [allowed](unsigned e) { return !allowed->Test(e); }),
                             candidates.end());
        if (candidates.size() != 1) return false;
        dc.SetElement(i, candidates.front());
    }
    // Codes are numbered within their element, so they must be evaluated anew after the elements
    // change. A coedge that held none stays without.
    if (dc.EdgeCodes()) dc.ResetEdgeCodes(mesh->GetElementData());
    return true;
}

}  // namespace

bool msh_DiscreteCoedge::RecomputeFromNodes(msh_Mesh* mesh) { return RecomputeElements(*this, mesh, nullptr); }

bool msh_DiscreteCoedge::RecomputeFromNodes(msh_Mesh* mesh, const bme_FEMElemList& elements) {
    return RecomputeElements(*this, mesh, &elements);
}

// --- end edits

void msh_DiscreteCoedge::RemoveEndNode(unsigned node) {
    // The node must be one of the chain's ends: one that isn't the first is taken to be the last,
    // without a comparison. Each removal also drops the element next to that end.
    const unsigned nn = NumNodes(), ne = NumElements();
    if (nn == 0 || ne == 0) return;
    if (NodesIndices()[0] == node) {
        // Copies are made before ClearIndices because they read from the lists being replaced.
        unsigned* nodes = msh_CopyIndices(NodesIndices() + 1, nn - 1);
        unsigned* elements = msh_CopyIndices(ElementsIndices() + 1, ne - 1);
        signed char* codes = m_EdgeCodes ? msh_CopyCodes(m_EdgeCodes + 1, ne - 1) : nullptr;
        ClearIndices();
        SetIndices(nn - 1, ne - 1, nodes, elements);
        SetEdgeCodes(codes);
    } else {
        // Dropping the last entries needs only smaller counts; the arrays stay in place and the
        // codes keep their positions.
        NumNodesRef() = nn - 1;
        NumElementsRef() = ne - 1;
    }
}

// The new node goes in front when endNode is the first node, and in every other case at the back.
// On a closed chain, where both ends are the same node, the front wins. The code is ignored if the
// coedge holds no codes.
void msh_DiscreteCoedge::AddEndNode(unsigned endNode, unsigned newNode, unsigned element, signed char code) {
    const unsigned nn = NumNodes(), ne = NumElements();
    const bool front = nn > 0 && NodesIndices()[0] == endNode;
    auto* nodes = static_cast<unsigned*>(mem_Malloc((nn + 1) * sizeof(unsigned)));
    auto* elements = static_cast<unsigned*>(mem_Malloc((ne + 1) * sizeof(unsigned)));
    signed char* codes = m_EdgeCodes ? static_cast<signed char*>(mem_Malloc(ne + 1)) : nullptr;
    // The old entries move up by one for a front insertion, freeing slot 0 in all three lists so
    // that they stay parallel.
    const unsigned shift = front ? 1u : 0u;
    if (nn) std::memcpy(nodes + shift, NodesIndices(), nn * sizeof(unsigned));
    if (ne) std::memcpy(elements + shift, ElementsIndices(), ne * sizeof(unsigned));
    if (codes && ne) std::memcpy(codes + shift, m_EdgeCodes, ne);
    nodes[front ? 0 : nn] = newNode;
    elements[front ? 0 : ne] = element;
    if (codes) codes[front ? 0 : ne] = code;
    ClearIndices();
    SetIndices(nn + 1, ne + 1, nodes, elements);
    if (codes) SetEdgeCodes(codes);
}

// Moves the start of the chain by one node, in place. The direction is towards the end if newNode
// is the last but one, otherwise towards the second node. The caller must pass a neighbour of the
// end, as this is not checked.
void msh_DiscreteCoedge::MoveVertexNode(unsigned oldNode, unsigned newNode) {
    const unsigned N = NumNodes(), m = NumElements();
    if (N < 2) return;
    unsigned* n = NodesRef();
    unsigned* e = ElementsRef();
    signed char* c = m_Boundary ? m_EdgeCodes : nullptr;
    const bool towardsEnd = n[N - 2] == newNode;
    const auto rotate = [&](auto* list) {
        if (!list || m < 2) return;
        if (towardsEnd)
            std::rotate(list, list + m - 1, list + m);
        else
            std::rotate(list, list + 1, list + m);
    };
    // A closed ring repeats its start at the end. Moving v, a, b, w, v to w gives w, v, a, b, w;
    // moving v, w, a, b, v to w gives w, a, b, v, w.
    if (n[0] == n[N - 1]) {
        if (towardsEnd)
            std::memmove(n + 1, n, (N - 2) * sizeof(unsigned));
        else
            std::memmove(n + 1, n + 2, (N - 2) * sizeof(unsigned));
        n[0] = newNode;
        n[N - 1] = newNode;
    } else {
        if (towardsEnd) {
            std::memmove(n + 1, n, (N - 1) * sizeof(unsigned));
        } else {
            std::memmove(n + 1, n + 2, (N - 2) * sizeof(unsigned));
            n[N - 1] = oldNode;
        }
        n[0] = newNode;
    }
    // Elements and codes turn the same way as the nodes: towards the end the last entry becomes
    // the first, otherwise the first becomes the last. This keeps entry i between nodes i and i +
    // 1 on a ring.
    rotate(e);
    rotate(c);
}
