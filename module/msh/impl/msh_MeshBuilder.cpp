/*
 * Collects faces of a source mesh as first-order shell elements and rebuilds their links to the
 * geometry in the new numbering. Both entry points drive one Build object in a fixed order: mark
 * mid-side nodes, carry the wanted nodes, pack a five-integer record per collected face, make the
 * mesh, then rebuild discrete vertices, faces and coedges. The node map filled by the first steps
 * translates source indices in the later ones, and a negative entry means the node has no
 * counterpart. Coedges come last because their recomputation looks at the discrete faces already
 * attached to the new mesh.
 */
#include "msh/impl/msh_MeshBuilder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_MeshSets.h"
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
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Utils.h"

namespace {

// Walking a partner ring stops here even if the ring is broken.
constexpr int kMaxRing = 4096;

// An array from mem_Malloc, freed on every exit path.
template <class T>
struct MallocArray {
    T* items = nullptr;
    // The casts strip const from the element type, since the arrays held here are often arrays of
    // pointers to const and mem_Free takes a plain void pointer.
    ~MallocArray() { mem_Free(const_cast<void*>(static_cast<const void*>(items))); }
};

// A list of element indices as a restriction for the choice of a source coedge.
struct ElementSet {
    // A null pointer means no restriction, while a non-null pointer with count 0 means a
    // restriction to no elements; Given() relies on this difference.
    const unsigned* items = nullptr;
    unsigned count = 0;
    bool Given() const { return items != nullptr; }
};

}  // namespace

// One build: the source mesh, the maps of the builder and what the new mesh collects.
class msh_MeshBuilder::Build {
public:
    // Resets the maps of the builder, so two Build objects on one builder must not be in use at
    // the same time. The source mesh is held by reference and has to outlive the build.
    Build(msh_MeshBuilder& builder, const msh_Mesh& source)
        : m_B(builder), m_Src(source), m_NumNodes(source.GetNumNodes()), m_NumElems(source.GetNumElems()) {
        m_B.ResetMaps(m_NumNodes, m_NumElems);
        // The raw pointers are fetched after ResetMaps so that they refer to the arrays of this
        // build.
        m_NodeMap = m_B.NodeMapToModify();
        m_ElemMap = m_B.ElementMapToModify();
    }

    // --- nodes and elements
    void MarkSecondOrder(bme_FEMElemList& elements) { m_B.Identify2ndOrderNodes(elements); }
    // The new index of a source node, appending it on first use; -2 for a mid-side node and -1
    // outside the mesh.
    int Carry(unsigned node) {
        if (node >= m_NumNodes) return -1;
        int& slot = m_NodeMap[node];
        // Besides a node already carried, this also returns the -2 of a mid-side node.
        // MarkSecondOrder must therefore run before the first Carry, or mid-side nodes would be
        // appended like corners.
        if (slot != -1) return slot;
        // Node storage is made on first use, so a null m_Nodes later tells MakeMesh that nothing
        // was carried. MakeMesh also gives the storage away, so a node first carried after it
        // would land in a fresh container, outside the mesh.
        if (!m_Nodes) m_Nodes = std::make_unique<msh_NodeData>(64, 2.0);
        if (const msh_NodeData* typed = m_Src.MshNodeData()) {
            slot = static_cast<int>(m_Nodes->Append(*typed, node));
        } else {
            const float* p = m_Src.GetNodeData().Coord(node);
            slot = static_cast<int>(m_Nodes->AppendNode(p[0], p[1], p[2]));
        }
        return slot;
    }
    // A pure lookup that never appends. The result is negative for an index outside the mesh, a
    // node not carried (-1) and a mid-side node (-2), so callers mostly test for a value below
    // zero.
    int NewNode(unsigned node) const { return node < m_NumNodes ? m_NodeMap[node] : -1; }
    int NewElement(unsigned element) const { return element < m_NumElems ? m_ElemMap[element] : -1; }

    // The new mesh of the records (record k from source element sources[k]); false when no
    // element is made.
    bool MakeMesh(std::vector<int>& records, const std::vector<unsigned>& sources) {
        // Record k occupies records[5k] to records[5k + 4]: the corner count, then up to four
        // source node indices. A triangle on nodes 7, 8, 9 as record 2 has 3 in slot 10 and the
        // nodes in slots 11 to 13. The min with 4 keeps the loops inside one record.
        const auto count = static_cast<unsigned>(sources.size());
        // A corner the node pass did not reach (a face's node list short of its elements'
        // corners) is carried now rather than written as a missing node.
        for (unsigned k = 0; k < count; ++k)
            for (int c = 1; c <= std::min(records[5u * k], 4); ++c)
                if (records[5u * k] >= 3 && records[5u * k + static_cast<unsigned>(c)] >= 0 &&
                    NewNode(static_cast<unsigned>(records[5u * k + static_cast<unsigned>(c)])) == -1)
                    Carry(static_cast<unsigned>(records[5u * k + static_cast<unsigned>(c)]));
        // This second pass runs after the missing corners were carried, so a negative result is
        // final. Setting the count to 0 also ends the inner loop, because its bound is read from
        // the same slot. The record stays in place, so record k still matches sources[k].
        for (unsigned k = 0; k < count; ++k)
            for (int c = 1; c <= std::min(records[5u * k], 4); ++c)
                if (records[5u * k] >= 3 && NewNode(static_cast<unsigned>(records[5u * k + static_cast<unsigned>(c)])) < 0)
                    records[5u * k] = 0;  // a corner without a node: no element
        if (!count || !m_Nodes) return false;
        bme_ElementData* elements = m_B.BuildShellElements(records.data(), sources.data(), count);
        if (!elements) return false;
        // The nodes are released only once the elements exist; on the earlier returns they still
        // belong to this object and are freed with it.
        m_Out = std::make_unique<msh_Mesh2D>(m_Src.Tag(), m_Nodes.release(), elements, m_Src.Transform(),
                                             static_cast<signed char>(3));
        return true;
    }
    msh_Mesh2D* Out() const { return m_Out.get(); }
    msh_Mesh2D* Release() { return m_Out.release(); }

    // --- vertices
    // The vertex rule; `carried` tells that the vertex belongs to a face being carried over (a
    // vertex without a result then marks the association incomplete).
    void CarryVertex(const gml_VertexGI* vertex, bool carried, msh_DiscreteVertexArray& out) {
        if (!vertex) return;
        const int index = vertex->GetGCIndex();
        if (index > 0) {
            // The vertex is marked before its node is looked up, so one shared by several faces is
            // tried once, even if that try fails. Vertices with an index of 0 or less cannot be
            // tracked and are handled at every call.
            if (m_VisitedVertices.Test(index)) return;
            m_VisitedVertices.Set(index);
        }
        const msh_DiscreteVertexArray* dvl = m_Src.Dvl();
        const msh_DiscreteVertex* dv = dvl ? dvl->GetDiscreteVertex(vertex) : nullptr;
        int node = dv ? NewNode(dv->NodeIndex()) : -1;
        // The vertex's own node may be missing from the map although a discrete coedge ending
        // there has a carried node. Without a discrete vertex in the source this fallback is not
        // tried.
        if (dv && node < 0) node = VertexNodeFromCoedges(vertex);
        if (node < 0) {
            if (carried) m_B.m_IncompleteAssociation = true;
            return;
        }
        out.Append(new msh_DiscreteVertex(static_cast<unsigned>(node), vertex));
    }
    bool VertexVisited(int index) const { return index > 0 && m_VisitedVertices.Test(index); }

    // --- faces
    // The face rule: a domain discrete face of the new mesh made of the new elements that the
    // source face's carried nodes hold, when they are as many as the source face's entries.
    msh_DiscreteFace* CarryFace(const msh_DiscreteFace& src) {
        std::vector<unsigned> kept;
        for (unsigned k = 0; k < src.NumNodes(); ++k) {
            // Mid-side nodes and nodes not carried drop out here, so the kept list holds corners
            // in the order of the source face.
            const int n = NewNode(src.NodesIndices()[k]);
            if (n >= 0) kept.push_back(static_cast<unsigned>(n));
        }
        if (kept.empty()) return nullptr;
        bme_FEMNodeList nodes(m_Out.get());
        for (unsigned n : kept) nodes.Set(n);
        bme_FEMFaceList faces(m_Out.get());
        // The count test rejects a face that was carried in part. If the source face has 12
        // entries and the kept nodes span 9 element faces, no discrete face is made.
        if (!gme_NodesRepresentElemFaces(nodes, faces, false) || faces.Count() != src.NumElements()) return nullptr;
        std::vector<unsigned> elements;
        // An element face index is eight times the element plus the side: 43 stands for side 3 of
        // element 5, and 43 / 8 gives 5.
        for (int f = faces.First(); f >= 0; f = faces.Next(f)) elements.push_back(static_cast<unsigned>(f) / 8u);
        // std::unique drops neighbouring duplicates only, which is enough as long as the sides of
        // one element follow each other in the list.
        elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
        return new msh_DiscreteFace(src.GFace(), static_cast<unsigned>(kept.size()),
                                    static_cast<unsigned>(elements.size()), kept.data(), elements.data());
    }

    // --- coedges
    // The coedge rule over the coedges of one face.
    void CarryFaceCoedges(const gml_FaceGI* face, ElementSet restriction, const bme_FEMElemList& candidates,
                          msh_DiscreteCoedgeArray& out) {
        msh_DiscreteCoedgeArray* dcel = m_Src.Dcel();
        int count = 0;
        MallocArray<const gml_CoedgeGI*> coedges;
        coedges.items = face ? gml_GetFaceCoedges(face, count) : nullptr;
        for (int i = 0; i < count; ++i) {
            const gml_CoedgeGI* coedge = coedges.items[i];
            if (!coedge) continue;
            msh_DiscreteCoedge* src = dcel ? FindSourceCoedge(*dcel, coedge, restriction) : nullptr;
            // The chain logic below pairs nodes by position, so an unordered source is of no use.
            // The flag records the loss and the other coedges of the face are still carried.
            if (!src || !src->IsOrdered(&m_Src)) {
                m_B.m_IncompleteAssociation = true;
                continue;
            }
            const int index = coedge->GetGCIndex();
            // Only the coedge itself is marked, not its partners, so two carried faces that share
            // an edge can each get a coedge of their own.
            if (index > 0 && m_VisitedCoedges.Test(index)) continue;
            if (index > 0) m_VisitedCoedges.Set(index);
            // The coedge is noted before the recomputation below, so it counts as handled even if
            // that fails, and CarryRemainingCoedges will not take it up again.
            m_Rebuilt.push_back(coedge);
            std::vector<unsigned> nodes;
            // A chain lists its corners first, so stopping at the first negative entry cuts off
            // the mid-side nodes. With 3 second-order elements the source has 4 corners and 3
            // mid-side nodes; the loop keeps the 4 and stops at the fifth entry.
            for (unsigned k = 0; k < src->NumNodes(); ++k) {
                const int n = NewNode(src->NodesIndices()[k]);
                if (n < 0) break;
                nodes.push_back(static_cast<unsigned>(n));
            }
            const gml_CoedgeGI* from = src->GCoedge();
            // The search may have returned the discrete coedge of a partner. If that one starts at
            // another vertex, it runs the opposite way and its nodes are turned round to follow
            // this coedge.
            if (from && from != coedge && !SameVertex(coedge->StartVertex(), from->StartVertex()))
                std::reverse(nodes.begin(), nodes.end());
            auto dc = std::make_unique<msh_DiscreteCoedge>(coedge, true);
            // The elements are placeholders, zeros in the number of the source chain;
            // RecomputeFromNodes is then run on the new mesh with the candidate elements.
            SetChain(*dc, nodes, std::vector<unsigned>(src->NumElements(), 0u));
            // Ownership leaves the unique_ptr only on success; a coedge that cannot be recomputed
            // is destroyed at the end of the turn.
            if (dc->RecomputeFromNodes(m_Out.get(), candidates)) out.Append(dc.release());
        }
    }

    // The whole-mesh coedge rule: every ordered source coedge not rebuilt yet whose nodes were all
    // carried (mid-side nodes aside).
    void CarryRemainingCoedges(msh_DiscreteCoedgeArray& out) {
        msh_DiscreteCoedgeArray* dcel = m_Src.Dcel();
        if (!dcel) return;
        // Partners of rebuilt coedges are marked now, not while the faces were processed, so that
        // an edge already represented in the new mesh does not come in again from another side.
        // The step limit ends the walk if the ring does not lead back to its start.
        for (const gml_CoedgeGI* rebuilt : m_Rebuilt) {
            int steps = 0;
            for (const gml_CoedgeGI* p = rebuilt->NextOnEdge(); p && p != rebuilt && steps < kMaxRing;
                 p = p->NextOnEdge(), ++steps)
                if (p->GetGCIndex() > 0) m_VisitedCoedges.Set(p->GetGCIndex());
        }
        for (unsigned i = 0; i < dcel->NumDEntities(); ++i) {
            msh_DiscreteCoedge* src = dcel->GetDiscreteCoedge(i);
            // A source coedge without a positive geometry index is left out, since the visited set
            // could not keep track of it.
            if (!src || !src->GCoedge() || src->GCId() <= 0 || m_VisitedCoedges.Test(src->GCId())) continue;
            if (!src->IsOrdered(&m_Src)) continue;
            std::vector<unsigned> nodes;
            bool complete = true;
            for (unsigned k = 0; k < src->NumNodes() && complete; ++k) {
                const int n = NewNode(src->NodesIndices()[k]);
                // Here mid-side nodes are skipped one by one, while any other missing node rejects
                // the whole chain. CarryFaceCoedges instead shortens the chain and lets the
                // recomputation decide.
                if (n == -2) continue;
                if (n < 0) complete = false;
                else nodes.push_back(static_cast<unsigned>(n));
            }
            if (!complete) continue;
            std::vector<unsigned> elements;
            for (unsigned k = 0; k < src->NumElements() && complete; ++k) {
                int e = NewElement(src->ElementsIndices()[k]);
                if (e < 0) {
                    unsigned found = 0;
                    // Segment k of an ordered chain runs from node k to node k + 1, so an element
                    // absent from the map can be looked up through these two new nodes. For k = 2
                    // the nodes are entries 2 and 3; the size test guards the last one.
                    if (k + 1 < nodes.size() && gme_GetElemIdFromNodes(nodes[k], nodes[k + 1], m_Out.get(), found))
                        e = static_cast<int>(found);
                }
                if (e < 0) complete = false;
                else elements.push_back(static_cast<unsigned>(e));
            }
            if (!complete) continue;
            auto dc = std::make_unique<msh_DiscreteCoedge>(src->GCoedge(), true);
            SetChain(*dc, nodes, elements);
            // Recomputation is tried only when the new mesh has discrete faces. Otherwise, or if
            // it fails, the chain keeps its mapped elements and gets its edge codes from the
            // element data.
            if (!m_Out->Dfl() || !dc->RecomputeFromNodes(m_Out.get())) dc->ResetEdgeCodes(m_Out->GetElementData());
            out.Append(dc.release());
        }
    }

    // Every element of the new mesh's discrete faces.
    bme_FEMElemList FaceElements() const {
        // The result is a snapshot of the faces attached at the time of the call, so SetDfl has to
        // come first. Without discrete faces the list is empty.
        bme_FEMElemList list(m_Out.get());
        if (const msh_DiscreteFaceArray* dfl = m_Out->Dfl())
            for (unsigned i = 0; i < dfl->NumDEntities(); ++i) {
                const msh_DiscreteEntity* f = dfl->DEntity(i);
                for (unsigned k = 0; f && k < f->NumElements(); ++k) list.Set(f->ElementsIndices()[k]);
            }
        return list;
    }

    // The restriction of a face's coedges: a preview face's own entries, else the elements of the
    // cell's discrete cell.
    ElementSet RestrictionOf(const msh_DiscreteFace& face, const gml_CellGI* cell) const {
        // An entity without an index array yields the address of kNone instead of null, so that an
        // empty restriction still counts as given.
        if (face.IsPreview()) return {face.ElementsIndices() ? face.ElementsIndices() : &kNone, face.NumElements()};
        if (cell && m_Src.Dcl())
            if (const msh_DiscreteCell* dc = m_Src.Dcl()->FindDCell(cell))
                return {dc->ElementsIndices() ? dc->ElementsIndices() : &kNone, dc->NumElements()};
        return {};
    }

private:
    static bool SameVertex(const gml_VertexGI* a, const gml_VertexGI* b) { return a && b && *a == *b; }

    static msh_DiscreteCoedge* FindSourceCoedge(const msh_DiscreteCoedgeArray& dcel, const gml_CoedgeGI* coedge,
                                                ElementSet restriction) {
        // Restricted matches are preferred because one geometric edge may have several discrete
        // coedges. Within each stage the coedge itself comes before one found for its edge, and
        // the unrestricted search is the last resort, even when a restriction was given.
        if (restriction.Given()) {
            unsigned index = 0;
            if (msh_DiscreteCoedge* c = dcel.GetDiscreteCoedge(coedge, restriction.items, restriction.count, index))
                return c;
            if (msh_DiscreteCoedge* c = dcel.GetDiscreteEdge(coedge, restriction.items, restriction.count)) return c;
        }
        if (msh_DiscreteCoedge* c = dcel.GetDiscreteCoedge(coedge)) return c;
        return dcel.GetDiscreteEdge(coedge);
    }

    // The node of a vertex whose own node was not carried: the carried end node of an ordered
    // discrete coedge starting or ending there (a chain lists its corners first).
    int VertexNodeFromCoedges(const gml_VertexGI* vertex) {
        const msh_DiscreteCoedgeArray* dcel = m_Src.Dcel();
        if (!dcel) return -1;
        int count = 0;
        MallocArray<const gml_CoedgeGI*> coedges;
        coedges.items = vertex->Coedges(count);
        for (int i = 0; i < count; ++i) {
            const gml_CoedgeGI* coedge = coedges.items[i];
            msh_DiscreteCoedge* dc = coedge ? dcel->GetDiscreteCoedge(coedge) : nullptr;
            if (!dc || !dc->NumNodes() || !dc->IsOrdered(&m_Src)) continue;
            int node = -1;
            // A chain of n elements has n + 1 corners at the front, so its end node is entry n:
            // with 3 elements the start is entry 0 and the end is entry 3. The last entry of the
            // list would be wrong for a second-order chain, where it is a mid-side node.
            if (SameVertex(coedge->StartVertex(), vertex))
                node = NewNode(dc->NodesIndices()[0]);
            else if (SameVertex(coedge->EndVertex(), vertex) && dc->NumElements() < dc->NumNodes())
                node = NewNode(dc->NodesIndices()[dc->NumElements()]);
            if (node >= 0) return node;
        }
        return -1;
    }

    // Nodes, elements and zero edge codes of a boundary chain.
    static void SetChain(msh_DiscreteCoedge& dc, const std::vector<unsigned>& nodes,
                         const std::vector<unsigned>& elements) {
        const auto nn = static_cast<unsigned>(nodes.size());
        const auto ne = static_cast<unsigned>(elements.size());
        // The codes are allocated with mem_Malloc and the indices are copied because the vectors
        // of the caller end with its scope, while the coedge keeps its data. An empty element list
        // leaves the codes null.
        signed char* codes = ne ? static_cast<signed char*>(mem_Malloc(ne)) : nullptr;
        if (codes) std::fill(codes, codes + ne, static_cast<signed char>(0));
        dc.SetDataMembers(nn, ne, msh_CopyIndices(nodes.data(), nn), msh_CopyIndices(elements.data(), ne), codes,
                          true);
    }

    static constexpr unsigned kNone = 0;

    msh_MeshBuilder& m_B;
    const msh_Mesh& m_Src;
    // The sizes bound every access to the two raw maps below, which carry no length themselves.
    const unsigned m_NumNodes;
    const unsigned m_NumElems;
    int* m_NodeMap = nullptr;
    int* m_ElemMap = nullptr;
    std::unique_ptr<msh_NodeData> m_Nodes;
    std::unique_ptr<msh_Mesh2D> m_Out;
    omi_BlkBitVect m_VisitedVertices;
    omi_BlkBitVect m_VisitedCoedges;
    // Kept in addition to the visited bits because walking the partner rings needs the coedges
    // themselves, not just their indices.
    std::vector<const gml_CoedgeGI*> m_Rebuilt;
};

msh_MeshBuilder::msh_MeshBuilder() = default;

msh_MeshBuilder::~msh_MeshBuilder() = default;

// The steps follow the order the Build class needs. Unlike the build from picks, this one attaches
// the three association lists even when they stay empty.
msh_Mesh2D* msh_MeshBuilder::BuildBoundaryMesh1stOrder(const msh_Mesh& mesh, const gml_FaceGI* face,
                                                       const gml_CellGI* cell) {
    const msh_DiscreteFaceArray* dfl = mesh.Dfl();
    if (!dfl || !face) return nullptr;
    // The lookup with the cell comes first, as a face between two cells can have one discrete face
    // per side; without a match, any discrete face of the geometric face serves.
    const msh_DiscreteFace* df = dfl->FindDFace(face, cell);
    if (!df) df = dfl->FindDFace(face);
    if (!df) return nullptr;

    Build b(*this, mesh);
    bme_FEMElemList involved(&mesh);
    for (unsigned k = 0; k < df->NumElements(); ++k)
        if (df->ElementsIndices()[k] < mesh.GetNumElems()) involved.Set(df->ElementsIndices()[k]);
    b.MarkSecondOrder(involved);
    for (unsigned k = 0; k < df->NumNodes(); ++k) b.Carry(df->NodesIndices()[k]);

    const unsigned entries = df->NumElements();
    // The extra integer keeps data() non-null when the face has no entries.
    std::vector<int> records(5u * entries + 1u, 0);
    msh_NodeConnectivity::PackFacesInto(&mesh, records.data(), 0, df);
    std::vector<unsigned> sources(df->ElementsIndices(), df->ElementsIndices() + entries);
    if (!b.MakeMesh(records, sources)) return nullptr;
    msh_Mesh2D* out = b.Out();

    auto* dvl = new msh_DiscreteVertexArray();
    // The list is attached while still empty and filled through the pointer afterwards, so the new
    // mesh already holds it if something later fails.
    out->SetDvl(dvl);
    {
        int count = 0;
        MallocArray<const gml_VertexGI*> vertices;
        vertices.items = gml_GetFaceVertices(face, count);
        for (int i = 0; i < count; ++i) b.CarryVertex(vertices.items[i], true, *dvl);
    }

    std::vector<unsigned> nodes;
    for (unsigned k = 0; k < df->NumNodes(); ++k)
        if (b.NewNode(df->NodesIndices()[k]) >= 0) nodes.push_back(static_cast<unsigned>(b.NewNode(df->NodesIndices()[k])));
    const unsigned numNew = out->GetNumElems();
    // The whole new mesh stems from this one face, so its element list is simply 0, 1, 2 and so
    // on. It can be shorter than the source list, because records with a missing corner made no
    // element.
    std::vector<unsigned> elements(numNew);
    for (unsigned e = 0; e < numNew; ++e) elements[e] = e;
    auto* faces = new msh_DiscreteFaceArray(1);
    faces->Append(new msh_DiscreteFace(face, static_cast<unsigned>(nodes.size()), numNew, nodes.data(), elements.data()));
    out->SetDfl(faces);

    auto* dcel = new msh_DiscreteCoedgeArray();
    out->SetDcel(dcel);
    // FaceElements reads the discrete faces of the new mesh, which is why SetDfl stands above this
    // call.
    b.CarryFaceCoedges(face, b.RestrictionOf(*df, cell), b.FaceElements(), *dcel);
    return b.Release();
}

// Brings three kinds of picks into one list of records and one node numbering. Picks that came
// with elements or element faces also trigger whole-mesh passes over vertices, faces and coedges,
// since such picks name no geometry themselves.
msh_Mesh2D* msh_MeshBuilder::BuildMesh2DFirstOrder(const ftr_PrimaryObject* part, const gml_CellGI* cell,
                                                   const msh_Mesh& mesh, const gdy_CompositeHitSet* picks) {
    Build b(*this, mesh);
    const unsigned numElems = mesh.GetNumElems();
    cow_List<int> picked, ids;
    gme_GetElementIdsFromHits(picks, picked);
    for (int e : picked)
        if (e >= 0 && static_cast<unsigned>(e) < numElems) ids.Append(e);
    bme_FEMFaceList elemFaces(&mesh);
    gme_GetElemFacesFromHits(picks, elemFaces);

    int numPicked = 0;
    MallocArray<const gml_FaceGI*> pickedFaces;
    pickedFaces.items = msh_GetPickedFaces(part, picks, numPicked);
    unsigned found = 0;
    MallocArray<msh_DiscreteFace*> dfs;
    if (numPicked > 0)
        dfs.items = msh_GetDiscreteFacesOfFaces(const_cast<msh_Mesh*>(&mesh), cell, pickedFaces.items,
                                                static_cast<unsigned>(numPicked), found);
    // Without an array the count is forced to 0, so the loops over the found faces below need no
    // null test.
    if (!dfs.items) found = 0;

    const bool withElements = !ids.IsEmpty() || !elemFaces.IsEmpty();
    if (withElements)
        m_PickedElements = true;
    else if (!found)
        return nullptr;

    // Mid-side nodes of everything involved.
    bme_FEMElemList involved(&mesh);
    involved.SetFromFaceList(elemFaces);
    for (int e : ids) involved.Set(static_cast<unsigned>(e));
    for (unsigned f = 0; f < found; ++f)
        for (unsigned k = 0; k < dfs.items[f]->NumElements(); ++k)
            if (dfs.items[f]->ElementsIndices()[k] < numElems) involved.Set(dfs.items[f]->ElementsIndices()[k]);
    // This has to precede the Carry calls, and it covers all three kinds of picks because a
    // mid-side node may be reached through any of them.
    b.MarkSecondOrder(involved);

    // Nodes, ascending.
    bme_FEMNodeList nodes(&mesh);
    nodes.SetFromFaceList(elemFaces);
    {
        bme_FEMElemList el(&mesh);
        for (int e : ids) el.Set(static_cast<unsigned>(e));
        bme_FEMNodeList elemNodes(&mesh);
        elemNodes.SetFromElemList(el);
        nodes |= elemNodes;
    }
    for (unsigned f = 0; f < found; ++f)
        for (unsigned k = 0; k < dfs.items[f]->NumNodes(); ++k)
            if (dfs.items[f]->NodesIndices()[k] < mesh.GetNumNodes()) nodes.Set(dfs.items[f]->NodesIndices()[k]);
    // Collecting the nodes in a set first makes shared nodes unique and the new numbering follow
    // the source order: corners 4, 9 and 12 become 0, 1 and 2, whatever order the picks came in.
    for (int n = nodes.First(); n >= 0; n = nodes.Next(n)) b.Carry(static_cast<unsigned>(n));

    // Records: picked elements, picked element faces, then the found faces' entries.
    unsigned numRecords = static_cast<unsigned>(ids.Size()) + elemFaces.Count();
    for (unsigned f = 0; f < found; ++f) numRecords += dfs.items[f]->NumElements();
    std::vector<int> records(5u * numRecords + 1u, 0);
    std::vector<unsigned> sources;
    sources.reserve(numRecords);
    // Records and sources are filled in the same sequence, and record k must describe a face of
    // element sources[k]. Changing the order of one without the other would assign elements to
    // wrong sources.
    gme_SetConnectivityFromElem2D(&mesh, ids, records.data(), 0);
    for (int e : ids) sources.push_back(static_cast<unsigned>(e));
    gme_SetConnectivityFromElemFaces(&mesh, elemFaces, records.data(), static_cast<unsigned>(sources.size()));
    for (int f = elemFaces.First(); f >= 0; f = elemFaces.Next(f)) sources.push_back(static_cast<unsigned>(f) / 8u);
    for (unsigned f = 0; f < found; ++f) {
        // The offset counts integers, so it is read from sources before the entries of this face
        // are added. With 2 elements and 3 element faces already stored it is 25.
        msh_NodeConnectivity::PackFacesInto(&mesh, records.data(), 5u * static_cast<unsigned>(sources.size()),
                                            dfs.items[f]);
        sources.insert(sources.end(), dfs.items[f]->ElementsIndices(),
                       dfs.items[f]->ElementsIndices() + dfs.items[f]->NumElements());
    }
    if (!b.MakeMesh(records, sources)) return nullptr;
    msh_Mesh2D* out = b.Out();

    // Discrete vertices.
    auto dvl = std::make_unique<msh_DiscreteVertexArray>();
    for (unsigned f = 0; f < found; ++f) {
        int count = 0;
        MallocArray<const gml_VertexGI*> vertices;
        vertices.items = dfs.items[f]->GFace() ? gml_GetFaceVertices(dfs.items[f]->GFace(), count) : nullptr;
        for (int i = 0; i < count; ++i) b.CarryVertex(vertices.items[i], true, *dvl);
    }
    // Vertices outside the found faces are tried too, with carried set to false: most of the mesh
    // may lie outside the picks, so a miss here is no loss of association. The flag persists, so a
    // later build from faces alone on the same builder also comes through here.
    if (m_PickedElements)
        if (const msh_DiscreteVertexArray* src = mesh.Dvl())
            for (unsigned i = 0; i < src->NumDEntities(); ++i) {
                const msh_DiscreteVertex* v = src->GetDiscreteVertex(i);
                if (v && v->GVertex() && !b.VertexVisited(v->GCId())) b.CarryVertex(v->GVertex(), false, *dvl);
            }
    if (dvl->NumDEntities()) out->SetDvl(dvl.release());

    // Discrete faces.
    auto dfl = std::make_unique<msh_DiscreteFaceArray>();
    omi_BlkBitVect visitedFaces;
    for (unsigned f = 0; f < found; ++f) {
        // The face is marked whether or not a copy results, so the pass over the whole mesh does
        // not try it a second time.
        if (dfs.items[f]->GCId() > 0) visitedFaces.Set(dfs.items[f]->GCId());
        if (msh_DiscreteFace* copy = b.CarryFace(*dfs.items[f])) dfl->Append(copy);
    }
    if (m_PickedElements)
        if (const msh_DiscreteFaceArray* src = mesh.Dfl())
            for (unsigned i = 0; i < src->NumDEntities(); ++i) {
                const msh_DiscreteFace* df = src->GetDiscreteFace(i);
                const gml_FaceGI* face = df ? df->GFace() : nullptr;
                if (!face || (df->GCId() > 0 && visitedFaces.Test(df->GCId()))) continue;
                // Apart from preview faces, a face is considered only if the given cell lies on
                // one of its sides. With a null cell this admits faces that have an empty side.
                if (face->PtrFrontCell() != cell && face->PtrBackCell() != cell && !df->IsPreview()) continue;
                if (df->GCId() > 0) visitedFaces.Set(df->GCId());
                if (msh_DiscreteFace* copy = b.CarryFace(*df)) dfl->Append(copy);
            }
    if (dfl->NumDEntities()) out->SetDfl(dfl.release());

    // Discrete coedges.
    auto dcel = std::make_unique<msh_DiscreteCoedgeArray>();
    // Taken after the discrete faces were attached. If none could be carried, the candidates are
    // empty.
    const bme_FEMElemList candidates = b.FaceElements();
    for (unsigned f = 0; f < found; ++f)
        b.CarryFaceCoedges(dfs.items[f]->GFace(), b.RestrictionOf(*dfs.items[f], cell), candidates, *dcel);
    // Runs last because it depends on the coedges already rebuilt and on the marks they left.
    if (m_PickedElements) b.CarryRemainingCoedges(*dcel);
    if (dcel->NumDEntities()) out->SetDcel(dcel.release());
    return b.Release();
}
