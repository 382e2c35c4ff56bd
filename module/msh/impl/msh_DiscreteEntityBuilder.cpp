/*
 * Builds discrete coedges, vertices and faces of a part mesh from chosen element edges and faces
 * and stores them in the mesh's own entity arrays. For a coedge, its end vertices are matched to
 * nodes by position, element edges are walked from node to node between them, and the walk becomes
 * ordered corner, midside and element lists. A face is filled directly from its face list, and its
 * boundary coedges then go through the same walk over the free edges. The visited-node list is
 * shared by the walks and has to be cleared before each one. Components that receive an entity are
 * reported through the touched list.
 */
#include "msh/impl/msh_DiscreteEntityBuilder.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_ElemEdgeSets.h"
#include "gme/impl/gme_Utils.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"

namespace {

void Touch(omu_ObjVarray<gml_GeometricComponent>& touched, const gml_GeometricComponent* component) {
    // The cast only bridges the const pointers used here and the non-const ones the list holds;
    // the component is not changed.
    touched.append(const_cast<gml_GeometricComponent*>(component));
}

int CompareReal(double a, double b) {
    // Nearness is tested before order, so two values that differ only by rounding tie instead of
    // being ranked.
    if (gsl_RealEqual(a, b, gsl_Util::GetTolerance())) return 0;
    return a < b ? -1 : 1;
}

}  // namespace

// Orders by X, then Y, then Z; a later axis counts only when the earlier ones tie. (1, 2, 0) comes
// before (1, 5, 0): X gives 0 and Y gives -1.
int msh_DiscreteEntityBuilder::msh_EntLocation::Compare(const msh_EntLocation& a, const msh_EntLocation& b) {
    if (const int c = CompareReal(a.location.X(), b.location.X())) return c;
    if (const int c = CompareReal(a.location.Y(), b.location.Y())) return c;
    return CompareReal(a.location.Z(), b.location.Z());
}

msh_DiscreteEntityBuilder::msh_DiscreteEntityBuilder(const bme_Mesh* mesh) : m_Mesh(mesh) {
    // Without a mesh no node list is made; the entry points then return early because
    // BuildableMesh gives null.
    if (mesh) m_Visited = new bme_FEMNodeList(mesh);
}

msh_DiscreteEntityBuilder::~msh_DiscreteEntityBuilder() { delete m_Visited; }

// Gate for the edits: null unless the mesh is a part mesh that really is an msh_Mesh, which the
// callers take as a reason to do nothing.
msh_Mesh* msh_DiscreteEntityBuilder::BuildableMesh() const {
    if (!m_Mesh || m_Mesh->GetMeshType() != bme_MESH_PART) return nullptr;
    // The builder edits the mesh's own entity arrays; the record itself is left as it is.
    return dynamic_cast<msh_Mesh*>(const_cast<bme_Mesh*>(m_Mesh));
}

msh_DiscreteCoedgeArray* msh_DiscreteEntityBuilder::CoedgeArray() const {
    msh_Mesh* mesh = BuildableMesh();
    if (!mesh) return nullptr;
    // Made on first need, so a mesh without coedge entities can still receive them.
    if (!mesh->Dcel()) mesh->SetDcel(new msh_DiscreteCoedgeArray(8u));
    return mesh->Dcel();
}

gsl_Point msh_DiscreteEntityBuilder::NodePosition(unsigned node) const {
    // Coordinates arrive in single precision, one reason why positions are compared with a
    // tolerance and not exactly.
    float xyz[3] = {0, 0, 0};
    m_Mesh->GetNodeData().GetNodalCoord(node, xyz);
    return gsl_Point(xyz[0], xyz[1], xyz[2]);
}

bool msh_DiscreteEntityBuilder::PointsCoincide(const gsl_Point& p, const gsl_Point& q, double tolerance) {
    return gsl_RealEqual(p.X(), q.X(), tolerance) && gsl_RealEqual(p.Y(), q.Y(), tolerance) &&
           gsl_RealEqual(p.Z(), q.Z(), tolerance);
}

// --- coedges

void msh_DiscreteEntityBuilder::BuildDiscreteCoedge(const gml_CoedgeGI* coedge, const bme_FEMEdgeList& edges,
                                                    omu_ObjVarray<gml_GeometricComponent>& touched,
                                                    bool makeVertices) {
    // An edge list made for another mesh is refused, since its indices would name other elements
    // here.
    if (!coedge || !BuildableMesh() || !edges.BelongsTo(m_Mesh)) return;
    bme_FEMNodeList candidates(m_Mesh);
    candidates.SetFromEdgeList(edges);
    // A fifth of the shortest edge keeps the match unambiguous. With a shortest edge of 10 the
    // tolerance is 2, so two nodes matching one vertex differ by at most 4 on each axis, about 6.9
    // in all, and cannot be the two ends of one edge.
    const double tolerance = 0.2 * gme_GetShortestElemEdge(m_Mesh, edges);
    unsigned start = 0, end = 0;
    bool hadVertex = false;
    const bool startFound = FindVertexNode(coedge->StartVertex(), candidates, tolerance, start, hadVertex);
    // A discrete vertex is added only where the node was found by position; one that exists
    // already is left as it is.
    if (startFound && !hadVertex && makeVertices) EnsureDiscreteVertex(coedge->StartVertex(), start, touched);
    bool walk = false;
    // A closed coedge has one vertex, so the walk has to come back to the node it started from.
    if (coedge->StartVertex() == coedge->EndVertex()) {
        end = start;
        walk = startFound;
    } else {
        const bool endFound = FindVertexNode(coedge->EndVertex(), candidates, tolerance, end, hadVertex);
        if (endFound && !hadVertex && makeVertices) EnsureDiscreteVertex(coedge->EndVertex(), end, touched);
        walk = startFound && endFound;
    }
    // The walk is strict here: if an end node is missing or the walk does not account for the
    // whole edge list, the coedge is filled from that list without it.
    BuildDiscreteCoedge(coedge, edges, candidates, start, end, walk, false, true, touched);
}

void msh_DiscreteEntityBuilder::BuildDiscreteCoedge(const gml_CoedgeGI* coedge, const bme_FEMEdgeList& edges,
                                                    const bme_FEMNodeList& candidates, unsigned start, unsigned end,
                                                    bool walk, bool lenient, bool replacePartner,
                                                    omu_ObjVarray<gml_GeometricComponent>& touched) {
    msh_DiscreteCoedgeArray* array = CoedgeArray();
    if (!array) return;
    msh_DiscreteCoedge* dc = array->GetDiscreteCoedge(coedge);
    if (!dc) {
        // What the array already holds for the same edge is refilled instead of adding a second
        // entity beside it; without replacePartner it is left alone.
        if (msh_DiscreteCoedge* partner = array->GetDiscreteEdge(coedge)) {
            if (!replacePartner) return;
            dc = partner;
        } else {
            dc = new msh_DiscreteCoedge(coedge, true);
            array->Append(dc);
        }
    }
    bool built = false;
    if (walk) {
        // WalkChain adds its marks to this list and does not clear it; old marks would block nodes
        // and spoil its final count.
        m_Visited->ClearAll();
        std::vector<ElementFaceEdge> walked;
        // Limits the walk to elements that own a listed edge, so it cannot stray onto neighbours
        // that touch the same nodes.
        bme_FEMElemList elements(m_Mesh);
        elements.SetFromEdgeList(edges);
        if (WalkChain(coedge, start, end, candidates, walked, lenient, &elements)) {
            BuildChain(*dc, start, end, walked);
            built = true;
        }
    }
    // Also reached when the walk was tried and failed; the partly filled walk is then thrown away.
    if (!built) dc->BuildDiscreteCoedge(edges);
    dc->SetManuallyCreated(true);
    Touch(touched, coedge);
    PropagateToPartners(*dc);
}

bool msh_DiscreteEntityBuilder::FindVertexNode(const gml_VertexGI* vertex, const bme_FEMNodeList& candidates,
                                               double tolerance, unsigned& node, bool& hadVertex) const {
    hadVertex = false;
    if (!vertex) return false;
    const msh_Mesh* mesh = dynamic_cast<const msh_Mesh*>(m_Mesh);
    if (mesh && mesh->Dvl()) {
        // An existing discrete vertex decides alone: if its node is not a candidate the answer is
        // false, with no search by position. hadVertex is then true, which keeps the caller from
        // moving the vertex.
        if (const msh_DiscreteVertex* dv = mesh->Dvl()->GetDiscreteVertex(vertex)) {
            hadVertex = true;
            node = dv->NodeIndex();
            return candidates.Test(node);
        }
    }
    gsl_Point v;
    vertex->GetCoords(v);
    // The first candidate within the tolerance wins; a negative index ends the list.
    for (int n = candidates.First(); n >= 0; n = candidates.Next(n)) {
        if (!PointsCoincide(NodePosition(static_cast<unsigned>(n)), v, tolerance)) continue;
        node = static_cast<unsigned>(n);
        return true;
    }
    return false;
}

void msh_DiscreteEntityBuilder::EnsureDiscreteVertex(const gml_VertexGI* vertex, unsigned node,
                                                     omu_ObjVarray<gml_GeometricComponent>& touched) {
    msh_Mesh* mesh = BuildableMesh();
    if (!mesh || !vertex) return;
    if (!mesh->Dvl()) mesh->SetDvl(new msh_DiscreteVertexArray(8u));
    msh_DiscreteVertex* dv = mesh->Dvl()->GetDiscreteVertex(vertex);
    // Nothing changes in this case, so the vertex is not reported as touched.
    if (dv && dv->NodeIndex() == node) return;
    if (dv)
        dv->SetNodeIndex(node);
    else
        mesh->Dvl()->Append(new msh_DiscreteVertex(node, vertex));
    Touch(touched, vertex);
}

// --- the walk

bool msh_DiscreteEntityBuilder::WalkChain(const gml_CoedgeGI* coedge, unsigned start, unsigned end,
                                          const bme_FEMNodeList& candidates, std::vector<ElementFaceEdge>& walked,
                                          bool lenient, const bme_FEMElemList* within) {
    // Besides null arguments this rejects node indices past the end of the mesh, which the
    // coordinate and edge lookups below could not serve.
    if (!m_Mesh || !m_Visited || !coedge || start >= m_Mesh->GetNumNodes() || end >= m_Mesh->GetNumNodes())
        return false;
    m_Visited->Set(start);
    unsigned current = start;
    // Taken from the edges around the current node and renewed at each step, so the test follows
    // the local mesh size where fine and coarse elements meet.
    double tolerance = 0.2 * gme_GetShortestElemEdgeAroundNode(m_Mesh, current);
    unsigned count = 0;
    // Each step either reaches the end or marks a candidate not visited before, so the loop cannot
    // run longer than the candidate list allows.
    for (;;) {
        unsigned next = 0;
        ElementFaceEdge edge;
        if (!FindNextChainNode(coedge, current, start, end, candidates, tolerance, lenient, within, next, edge))
            return false;
        m_Visited->Set(next);
        walked.push_back(edge);
        ++count;
        if (next == end) break;
        current = next;
        tolerance = 0.2 * gme_GetShortestElemEdgeAroundNode(m_Mesh, current);
    }
    // A lenient caller passes candidates that reach beyond this coedge, so their number says
    // nothing about the walk.
    if (lenient) return true;
    const unsigned visited = m_Visited->Count();
    const unsigned numCandidates = candidates.Count();
    // With two-node edges every candidate is a corner, so a complete walk has visited them all.
    if (visited == numCandidates) return true;
    // With midside nodes the candidates also hold one node per edge that the walk does not visit.
    // A ring of 3 edges has 6 candidates and 3 visited nodes; an open chain of 3 edges has 7
    // candidates and 4 visited. Other numbers mean that part of the edge list was not reached.
    if (start == end && numCandidates == 2 * count) return visited == count;
    return numCandidates == 2 * count + 1 && visited == count + 1;
}

bool msh_DiscreteEntityBuilder::FindNextChainNode(const gml_CoedgeGI* coedge, unsigned current, unsigned start,
                                                  unsigned end, const bme_FEMNodeList& candidates, double tolerance,
                                                  bool lenient, const bme_FEMElemList* within, unsigned& next,
                                                  ElementFaceEdge& edge) const {
    const bme_ElementData& data = m_Mesh->GetElementData();
    for (std::uint32_t bit : gme_ElemEdgesAroundNode(m_Mesh, current)) {
        const bme_EncodedEdge code(bit);
        // Edges around a node come from all elements there, so those outside the given set are
        // passed over first.
        if (within && !within->Test(code.ElementIndex())) continue;
        unsigned cls = 0, inClass = 0;
        if (!data.GetClassAndElemIndex(code.ElementIndex(), cls, inClass)) continue;
        const ElementFaceEdge candidate(code.ElementIndex(), code.FaceIndex(), code.EdgeIndex());
        unsigned ends[2] = {0, 0};
        gme_GetElemEdgeEndNodes(data.GetClass(cls), inClass, candidate, ends[0], ends[1]);
        for (unsigned node : ends) {
            // One of the two ends is the current node itself, which this test rejects, along with
            // nodes already walked.
            if (!IsNextChainNode(candidates, node, start, end, current)) continue;
            // The start and end nodes were settled beforehand, so they are accepted without
            // projecting them on the coedge.
            if (node == start || node == end || IsNodeOnCoedge(coedge, node, tolerance)) {
                next = node;
                edge = candidate;
                return true;
            }
            // In a strict walk an eligible node off the coedge means the edge list does not follow
            // it, and the walk fails. A lenient walk goes on to the next edge, as face boundaries
            // branch off at corners.
            if (!lenient) return false;
        }
    }
    return false;
}

// Tells whether the walk may step to a node, from the visited marks alone and without geometry.
// For an open chain the end node is accepted at once; the start node is already marked and so
// refused.
bool msh_DiscreteEntityBuilder::IsNextChainNode(const bme_FEMNodeList& candidates, unsigned node, unsigned start,
                                                unsigned end, unsigned current) const {
    if (node == current) return false;
    if (start == end) {
        // Keeps a ring from closing over its first edge. On the ring 1, 2, 3 the walk at node 2
        // has visited two nodes and may not return to 1; at node 3 it has visited three and may.
        if (node == start) return m_Visited->Count() > 2;
    } else if (node == end) {
        return true;
    }
    return candidates.Test(node) && !m_Visited->Test(node);
}

// Projects the node on the coedge and compares the foot with the node itself; the parameter found
// on the way is not used.
bool msh_DiscreteEntityBuilder::IsNodeOnCoedge(const gml_CoedgeGI* coedge, unsigned node, double tolerance) const {
    const gsl_Point p = NodePosition(node);
    gsl_Point foot;
    double t = 0.0;
    coedge->FootParam(p, p, foot, t, false);
    return PointsCoincide(foot, p, tolerance);
}

void msh_DiscreteEntityBuilder::BuildChain(msh_DiscreteCoedge& coedge, unsigned start, unsigned end,
                                           const std::vector<ElementFaceEdge>& walked) {
    (void)end;
    const bme_ElementData& data = m_Mesh->GetElementData();
    // The corner list starts with the start node and gains one entry per edge, so it ends up one
    // longer than the element list.
    std::vector<unsigned> corners{start}, mids, elements;
    for (const ElementFaceEdge& edge : walked) {
        unsigned cls = 0, inClass = 0;
        const unsigned previous = corners.back();
        // If the connectivity of an edge cannot be read, the previous corner is repeated, which
        // keeps the lists the same length relative to each other.
        unsigned nextCorner = previous;
        if (data.GetClassAndElemIndex(edge.Element(), cls, inClass)) {
            const bme_ElementClass* c = data.GetClass(cls);
            int nodes[shp_Topology::kMaxNodes];
            const int k = c->GetShape() ? c->GetShape()->EdgeConnectivity(c->GetElemConnectivity(inClass),
                                                                          static_cast<int>(edge.Face()),
                                                                          static_cast<int>(edge.Edge()), nodes)
                                        : 0;
            if (k >= 2) {
                // Elements list an edge in their own direction, so the end that is not the
                // previous corner comes next. With previous corner 12 and edge nodes 15, 40, 12
                // the next corner is 15 and the midside node 40.
                nextCorner = static_cast<unsigned>(nodes[0]) == previous ? static_cast<unsigned>(nodes[k - 1])
                                                                         : static_cast<unsigned>(nodes[0]);
                if (k == 3) mids.push_back(static_cast<unsigned>(nodes[1]));
            }
        }
        corners.push_back(nextCorner);
        elements.push_back(edge.Element());
    }
    const auto count = static_cast<unsigned>(elements.size());
    const msh_Mesh* mesh = dynamic_cast<const msh_Mesh*>(m_Mesh);
    const gml_CoedgeGI* gc = coedge.GCoedge();
    // On a closed coedge the walk may leave the start node either way, and only the curve
    // parameter shows which way was taken. An open one has its direction fixed by its two ends.
    if (gc && gc->StartVertex() == gc->EndVertex() && mesh &&
        !mesh->AreNodesInIncreasingParam(gc, corners.data(), count + 1)) {
        // All three lists turn together so that each element and midside node stays between its
        // corners. Corners 1, 2, 3, 1 become 1, 3, 2, 1, still starting and ending at the same
        // node.
        std::reverse(elements.begin(), elements.end());
        std::reverse(corners.begin(), corners.end());
        std::reverse(mids.begin(), mids.end());
    }
    std::vector<unsigned> nodes(corners);
    // Corners come first and midside nodes after them, an order PropagateToPartners relies on. A
    // closed chain lists its start twice: 3 quadratic edges give 4 corners and 3 midside nodes, 7
    // in all.
    nodes.insert(nodes.end(), mids.begin(), mids.end());
    const auto nn = static_cast<unsigned>(nodes.size());
    coedge.SetDataMembers(nn, count, msh_CopyIndices(nodes.data(), nn), msh_CopyIndices(elements.data(), count));
    // The new lists were set without edge codes, so these are derived again, which needs the
    // elements to be in place.
    coedge.ResetEdgeCodes(data);
    coedge.SetBoundary(true);
}

void msh_DiscreteEntityBuilder::PropagateToPartners(const msh_DiscreteCoedge& source) {
    const msh_Mesh* mesh = dynamic_cast<const msh_Mesh*>(m_Mesh);
    const gml_CoedgeGI* gc = source.GCoedge();
    if (!mesh || !mesh->Dcel() || !gc) return;
    const unsigned nn = source.NumNodes(), ne = source.NumElements();
    // Separates corners from the midside nodes behind them: 7 nodes and 3 elements give 4 corners.
    // The minimum keeps the split inside a shorter list.
    const unsigned numCorners = std::min(nn, ne + 1);
    for (unsigned i = 0; i < mesh->Dcel()->NumDEntities(); ++i) {
        msh_DiscreteCoedge* other = mesh->Dcel()->GetDiscreteCoedge(i);
        // Only entities marked as manually created are overwritten; others on the same edge keep
        // their data.
        if (!other || other == &source || !other->ManuallyCreated() || !other->GCoedge() ||
            !other->GCoedge()->SameEdge(gc))
            continue;
        // Each partner gets arrays of its own, since they may be reversed below and must not
        // change the source.
        unsigned* nodes = msh_CopyIndices(source.NodesIndices(), nn);
        unsigned* elements = msh_CopyIndices(source.ElementsIndices(), ne);
        signed char* codes = nullptr;
        if (source.EdgeCodes() && ne) {
            codes = static_cast<signed char*>(mem_Malloc(ne));
            std::copy(source.EdgeCodes(), source.EdgeCodes() + ne, codes);
        }
        // A different start vertex means that the partner runs the other way along the edge. A
        // closed edge has the same vertex at both ends and is copied as it is.
        if (other->GCoedge()->StartVertex() != gc->StartVertex()) {
            if (nodes) {
                // Corners and midside nodes are reversed separately to keep the corners in front:
                // corners 1, 2, 3 with midside nodes 8, 9 become 3, 2, 1 with 9, 8.
                std::reverse(nodes, nodes + numCorners);
                std::reverse(nodes + numCorners, nodes + nn);
            }
            if (elements) std::reverse(elements, elements + ne);
            if (codes) std::reverse(codes, codes + ne);
        }
        other->SetDataMembers(nn, ne, nodes, elements, codes);
    }
}

// --- faces

void msh_DiscreteEntityBuilder::BuildDiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell,
                                                  const bme_FEMFaceList& faces,
                                                  omu_ObjVarray<gml_GeometricComponent>& touched, bool withBoundary) {
    if (!face || !BuildableMesh() || !faces.BelongsTo(m_Mesh)) return;
    BuildDiscreteFace(face, cell, faces, touched);
    // Boundary coedges are optional and come after the face entity.
    if (withBoundary) BuildDiscreteFaceBndr(face, faces, touched);
}

void msh_DiscreteEntityBuilder::BuildDiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell,
                                                  const bme_FEMFaceList& faces,
                                                  omu_ObjVarray<gml_GeometricComponent>& touched) {
    msh_Mesh* mesh = BuildableMesh();
    // Unlike the coedge array, the face array is not made on demand; without one the face is
    // skipped.
    if (!mesh || !mesh->Dfl()) return;
    bme_FEMNodeList nodeList(m_Mesh);
    nodeList.SetFromFaceList(faces);
    std::vector<unsigned> nodes, elements;
    std::vector<signed char> codes;
    for (int n = nodeList.First(); n >= 0; n = nodeList.Next(n)) nodes.push_back(static_cast<unsigned>(n));
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) {
        // A listed face number combines element and face, eight numbers to an element, and the
        // code counts from 1: 43 gives element 5 and code 4, as 43 % 8 is 3.
        elements.push_back(static_cast<unsigned>(f) / 8u);
        codes.push_back(static_cast<signed char>(f % 8 + 1));
    }
    const auto nn = static_cast<unsigned>(nodes.size());
    const auto nf = static_cast<unsigned>(elements.size());
    msh_DiscreteFace* df = mesh->Dfl()->FindDFace(face, cell);
    if (df) {
        // The setter is handed newly allocated arrays, while the constructor in the other branch
        // is passed the buffers of the local vectors, which last only until this method returns.
        signed char* codeCopy = nullptr;
        if (nf) {
            codeCopy = static_cast<signed char*>(mem_Malloc(nf));
            std::copy(codes.begin(), codes.end(), codeCopy);
        }
        df->SetDataMembers(face, cell, nn, nf, msh_CopyIndices(nodes.data(), nn),
                           msh_CopyIndices(elements.data(), nf), codeCopy);
    } else {
        df = new msh_DiscreteFace(face, cell, nn, nf, nodes.data(), elements.data(), codes.data());
        mesh->Dfl()->Append(df);
    }
    Touch(touched, face);
    df->SetManuallyCreated(true);
}

void msh_DiscreteEntityBuilder::BuildDiscreteFaceBndr(const gml_FaceGI* face, const bme_FEMFaceList& faces,
                                                      omu_ObjVarray<gml_GeometricComponent>& touched) {
    bme_FEMEdgeList edges(m_Mesh);
    // Edges that are free with respect to the face list form its outline, including outlines of
    // holes, and serve all coedges of the face together.
    gme_BuildFreeEdgeListWrtDomain(m_Mesh, faces, edges);
    const double tolerance = 0.2 * gme_GetShortestElemEdge(m_Mesh, edges);
    bme_FEMNodeList candidates(m_Mesh);
    candidates.SetFromEdgeList(edges);
    bme_FEMElemList elements(m_Mesh);
    elements.SetFromFaceList(faces);
    // Has to run before the loop, which looks up the end nodes of every coedge in the table filled
    // here.
    MatchVerticesToNodes(face, candidates, tolerance);
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    for (int i = 0; i < count; ++i)
        if (coedges[i]) BuildDiscreteCoedgeOnFaceBndr(coedges[i], elements, candidates, edges, touched);
    // Frees only the array of pointers handed out by the face, not the coedges.
    mem_Free(coedges);
}

void msh_DiscreteEntityBuilder::MatchVerticesToNodes(const gml_FaceGI* face, const bme_FEMNodeList& candidates,
                                                     double tolerance) {
    std::vector<msh_EntLocation> nodes;
    for (int n = candidates.First(); n >= 0; n = candidates.Next(n))
        nodes.push_back({static_cast<unsigned>(n), NodePosition(static_cast<unsigned>(n))});
    int count = 0;
    gml_VertexGI** vertices = face->Vertices(count);
    for (int i = 0; i < count; ++i) {
        if (!vertices[i]) continue;
        msh_EntLocation vertex{static_cast<unsigned>(vertices[i]->GetGCIndex()), gsl_Point()};
        vertices[i]->GetCoords(vertex.location);
        // A vertex with no node nearby is entered as -1, the same value the later lookup gives for
        // a vertex that was never entered.
        int match = -1;
        for (const msh_EntLocation& n : nodes) {
            if (!PointsCoincide(n.location, vertex.location, tolerance)) continue;
            match = static_cast<int>(n.id);
            break;
        }
        m_VertexNodes.Insert(static_cast<int>(vertex.id), match);
    }
    mem_Free(vertices);
}

void msh_DiscreteEntityBuilder::BuildDiscreteCoedgeOnFaceBndr(const gml_CoedgeGI* coedge,
                                                              const bme_FEMElemList& elements,
                                                              const bme_FEMNodeList& candidates,
                                                              const bme_FEMEdgeList& edges,
                                                              omu_ObjVarray<gml_GeometricComponent>& touched) {
    (void)edges;
    m_Visited->ClearAll();
    const auto nodeOf = [this](const gml_VertexGI* v) {
        return v ? m_VertexNodes.GetOr(v->GetGCIndex(), -1) : -1;
    };
    const int start = nodeOf(coedge->StartVertex());
    const int end = nodeOf(coedge->EndVertex());
    // Each vertex that was matched gets its discrete vertex, even if the other end is missing and
    // no coedge can be built.
    if (start >= 0) EnsureDiscreteVertex(coedge->StartVertex(), static_cast<unsigned>(start), touched);
    if (end >= 0) EnsureDiscreteVertex(coedge->EndVertex(), static_cast<unsigned>(end), touched);
    if (start < 0 || end < 0) return;
    BuildDiscreteCoedgeOnFaceBndr(coedge, elements, candidates, static_cast<unsigned>(start),
                                  static_cast<unsigned>(end), touched);
}

void msh_DiscreteEntityBuilder::BuildDiscreteCoedgeOnFaceBndr(const gml_CoedgeGI* coedge,
                                                              const bme_FEMElemList& elements,
                                                              const bme_FEMNodeList& candidates, unsigned start,
                                                              unsigned end,
                                                              omu_ObjVarray<gml_GeometricComponent>& touched) {
    msh_DiscreteCoedgeArray* array = CoedgeArray();
    if (!array) return;
    msh_DiscreteCoedge* dc = array->GetDiscreteCoedge(coedge);
    msh_DiscreteCoedge* made = nullptr;
    if (!dc) {
        // An entity found for the same edge is kept, so an edge shared with a face built earlier
        // is not rebuilt from this side.
        if (array->GetDiscreteEdge(coedge)) return;
        // Kept out of the array until the walk has succeeded; made also tells the later steps
        // whether the entity is new.
        dc = made = new msh_DiscreteCoedge(coedge, true);
    }
    m_Visited->ClearAll();
    std::vector<ElementFaceEdge> walked;
    // Lenient because the candidates cover the whole outline of the face: other coedges meet this
    // one at its ends, and nodes on them must be passed over, not taken as failure.
    bool ok = WalkChain(coedge, start, end, candidates, walked, true, &elements);
    for (const ElementFaceEdge& e : walked) ok = ok && elements.Test(e.Element());
    if (!ok) {
        // Deletes only an entity created here; one that was already in the array keeps its old
        // data.
        delete made;
        return;
    }
    BuildChain(*dc, start, end, walked);
    Touch(touched, coedge);
    dc->SetManuallyCreated(true);
    // A new entity needs no propagation, as it is made only when the lookup found none for the
    // same edge; a refilled one may have partners to bring into line.
    if (made)
        array->Append(made);
    else
        PropagateToPartners(*dc);
}
