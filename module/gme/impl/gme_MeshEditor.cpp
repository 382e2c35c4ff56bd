/*
 * Answers whether picked mesh elements can be flipped and which way their normals point, reverses
 * element connectivity to turn normals or tangents, and summarises picked nodes. Picks arrive as
 * hit sets holding an instance id and indices, and the mesh behind each id comes from the feature
 * list. The flip against a reference and the consistency check share one breadth-first walk over
 * neighbouring shells; the walk only marks elements, and connectivity is inverted after it has
 * returned. The flips that take picks hand the mesh back to the list when done. m_Incomplete
 * describes the latest flip or consistency check, so read it before the next one.
 */
#include "gme/impl/gme_MeshEditor.h"

#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_InterruptedException.h"
#include "gme/impl/gme_FaceNormalList.h"
#include "gme/impl/gme_LabelMap.h"
#include "gme/impl/gme_MeshModifier.h"
#include "gme/impl/gme_Utils.h"

namespace {
const char* const kSource = "gme/impl/gme_MeshEditor";

// Answers 0 for a null class or one without a shape, so callers can compare with 1 or 2 without a
// null check of their own.
int ClassDimension(const bme_ElementClass* cls) {
    return cls && cls->GetShape() ? cls->GetShape()->GetDimension() : 0;
}

// The class of a global element of the mesh, null outside it.
const bme_ElementClass* ClassOf(const bme_Mesh* mesh, std::uint32_t element) {
    // The bound also catches negative indices cast to unsigned: -1 becomes 4294967295 and yields
    // null.
    if (!mesh || element >= mesh->GetNumElems()) return nullptr;
    return mesh->GetElementData().GetElemClass(element);
}

// Calls visit(mesh, element) for every element of the element hits (the instance's mesh read from
// the list, null when it has none) until visit answers false; false when it did.
template <class Visit>
bool EveryPickedElement(const ftr_FeatureList& list, const gdy_CompositeHitSet* hits, Visit visit) {
    // With nothing to visit the answer is true, so the "all" queries built on this hold for a null
    // set or one without element hits.
    if (!hits) return true;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (hit->CompHitType() != gdy_COMPHIT_ELEMENTS) continue;
        const bme_Mesh* mesh = list.ConstGetMesh(hit->InstanceId());
        cow_List<int> ids;
        hit->GetIndices(ids);
        for (int e : ids)
            if (e >= 0 && !visit(mesh, static_cast<std::uint32_t>(e))) return false;
    }
    return true;
}
}  // namespace

// The feature list is kept as a plain pointer and used without a null check, so it must be
// non-null and outlive the editor.
gme_MeshEditor::gme_MeshEditor(ftr_FeatureList* featureList)
    : m_FeatureList(featureList), m_Hits(std::make_unique<gdy_CompositeHitSet>()) {}

gme_MeshEditor::~gme_MeshEditor() = default;

bool gme_MeshEditor::IsAxisymmetric(unsigned instanceId) const {
    return m_FeatureList->GetTheory(instanceId).GetSpace() == bdo_SPACE_AXISYMMETRIC;
}

// Derived mesh data is dropped and the change counter raised before the mesh goes back to the
// list, so whoever reads it from there meets the new state.
void gme_MeshEditor::Commit(unsigned instanceId, bme_Mesh* mesh) {
    if (!mesh) return;
    mesh->InvalidateMeshData();
    mesh->IncrementChangeCounter();
    m_FeatureList->SetMesh(instanceId, mesh);
}

// ---- flip queries -------------------------------------------------------------------------

bool gme_MeshEditor::ElementFlippable(const bme_ElementClass& cls, bool axisymmetric, gme_FlipType type) const {
    const int dim = ClassDimension(&cls);
    // A line element counts as having a normal to flip only in an axisymmetric model; elsewhere
    // only two-dimensional elements do.
    if (type == gme_FLIP_NORMALS) return dim == 2 || (dim == 1 && axisymmetric);
    if (type == gme_FLIP_TANGENTS) return dim == 1;
    return false;
}

bool gme_MeshEditor::ElementFlippable(const bmg_HitRecord* hit, bool axisymmetric, gme_FlipType type) const {
    if (!hit) return false;
    const bme_ElementClass* cls = ClassOf(m_FeatureList->ConstGetMesh(hit->InstanceId()), hit->Index());
    return cls && ElementFlippable(*cls, axisymmetric, type);
}

// The caller's axisymmetric flag is applied to every instance; the theory of the single instances
// is not consulted here.
bool gme_MeshEditor::AnyElementFlippable(bool axisymmetric, gme_FlipType type, bool only2D) const {
    const ftr_EvaluatedRep rep = m_FeatureList->EvaluatedRep();
    for (unsigned id : rep.GetIds()) {
        const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(id);
        if (!mesh) continue;
        const bme_ElementData& ed = mesh->GetElementData();
        for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
            const bme_ElementClass* cls = ed.GetClass(c);
            // Classes without elements don't count. The extra dimension test matters for
            // axisymmetric models, where line elements pass the normal test but must be left out
            // when only2D is set.
            if (ElementFlippable(*cls, axisymmetric, type) && cls->GetNumElems() > 0 &&
                (!only2D || ClassDimension(cls) == 2))
                return true;
        }
    }
    return false;
}

bool gme_MeshEditor::AllElementsFlippable(const gdy_CompositeHitSet* hits, bool axisymmetric, gme_FlipType type) const {
    const bme_ElementClass* known = nullptr;  // once a class is found flippable its elements pass
    return EveryPickedElement(*m_FeatureList, hits, [&](const bme_Mesh* mesh, std::uint32_t e) {
        const bme_ElementClass* cls = ClassOf(mesh, e);
        // An element that has no class, because its mesh is missing or its index is out of range,
        // passes instead of failing the whole set. AllElements2D is stricter: there such an
        // element gives dimension 0 and the answer is false.
        if (!cls || cls == known) return true;
        if (!ElementFlippable(*cls, axisymmetric, type)) return false;
        known = cls;
        return true;
    });
}

bool gme_MeshEditor::IsElement2D(const bmg_HitRecord* hit) const {
    if (!hit) return false;
    return ClassDimension(ClassOf(m_FeatureList->ConstGetMesh(hit->InstanceId()), hit->Index())) == 2;
}

bool gme_MeshEditor::AllElements2D(const gdy_CompositeHitSet* hits) const {
    return EveryPickedElement(*m_FeatureList, hits,
                              [](const bme_Mesh* mesh, std::uint32_t e) { return ClassDimension(ClassOf(mesh, e)) == 2; });
}

// Takes the sign of z from the cross product of the first two edges, using the first three corners
// only. Corners (0,0), (1,0), (0,1) give edges (1,0) and (-1,1), so z = 1 and the answer is true;
// in the order (0,0), (0,1), (1,0) z is -1 and it is false. A z of exactly 0 counts as positive,
// and anything not two-dimensional answers false.
bool gme_MeshEditor::Element2DNormalZAxis(const bme_Mesh* mesh, unsigned element) const {
    const bme_ElementClass* cls = ClassOf(mesh, element);
    if (ClassDimension(cls) != 2) return false;
    const int* row = mesh->GetElementData().GetElemConnectivity(element);
    const bme_NodeData& nd = mesh->GetNodeData();
    const float* p0 = nd.Coord(static_cast<unsigned>(row[0]));
    const float* p1 = nd.Coord(static_cast<unsigned>(row[1]));
    const float* p2 = nd.Coord(static_cast<unsigned>(row[2]));
    const gsl_Vector a(p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]);
    const gsl_Vector b(p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]);
    return a.Cross(b).StoredZ() >= 0.0;
}

bool gme_MeshEditor::Element2DNormalZAxis(const bmg_HitRecord* hit) const {
    return hit && Element2DNormalZAxis(m_FeatureList->ConstGetMesh(hit->InstanceId()), hit->Index());
}

bool gme_MeshEditor::Has2DElementsNormalZAxis(const gdy_CompositeHitSet* hits) const {
    if (!hits) return false;
    // Asks whether every element fails the test and negates the answer, so the search stops at the
    // first element whose normal has z of 0 or more.
    return !EveryPickedElement(*m_FeatureList, hits,
                               [this](const bme_Mesh* mesh, std::uint32_t e) { return !Element2DNormalZAxis(mesh, e); });
}

// ---- flips ----------------------------------------------------------------------------------

unsigned gme_MeshEditor::FlipElements(const gdy_CompositeHitSet* hits, gme_FlipType type) {
    // Cleared before the null check, so a call without picks doesn't leave the flag of an earlier
    // flip standing.
    m_Incomplete = false;
    unsigned count = 0;
    if (!hits) return 0;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (hit->CompHitType() != gdy_COMPHIT_ELEMENTS) continue;
        const unsigned id = hit->InstanceId();
        // Whether line elements have a flippable normal is decided per instance, as one hit set
        // can span instances with different theories.
        const bool axi = IsAxisymmetric(id);
        bme_Mesh* mesh = m_FeatureList->GetMesh(id);
        if (!mesh) continue;
        cow_List<int> ids;
        hit->GetIndices(ids);
        bme_ElementData& ed = mesh->GetElementDataToModify();
        for (int e : ids) {
            unsigned c = 0, i = 0;
            if (e < 0 || !ed.GetClassAndElemIndex(static_cast<unsigned>(e), c, i)) continue;
            if (!ElementFlippable(*ed.GetClass(c), axi, type)) continue;
            ed.GetClassToModify(c)->InvertElementConnectivity(i);
            ++count;
        }
        // Committed once per hit after all its elements are inverted, even when none of them was
        // flippable.
        Commit(id, mesh);
    }
    return count;
}

// Turns the picked shells to agree with the reference element, which itself is not flipped. Only
// hits on the reference's instance take part. The result is the number of picked elements the walk
// reached, not the number inverted: with five reached and two turned it is 5. A null reference
// falls back to flipping every pick.
unsigned gme_MeshEditor::FlipElements(const gdy_CompositeHitSet* hits, const bmg_HitRecord* reference,
                                      gme_FlipType type) {
    m_Incomplete = false;
    if (!reference) return FlipElements(hits, type);
    if (!hits || hits->NumCompositeHits() == 0) return 0;
    const unsigned id = reference->InstanceId();
    bme_Mesh* mesh = m_FeatureList->GetMesh(id);
    if (!mesh) return 0;
    m_WorkMesh = mesh;
    const bool axi = IsAxisymmetric(id);
    const bme_ElementClass* refCls = ClassOf(mesh, reference->Index());
    if (!refCls || !ElementFlippable(*refCls, axi, type))
        nex_TextException(gme_LabelMap::LabelString(type == gme_FLIP_NORMALS ? "gme_FlipNormal_BadRef"
                                                                             : "gme_FlipTangent_BadRef"))
            .Throw(kSource, __LINE__);

    bme_FEMElemList selection(mesh);
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (hit->CompHitType() != gdy_COMPHIT_ELEMENTS || hit->InstanceId() != id) continue;
        cow_List<int> ids;
        hit->GetIndices(ids);
        for (int e : ids) {
            const bme_ElementClass* cls = ClassOf(mesh, static_cast<std::uint32_t>(e));
            // Elements that can't be flipped are kept out of the selection; otherwise they would
            // raise its count and make the flip look incomplete.
            if (cls && ElementFlippable(*cls, axi, type)) selection.Set(static_cast<std::uint32_t>(e));
        }
    }
    bme_FEMElemList visited(mesh), toFlip(mesh);
    // The walk is not restricted to the selection, so it may cross unpicked shells to link
    // separate picked patches. Unpicked shells pass the orientation on but never enter toFlip.
    const unsigned reached = WalkShellOrientation(selection, reference->Index(), false, visited, toFlip);
    // Fewer reached than selected means some picks have no usable path of shared edges to the
    // reference; they keep their orientation.
    if (reached < selection.Count()) m_Incomplete = true;
    if (!toFlip.IsEmpty()) {
        bme_ElementData& ed = mesh->GetElementDataToModify();
        for (int e = toFlip.First(); e >= 0; e = toFlip.Next(e)) {
            unsigned c = 0, i = 0;
            ed.GetClassAndElemIndex(static_cast<unsigned>(e), c, i);
            ed.GetClassToModify(c)->InvertElementConnectivity(i);
        }
        mesh->InvalidateMeshData();
        mesh->IncrementChangeCounter();
    }
    m_FeatureList->SetMesh(id, mesh);
    cmdC_WIP::Get().CommandDone();
    return reached;
}

// Spreads the seed's orientation breadth-first across shared edges and puts the selected elements
// that run against it into output. With restrict set, the walk stays inside the selection. visited
// is added to and not cleared, so a caller can carry it over several walks, while output is
// emptied at the start. Returns how many selected elements were reached.
unsigned gme_MeshEditor::WalkShellOrientation(const bme_FEMElemList& selection, unsigned seed, bool restrict,
                                              bme_FEMElemList& visited, bme_FEMElemList& output) {
    output.ClearAll();
    const bme_Mesh* mesh = selection.GetMesh();
    if (!mesh || seed >= mesh->GetNumElems() || !output.BelongsTo(mesh)) return 0;
    const unsigned n = selection.Count();
    // A selection that is empty or just the seed has nothing to compare, so the walk is skipped
    // and visited stays untouched.
    if (n == 0 || (n == 1 && selection.Test(seed))) return n;

    const unsigned numElems = mesh->GetNumElems();
    const bme_ElementData& ed = mesh->GetElementData();
    const bme_FEMConnect* connect = mesh->CreateInverseConnectivity();
    std::vector<unsigned> queue;
    queue.reserve(numElems);
    // queued keeps an element from entering the queue twice, so the queue never outgrows its
    // reserve. opposite records orientation for unselected elements too, since their neighbours
    // are judged against it.
    std::vector<char> queued(numElems, 0), opposite(numElems, 0);
    bool anyOpposite = false;
    const unsigned cap = 2u * connect->GetCapacity() + 2u;
    // The two buffers are refilled for every edge and handed over as raw pointers, so their size
    // must cover the most faces that can meet at one edge.
    std::vector<ElementFaceEdge> nbBuf(cap);
    std::vector<const bme_ElementClass*> nbCls(cap);
    queue.push_back(seed);
    queued[seed] = 1;
    unsigned reached = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const unsigned e = queue[head];
        visited.Set(e);
        const bme_ElementClass* cls = ed.GetElemClass(e);
        // Neighbours are queued only when two-dimensional, so this can stop just the seed; it
        // stays marked as visited but isn't counted or expanded.
        if (!ElementFlippable(*cls, false, gme_FLIP_NORMALS) || ClassDimension(cls) != 2) continue;
        if (selection.Test(e)) ++reached;
        const int numEdges = cls->GetShape()->NumFaceEdges(0);
        bool haveRef = false;
        ElementFaceEdge refMine, refTheirs;
        const bme_ElementClass* refCls = nullptr;
        // Each edge adds at most one candidate, so face 0 of a shell must not have more than four
        // edges.
        unsigned candidates[4];
        int numCandidates = 0;
        for (int k = 0; k < numEdges; ++k) {
            const ElementFaceEdge mine(e, 0, static_cast<unsigned>(k));
            unsigned count = 0;
            connect->GetElemFacesViaEdge(mine, cls, count, nbBuf.data(), nbCls.data());
            int qualifying = 0;
            unsigned candidate = 0;
            for (unsigned j = 0; j < count; ++j) {
                const unsigned nb = nbBuf[j].Element();
                if (nb == e) continue;
                // An already visited neighbour serves as the reference for this element. If
                // several exist the last one found is used.
                if (visited.Test(nb)) {
                    haveRef = true;
                    refMine = mine;
                    refTheirs = nbBuf[j];
                    refCls = nbCls[j] ? nbCls[j] : ed.GetElemClass(nb);
                } else if ((!restrict || selection.Test(nb)) &&
                           ClassDimension(nbCls[j] ? nbCls[j] : ed.GetElemClass(nb)) == 2) {
                    ++qualifying;
                    candidate = nb;
                }
            }
            // The walk crosses an edge only when exactly one unvisited shell lies beyond it. Where
            // two or more branch off, the edge gives no unique continuation, though those shells
            // may still be reached over other edges.
            if (qualifying == 1) candidates[numCandidates++] = candidate;
        }
        for (int k = 0; k < numCandidates; ++k)
            if (!queued[candidates[k]]) {
                queued[candidates[k]] = 1;
                queue.push_back(candidates[k]);
            }
        if (haveRef) {
            unsigned u = 0, v = 0, u2 = 0, v2 = 0;
            gme_GetElemEdgeEndNodes(cls, e - cls->GetFirstElemIndex(), refMine, u, v);
            gme_GetElemEdgeEndNodes(refCls, refTheirs.Element() - refCls->GetFirstElemIndex(), refTheirs, u2, v2);
            // Two shells agree when they run along their shared edge in opposite directions. Quads
            // 1-2-3-4 and 2-5-6-3 share edge 2-3: the first runs 2 to 3, the second 3 to 2, so u =
            // v2 and v = u2.
            const bool agree = u == v2 && v == u2;
            const bool nbOpposite = opposite[refTheirs.Element()] != 0;
            // Opposite is relative to the seed, so the neighbour's own mark counts. Agreeing with
            // an opposite neighbour, or disagreeing with one that matches the seed, makes this
            // element opposite; the other two combinations leave it unmarked.
            if ((agree && nbOpposite) || (!agree && !nbOpposite)) {
                opposite[e] = 1;
                anyOpposite = true;
            }
            // Tested only after the orientation is set, so the last selected element reached still
            // gets its mark.
            if (reached == n) break;
            // An interruption leaves the connectivity as it was, because the walk itself inverts
            // nothing.
            if (cmdC_WIP::Get().Interrupted()) uti_InterruptedException(2).Throw(kSource, __LINE__);
        }
    }
    if (anyOpposite)
        for (int s = selection.First(); s >= 0; s = selection.Next(s))
            if (opposite[static_cast<unsigned>(s)]) output.Set(static_cast<std::uint32_t>(s));
    return reached;
}

// Inverts the shells whose face normal at their first corner points to negative z. The normals are
// collected before the first inversion, so each decision rests on the mesh as it came in. The mesh
// is not passed to the feature list here; that is left to the caller. The result is 1 in every
// case, a null mesh included.
unsigned gme_MeshEditor::FlipElementsWithNegativeZ(bme_Mesh* mesh) {
    if (!mesh) return 1;
    bme_FEMElemList shells(mesh);
    shells.SetAll();
    shells.FilterByDimension(false, false, true, false);
    bme_FEMFaceList faces(mesh);
    faces.SetFromElemList(shells);
    gme_FaceNormalList normals;
    normals.SetFromFaceList(faces);
    bme_ElementData& ed = mesh->GetElementDataToModify();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        bme_ElementClass* cls = ed.GetClassToModify(c);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const unsigned e = cls->GetFirstElemIndex() + i;
            if (!shells.Test(e)) continue;
            const gsl_Vector* nrm =
                normals.FindNodeNormal(e, 0, static_cast<unsigned>(cls->GetElemConnectivity(i)[0]));
            // Shells without a stored normal at that corner, and those with z of exactly 0, keep
            // their order.
            if (nrm && nrm->StoredZ() < 0.0) cls->InvertElementConnectivity(i);
        }
    }
    mesh->InvalidateMeshData();
    mesh->IncrementChangeCounter();
    return 1;
}

// Walks each connected patch of the given elements from its first remaining element, whose
// orientation is the measure for that patch; patches are not compared with each other. Findings
// are added to opposite and the answer is whether that list is empty, so it must be empty on
// entry.
bool gme_MeshEditor::ShellsHaveConsistentNormals(const bme_FEMElemList* elements, bme_FEMElemList& opposite) {
    m_Incomplete = false;
    if (!elements || elements->Count() <= 1) return true;
    bme_FEMElemList remaining(*elements);
    bme_FEMElemList visited(elements->GetMesh());
    bme_FEMElemList out(elements->GetMesh());
    while (!remaining.IsEmpty()) {
        const unsigned seed = static_cast<unsigned>(remaining.First());
        // Restricted to the given elements, so two patches joined only through other shells are
        // judged separately.
        WalkShellOrientation(*elements, seed, true, visited, out);
        opposite |= out;
        remaining -= visited;
        remaining.Reset(seed);  // a seed the walk could not start from still leaves the loop
    }
    return opposite.IsEmpty();
}

// ---- picks ----------------------------------------------------------------------------------

int gme_MeshEditor::GetCoordSummary(const gdy_CompositeHitSet& hits, gsl_Point& common, gsl_Point& minimum,
                                    gsl_Point& maximum, int& differing, int& dimensions, const gsl_Matrix* transform,
                                    const dtu_DatumCsys* csys) {
    m_Message = atr_String();
    if (hits.NumCompositeHits() == 0) {
        m_Message = gme_LabelMap::LabelString("gme_NoCoordsSelected");
        return 1;
    }
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    unsigned points = 0;
    const bool applyTransform = transform && !transform->IsIdentity();
    for (int h = 0; h < hits.NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits.GetNthHit(h);
        if (hit->CompHitType() != gdy_COMPHIT_NODES) continue;
        dimensions = m_FeatureList->GetTheory(hit->InstanceId()).GetSpace() == bdo_SPACE_TWO_D_PLANAR ? 2 : 3;
        const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(hit->InstanceId());
        if (!mesh) return 1;
        cow_List<int> ids;
        hit->GetIndices(ids);
        for (int n : ids) {
            float xyz[3];
            if (n < 0 || !mesh->GetNodeData().GetNodalCoord(static_cast<unsigned>(n), xyz)) continue;
            gsl_Point p(xyz[0], xyz[1], xyz[2]);
            // The transformation comes first because the mapping into the local system expects
            // global coordinates.
            if (applyTransform) p.Transform(*transform);
            if (csys) p = dtu_MapGlobalIntoLocal(p, *csys, true);
            // For planar instances z is not collected, so it stays 0 and is never reported as
            // differing.
            const int axes = dimensions == 3 ? 3 : 2;
            for (int d = 0; d < axes; ++d) {
                const double v = p[d];
                // The first point sets both ends of the range; starting from the initial zeros
                // would keep 0 inside every range.
                if (points == 0) {
                    lo[d] = hi[d] = v;
                } else if (v < lo[d]) {
                    lo[d] = v;
                } else if (v > hi[d]) {
                    hi[d] = v;
                }
            }
            ++points;
        }
    }
    differing = 0;
    double c[3] = {0, 0, 0};
    for (int d = 0; d < 3; ++d) {
        // Rounding comes before the comparison, so tiny numerical noise, such as a transformation
        // leaves behind, doesn't mark an axis as differing.
        lo[d] = gsl_RoundFloat(lo[d], 6);
        hi[d] = gsl_RoundFloat(hi[d], 6);
        if (gsl_RealEqualDig(lo[d], hi[d], 6))
            c[d] = static_cast<float>(lo[d]);
        else
            differing |= 1 << (2 - d);
    }
    common.Set(c[0], c[1], c[2]);
    minimum.Set(lo[0], lo[1], lo[2]);
    maximum.Set(hi[0], hi[1], hi[2]);
    return 0;
}

int gme_MeshEditor::GetUnreferencedNodesAfterNodeDeletion(const gdy_CompositeHitSet& picked,
                                                          gdy_CompositeHitSet& result) {
    // The picks are copied into m_Hits, replacing the previous set, and the copy stays with the
    // editor after the call.
    m_Hits = std::make_unique<gdy_CompositeHitSet>();
    for (int h = 0; h < picked.NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = picked.GetNthHit(h);
        auto* copy = new gdy_BitVecCompHit(hit->HitRecType(), hit->CompHitType(), hit->SurfType(), hit->InstanceId());
        cow_List<int> ids;
        hit->GetIndices(ids);
        for (int i : ids) copy->AddHit(i);
        m_Hits->AddHit(copy);
    }
    if (m_Hits->NumCompositeHits() == 0) return 0;
    int total = 0;
    for (int h = 0; h < m_Hits->NumCompositeHits(); ++h) {
        gdy_CompositeHit* hit = m_Hits->GetNthHit(h);
        bme_Mesh* mesh = m_FeatureList->GetMesh(hit->InstanceId());
        if (!mesh) continue;
        cow_List<int> nodes;
        gme_MeshModifier(mesh).GetUnreferencedNodesAfterNodeDeletion(*hit, nodes);
        // An instance adds a hit to result only when it has such nodes. result is not cleared
        // first, while the returned total counts just the nodes added by this call.
        if (!nodes.IsEmpty()) {
            auto* out = new gdy_BitVecCompHit(hit->HitRecType(), hit->CompHitType(), hit->SurfType(), hit->InstanceId());
            for (int n : nodes) out->AddHit(n, 0, 0, 0, 0);
            result.AddHit(out);
            total += out->NumHits();
        }
        m_FeatureList->SetMesh(hit->InstanceId(), mesh);
    }
    return total;
}
