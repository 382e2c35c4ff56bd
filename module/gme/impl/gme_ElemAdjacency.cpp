/*
 * Finds neighbours by asking the mesh's inverse connectivity which element faces hold a given face
 * or edge, then scanning the reported entries in order for the first that passes a test. A query
 * fills two parallel arrays, references and classes, so entry i of one belongs with entry i of the
 * other. The list-bound searches add a membership test to the scan. Second-order gasket classes
 * take another route, where the faces found at two edges are intersected. Element numbers are
 * mesh-wide, while a class stores its connectivity by row, so they are converted wherever nodes
 * are read.
 */
#include "gme/impl/gme_ElemAdjacency.h"

#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_Utils.h"

namespace {

// Work arrays of one face or edge query, sized from the connectivity's capacity.
struct Answer {
    // A capacity of 20 gives 42 slots. The classes array takes its length from refs, so refs has
    // to stay declared before classes: members are initialised in declaration order.
    explicit Answer(const bme_FEMConnect& c) : refs(2u * c.GetCapacity() + 2u), classes(refs.size(), nullptr) {}
    unsigned count = 0;
    std::vector<ElementFaceEdge> refs;
    std::vector<const bme_ElementClass*> classes;
};

const bme_ElementClass* ClassOf(const bme_Mesh& mesh, unsigned element) {
    return mesh.GetElementData().GetElemClass(element);
}

// In a class whose first element is 100, element 103 is row 3. The element must belong to the
// class, because the unsigned difference wraps for a smaller number.
unsigned RowOf(const bme_ElementClass* cls, unsigned element) { return element - cls->GetFirstElemIndex(); }

// Element and face of `from` written into `to`, whose edge and mark stay.
void TakeElementAndFace(ElementFaceEdge& to, ElementFaceEdge from) { to.Set(from.Element(), from.Face(), to.Edge()); }

// Overwrites the count and entries of the previous query, so one Answer can serve a whole loop,
// but its results must be used before the next call.
void FacesViaEdge(const bme_FEMConnect& c, ElementFaceEdge edge, const bme_ElementClass* cls, Answer& a) {
    c.GetElemFacesViaEdge(edge, cls, a.count, a.refs.data(), a.classes.data(), false);
}

// The range test relies on the solid primitives being contiguous in the enumeration, from shp_HEX8
// to shp_TET10 inclusive. A null class or one without a shape counts as not solid.
bool SolidPrimitive(const bme_ElementClass* cls) {
    const shp_Topology* s = cls ? cls->GetShape() : nullptr;
    return s && s->Primitive() >= shp_HEX8 && s->Primitive() <= shp_TET10;
}

// Zero for a null class or one without a shape, so loops over the faces simply do not run.
int NumFaces(const bme_ElementClass* cls) { return cls && cls->GetShape() ? cls->GetShape()->GetNumFaces() : 0; }

}  // namespace

bool gme_IsSecondOrderGasketClass(const bme_ElementClass* cls) {
    if (!cls) return false;
    return cls->GetElemType().StartsWith("GK") && gme_ClassIsSecondOrder(cls);
}

bool gme_FindNgbrElemEdgeAroundEdge(const bme_Mesh* mesh, ElementFaceEdge edge, ElementFaceEdge& out) {
    if (!mesh) return false;
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    const bme_ElementClass* cls = ClassOf(*mesh, edge.Element());
    Answer a(c);
    FacesViaEdge(c, edge, cls, a);
    for (unsigned i = 0; i < a.count; ++i) {
        // Entries of the edge's own element are passed over. The first foreign entry settles the
        // answer: its element is searched for an edge with the same end nodes, and that search's
        // result is returned without trying later entries.
        if (a.refs[i].Element() == edge.Element()) continue;
        unsigned n1 = 0, n2 = 0;
        gme_GetElemEdgeEndNodes(cls, RowOf(cls, edge.Element()), edge, n1, n2);
        const bme_ElementClass* oc = a.classes[i];
        return gme_FindElemEdgeFromEndNodes(mesh, oc, RowOf(oc, a.refs[i].Element()), a.refs[i], n1, n2, out);
    }
    return false;
}

bool gme_FindNgbrElemFaceViaEdge(const bme_Mesh* mesh, const bme_ElementClass* cls, ElementFaceEdge edge,
                                 ElementFaceEdge& out, const bme_ElementClass*& outClass) {
    if (!mesh) return false;
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    Answer a(c);
    FacesViaEdge(c, edge, cls, a);
    for (unsigned i = 0; i < a.count; ++i)
        if (a.refs[i].Element() != edge.Element()) {
            // Both outputs are written only here, so a caller's values survive a failed search.
            TakeElementAndFace(out, a.refs[i]);
            outClass = a.classes[i];
            return true;
        }
    return false;
}

bool gme_FindNgbrFaceInListViaEdge(const bme_ElementClass* cls, const bme_FEMFaceList& faces, ElementFaceEdge edge,
                                   ElementFaceEdge& out, const bme_ElementClass*& outClass) {
    const bme_FEMConnect& c = *faces.GetMesh()->GetInverseConnectivity();
    Answer a(c);
    FacesViaEdge(c, edge, cls, a);
    for (unsigned i = 0; i < a.count; ++i) {
        const ElementFaceEdge r = a.refs[i];
        // Only the very same face is refused. Another face of the same element that shares the
        // edge may be the answer, which lets a walk over a listed surface turn a corner of one
        // solid.
        if (r.Element() == edge.Element() && r.Face() == edge.Face()) continue;
        if (!faces.Test(r.FaceCode())) continue;
        out = r;
        outClass = a.classes[i];
        return true;
    }
    return false;
}

bool gme_FindNgbrElemInListViaFace(const bme_ElementClass* cls, const bme_FEMElemList& elements, ElementFaceEdge face,
                                   ElementFaceEdge& out, const bme_ElementClass*& outClass) {
    const bme_FEMConnect& c = *elements.GetMesh()->GetInverseConnectivity();
    Answer a(c);
    // Coinciding faces are looked up directly here, without the gasket rule that
    // gme_GetElemFacesViaFace applies.
    c.GetElementsViaFace(face, cls, a.count, a.refs.data(), a.classes.data());
    for (unsigned i = 0; i < a.count; ++i)
        if (a.refs[i].Element() != face.Element() && elements.Test(a.refs[i].Element())) {
            out = a.refs[i];
            outClass = a.classes[i];
            return true;
        }
    return false;
}

bool gme_FindNgbrElemFaceViaFace(const bme_Mesh* mesh, ElementFaceEdge face, ElementFaceEdge& out,
                                 const bme_ElementClass*& outClass) {
    if (!mesh) return false;
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    Answer a(c);
    c.GetElementsViaFace(face, ClassOf(*mesh, face.Element()), a.count, a.refs.data(), a.classes.data());
    for (unsigned i = 0; i < a.count; ++i)
        if (a.refs[i].Element() != face.Element()) {
            TakeElementAndFace(out, a.refs[i]);
            outClass = a.classes[i];
            return true;
        }
    return false;
}

bool gme_ReplaceWithNgbrFace(const bme_Mesh* mesh, ElementFaceEdge& face) {
    // The search writes only element and face, so starting from a copy of the input carries its
    // edge and mark into the result. The input itself is assigned only after success.
    ElementFaceEdge found = face;
    const bme_ElementClass* cls = nullptr;
    if (!gme_FindNgbrElemFaceViaFace(mesh, face, found, cls)) return false;
    face = found;
    return true;
}

namespace {
// Tries the edges of the face in ascending order and, for each, the faces holding it in query
// order; the first one the predicate accepts wins. A match on edge 0 therefore beats any match on
// edge 1. The predicate has to refuse the starting face itself, since nothing here does.
template <class Accept>
bool AcrossFaceEdges(const bme_Mesh& mesh, ElementFaceEdge face, ElementFaceEdge& outEdge, ElementFaceEdge& outFace,
                     Accept accept) {
    const bme_ElementClass* cls = ClassOf(mesh, face.Element());
    const shp_Topology* s = cls->GetShape();
    // The face number is checked before it is used to ask the shape for its edges. An unknown face
    // gives false with both outputs untouched.
    if (!s || static_cast<int>(face.Face()) >= s->GetNumFaces()) return false;
    const bme_FEMConnect& c = *mesh.GetInverseConnectivity();
    Answer a(c);
    const int edges = s->NumFaceEdges(static_cast<int>(face.Face()));
    for (int e = 0; e < edges; ++e) {
        ElementFaceEdge probe(face.Element(), face.Face(), static_cast<unsigned>(e));
        FacesViaEdge(c, probe, cls, a);
        for (unsigned i = 0; i < a.count; ++i)
            if (accept(a.refs[i])) {
                // The outer edge number is recorded from the starting face's side; the neighbour's
                // own number for that edge is not passed on.
                outEdge.Set(face.Element(), face.Face(), static_cast<unsigned>(e));
                TakeElementAndFace(outFace, a.refs[i]);
                return true;
            }
    }
    return false;
}
}  // namespace

bool gme_FindNgbrElemInListAcrossFaceEdges(const bme_FEMElemList& elements, ElementFaceEdge face,
                                           ElementFaceEdge& outEdge, ElementFaceEdge& outFace) {
    // Comparing elements rather than faces refuses the starting face together with every other
    // face of its element.
    return AcrossFaceEdges(*elements.GetMesh(), face, outEdge, outFace, [&](ElementFaceEdge r) {
        return r.Element() != face.Element() && elements.Test(r.Element());
    });
}

bool gme_FindNgbrFaceInListAcrossFaceEdges(const bme_FEMFaceList& faces, ElementFaceEdge face,
                                           ElementFaceEdge& outEdge, ElementFaceEdge& outFace) {
    return AcrossFaceEdges(*faces.GetMesh(), face, outEdge, outFace, [&](ElementFaceEdge r) {
        return (r.Element() != face.Element() || r.Face() != face.Face()) && faces.Test(r.FaceCode());
    });
}

bool gme_FindCoincidentNgbrFace(ElementFaceEdge edge, const bme_Mesh* mesh, const bme_ElementClass* cls,
                                const bme_FEMElemList& elements, ElementFaceEdge* refs,
                                const bme_ElementClass** classes, ElementFaceEdge& out) {
    if (!mesh || !cls || !cls->GetShape()) return false;
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    unsigned count = 0;
    // The caller's arrays are filled instead of a local Answer, which avoids an allocation for
    // each call when many edges are tested in a row.
    c.GetElemFacesViaEdge(edge, cls, count, refs, classes, false);
    int own[shp_Topology::kMaxNodes];
    const int ownCount = cls->GetShape()->FaceConnectivity(cls->GetElemConnectivity(RowOf(cls, edge.Element())),
                                                           static_cast<int>(edge.Face()), own);
    // The match below reads the first three nodes of the face, so a face with fewer cannot be
    // tested.
    if (ownCount < 3) return false;
    for (unsigned i = 0; i < count; ++i) {
        const ElementFaceEdge r = refs[i];
        if (r.Element() == edge.Element() || !elements.Test(r.Element())) continue;
        const bme_ElementClass* oc = classes[i];
        if (!oc || !oc->GetShape()) continue;
        int other[shp_Topology::kMaxNodes];
        oc->GetShape()->FaceConnectivity(oc->GetElemConnectivity(RowOf(oc, r.Element())), static_cast<int>(r.Face()), other);
        // The number of edges of a face equals its number of corners, so the comparison stops
        // before any mid-side nodes that follow them.
        const int k = oc->GetShape()->NumFaceEdges(static_cast<int>(r.Face()));
        int found = 0;
        // Order does not matter, so faces seen from opposite sides still match. With own nodes 4,
        // 7, 9 and other corners 9, 7, 4, 12, all three are found and found reaches 3; if 7 were
        // absent, the loop would stop with found at 1.
        for (; found < 3; ++found) {
            bool hit = false;
            for (int j = 0; j < k && !hit; ++j) hit = other[j] == own[found];
            if (!hit) break;
        }
        if (found == 3) {
            // Copying the entry would replace the caller's mark, so it is saved first and put back
            // afterwards.
            const bool mark = out.Mark();
            out = r;
            out.SetMark(mark);
            return true;
        }
    }
    return false;
}

void gme_GetElemFacesViaFace(const bme_Mesh* mesh, ElementFaceEdge face, const bme_ElementClass* cls,
                             unsigned& count, ElementFaceEdge* refs, const bme_ElementClass** classes) {
    // Zeroed before any return, so a null mesh yields an empty answer; the gasket branch also
    // counts up from this value.
    count = 0;
    if (!mesh) return;
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    if (!cls) cls = ClassOf(*mesh, face.Element());
    if (!gme_IsSecondOrderGasketClass(cls)) {
        c.GetElementsViaFace(face, cls, count, refs, classes);
        return;
    }
    // The faces that hold both edge 0 and edge 1 of the face.
    Answer a(c);
    std::vector<ElementFaceEdge> lists[2];
    std::vector<const bme_ElementClass*> listClasses[2];
    for (unsigned e = 0; e < 2; ++e) {
        FacesViaEdge(c, ElementFaceEdge(face.Element(), face.Face(), e), cls, a);
        lists[e].resize(a.count);
        listClasses[e].resize(a.count);
        unsigned n = 0;
        // Entries are taken from last to first, and i-- > 0 ends the unsigned loop correctly even
        // when the count is zero. The class is stored at n - 1 because a successful append has
        // already advanced n, which keeps both lists aligned.
        for (unsigned i = a.count; i-- > 0;)
            if (gme_AppendUniqueElemFace(lists[e].data(), a.refs[i].Element(), a.refs[i].Face(), n))
                listClasses[e][n - 1] = a.classes[i];
        lists[e].resize(n);
        listClasses[e].resize(n);
    }
    // On equal lengths the list of edge 0 is used. The longer list sets the order of the result
    // and supplies its classes, so the index i must be applied to listClasses[longer].
    const int longer = lists[1].size() > lists[0].size() ? 1 : 0;
    const std::vector<ElementFaceEdge>& L = lists[longer];
    const std::vector<ElementFaceEdge>& S = lists[1 - longer];
    for (std::size_t i = 0; i < L.size(); ++i)
        for (const ElementFaceEdge& s : S)
            if (s.Element() == L[i].Element() && s.Face() == L[i].Face()) {
                // The entries come from gme_AppendUniqueElemFace and so carry edge 0, not the edge
                // through which the face was found. The lists hold no repeats, so a face is
                // reported once.
                refs[count] = L[i];
                if (classes) classes[count] = listClasses[longer][i];
                ++count;
                break;
            }
}

void gme_AddNgbrFacesViaFaces(const bme_Mesh* mesh, bme_FEMFaceList& faces) {
    if (!mesh) return;
    Answer a(*mesh->GetInverseConnectivity());
    // New faces are gathered first and added after the walk. Setting them at once could make the
    // walk reach them too, and the list would spread beyond the direct neighbours.
    std::vector<std::uint32_t> add;
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) {
        const ElementFaceEdge face = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(f));
        gme_GetElemFacesViaFace(mesh, face, ClassOf(*mesh, face.Element()), a.count, a.refs.data(), a.classes.data());
        for (unsigned i = 0; i < a.count; ++i) add.push_back(a.refs[i].FaceCode());
    }
    for (std::uint32_t code : add) faces.Set(code);
}

bool gme_PickSolidNgbr(ElementFaceEdge ref, unsigned count, const ElementFaceEdge* refs,
                       const bme_ElementClass* const* classes, unsigned& index) {
    for (unsigned i = 0; i < count; ++i)
        if (refs[i].Element() != ref.Element() && SolidPrimitive(classes[i])) {
            index = i;
            return true;
        }
    // Index 0 is a usable fallback for a caller that ignores the return value, as
    // gme_GetFacingFaceOrEdgeIndex does, provided that the array has at least one entry.
    index = 0;
    return false;
}

// The array must have room for one more entry, as no bound is checked. The scan is linear in the
// number of entries already held.
bool gme_AppendUniqueElemFace(ElementFaceEdge* array, unsigned element, unsigned face, unsigned& count) {
    for (unsigned i = 0; i < count; ++i)
        if (array[i].Element() == element && array[i].Face() == face) return false;
    array[count++] = ElementFaceEdge(element, face, 0);
    return true;
}

bool gme_AppendUniqueElemEdge(ElementFaceEdge* array, unsigned element, unsigned face, unsigned edge,
                              unsigned& count) {
    for (unsigned i = 0; i < count; ++i)
        if (array[i].Element() == element && array[i].Face() == face && array[i].Edge() == edge) return false;
    array[count++] = ElementFaceEdge(element, face, edge);
    return true;
}

void gme_GetElemNgbrsAcrossFaces(unsigned element, unsigned faceA, unsigned faceB, const bme_Mesh* mesh,
                                 bme_FEMFaceList& faces, bme_FEMElemList& elements) {
    // Clearing comes before the checks, so a null mesh or an element out of range leaves empty
    // lists rather than earlier contents.
    faces.ClearAll();
    elements.ClearAll();
    if (!mesh || element >= mesh->GetNumElems()) return;
    const bme_ElementClass* cls = ClassOf(*mesh, element);
    // A face code is element * 8 + face. For element 5 with six faces and faces 0 and 1 left out,
    // codes 42 to 45 are set.
    for (int f = 0; f < NumFaces(cls); ++f)
        if (static_cast<unsigned>(f) != faceA && static_cast<unsigned>(f) != faceB) faces.Set(element * 8u + static_cast<unsigned>(f));
    if (gme_IsSecondOrderGasketClass(cls)) gme_AddNgbrFacesViaFaces(mesh, faces);
    else faces.SetNonUnique();
    // Runs after the face list has been extended, because the neighbours are read back from the
    // codes: 43 / 8 is 5, the element itself, and is skipped, while 50 / 8 gives neighbour 6.
    for (int f = faces.First(); f >= 0; f = faces.Next(f))
        if (static_cast<unsigned>(f) / 8u != element) elements.Set(static_cast<unsigned>(f) / 8u);
}

void gme_GetElemSideNgbrs(unsigned element, const bme_Mesh* mesh, bme_FEMFaceList& faces, bme_FEMElemList& elements) {
    gme_GetElemNgbrsAcrossFaces(element, 1, 0, mesh, faces, elements);
}

bool gme_FindFaceSharedWithElem(const bme_Mesh* mesh, unsigned a, unsigned b, ElementFaceEdge& out) {
    if (!mesh || a >= mesh->GetNumElems() || b >= mesh->GetNumElems()) return false;
    const bme_ElementClass* cls = ClassOf(*mesh, a);
    Answer ans(*mesh->GetInverseConnectivity());
    for (int f = 0; f < NumFaces(cls); ++f) {
        const ElementFaceEdge face(a, static_cast<unsigned>(f));
        gme_GetElemFacesViaFace(mesh, face, cls, ans.count, ans.refs.data(), ans.classes.data());
        for (unsigned i = 0; i < ans.count; ++i)
            if (ans.refs[i].Element() == b) {
                // The result is the face as numbered on element a, not the matching face of b.
                out = face;
                return true;
            }
    }
    return false;
}

namespace {
// Calls f(element) for every element at node a that also uses node b, in the connectivity's
// order, until f returns false.
template <class F>
void ElementsAtBoth(const bme_Mesh& mesh, unsigned a, unsigned b, F&& f) {
    // A node outside the mesh has no elements to report, so the callback is not called. If both
    // nodes are the same, the elements at that node all qualify.
    if (a >= mesh.GetNumNodes() || b >= mesh.GetNumNodes()) return;
    const bme_FEMConnect& c = *mesh.GetInverseConnectivity();
    unsigned na = 0, nb = 0;
    const std::uint32_t* wa = c.NodeElems(a, na);
    const std::uint32_t* wb = c.NodeElems(b, nb);
    for (unsigned i = 0; i < na; ++i) {
        const std::uint32_t e = bme_FEMConnect::WordElement(wa[i]);
        for (unsigned j = 0; j < nb; ++j)
            if (bme_FEMConnect::WordElement(wb[j]) == e) {
                if (!f(e)) return;
                // Leaves the inner scan after a hit, so repeated words for the element at node b
                // do not trigger further calls.
                break;
            }
    }
}
}  // namespace

bool gme_GetElemIdFromNodes(unsigned a, unsigned b, const bme_Mesh* mesh, unsigned& element) {
    if (!mesh) return false;
    bool found = false;
    ElementsAtBoth(*mesh, a, b, [&](std::uint32_t e) {
        element = e;
        found = true;
        // Returning false stops the walk at the first common element. Without one, the caller's
        // element number stays as it was.
        return false;
    });
    return found;
}

void gme_GetElemIdsFromNodes(const bme_Mesh* mesh, unsigned a, unsigned b, omi_BlkBitVect& elements) {
    if (!mesh) return;
    ElementsAtBoth(*mesh, a, b, [&](std::uint32_t e) {
        elements.Set(static_cast<int>(e));
        return true;
    });
}

bool gme_GetFacingFaceOrEdgeIndex(const bme_Mesh* mesh, gdy_CompositeHitCTX& context, int entry, int& out) {
    if (!mesh || entry < 0) return false;
    const auto code = static_cast<std::uint32_t>(entry);
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    Answer a(c);
    if (context.compHitCode == gdy_COMPHIT_ELEMENT_FACES) {
        if (code / 8u >= mesh->GetNumElems()) return false;
        const ElementFaceEdge face = ElementFaceEdge::FromFaceCode(code);
        c.GetElementsViaFace(face, ClassOf(*mesh, face.Element()), a.count, a.refs.data(), a.classes.data());
        // Must precede the pick, whose fallback index 0 would otherwise refer to an entry the
        // query never filled.
        if (a.count == 0) return false;
        unsigned pick = 0;
        gme_PickSolidNgbr(face, a.count, a.refs.data(), a.classes.data(), pick);
        out = static_cast<int>(a.refs[pick].FaceCode());
        // A solid of another element is preferred, else the first entry is used. The side is
        // changed only for face numbers 0 to 5, giving 100 to 105.
        if (a.refs[pick].Face() <= 5) context.side = 100 + static_cast<int>(a.refs[pick].Face());
        return true;
    }
    if (context.compHitCode == gdy_COMPHIT_ELEMENT_EDGES) {
        // An edge code is element * 32 + face * 4 + edge, so element 3, face 2, edge 1 is 105, and
        // 105 / 32 gives back 3.
        if (code / 32u >= mesh->GetNumElems()) return false;
        const ElementFaceEdge edge = ElementFaceEdge::FromEdgeCode(code);
        FacesViaEdge(c, edge, ClassOf(*mesh, edge.Element()), a);
        if (a.count == 0) return false;
        out = static_cast<int>(a.refs[0].EdgeCode());
        context.side = 100 + static_cast<int>(a.refs[0].Edge());
        return true;
    }
    return false;
}
