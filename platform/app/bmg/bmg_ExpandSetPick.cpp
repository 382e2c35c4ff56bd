/*
 * Grows a mesh pick in three steps: the picked entities become elements, the classes of these
 * select among the listed elements, and the result is turned back into entities of the picked
 * kind. Indices are filtered against the mesh on the way in, and the output set is touched only
 * once there is something to add.
 */
#include "app/bmg/bmg_ExpandSetPick.h"

#include <set>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"

namespace {

// The listed elements of the classes that the picked elements belong to.
bme_FEMElemList ElementsOfClasses(const bme_FEMElemList& picked, const bme_FEMElemList& listed) {
    // Uses the mesh without a null test, so the caller must have checked it. Both lists must be on
    // that mesh, since element numbers of one are looked up with the data of the other.
    const bme_ElementData& data = listed.GetMesh()->GetElementData();
    std::set<unsigned> classes;
    unsigned cls = 0, index = 0;
    for (int e = picked.First(); e >= 0; e = picked.Next(e))
        if (data.GetClassAndElemIndex(static_cast<unsigned>(e), cls, index)) classes.insert(cls);
    bme_FEMElemList grown(listed.GetMesh());
    for (int e = listed.First(); e >= 0; e = listed.Next(e))
        if (data.GetClassAndElemIndex(static_cast<unsigned>(e), cls, index) && classes.count(cls))
            grown.Set(static_cast<unsigned>(e));
    return grown;
}

}  // namespace

int bmg_ExpandSetPick(const gdy_CompositeHit* hit, const bme_FEMElemList& elements, gdy_CompositeHitSet& out) {
    if (!hit || hit->HitRecType() != gdy_HITREC_MESH) return -1;
    const int code = hit->CompHitType();
    if (code == gdy_COMPHIT_ALL_ELEMENTS) {
        out.AddCompositeHit(hit->Clone());
        return hit->NumHits();
    }
    // A pick of all elements has already returned by now, as it needs no element list.
    const bme_Mesh* mesh = elements.GetMesh();
    if (!mesh) return -1;
    const unsigned numElems = mesh->GetNumElems();
    bme_FEMElemList picked(mesh);
    cow_List<int> indices;
    hit->GetIndices(indices);
    switch (code) {
        case gdy_COMPHIT_NODES: {
            bme_FEMNodeList nodes(mesh);
            for (int n : indices)
                if (n >= 0 && static_cast<unsigned>(n) < nodes.Capacity()) nodes.Set(static_cast<unsigned>(n));
            picked.SetFromNodeList(nodes);
            break;
        }
        case gdy_COMPHIT_ELEMENTS:
        case gdy_COMPHIT_ELEMENT_FACES:
        case gdy_COMPHIT_ELEMENT_EDGES: {
            // Number of codes each element takes up, so that dividing gives the element: face code
            // 43 / 8 and edge code 167 / 32 both give element 5.
            const unsigned per = code == gdy_COMPHIT_ELEMENTS ? 1u : code == gdy_COMPHIT_ELEMENT_FACES ? 8u : 32u;
            for (int i : indices)
                if (i >= 0 && static_cast<unsigned>(i) / per < numElems) picked.Set(static_cast<unsigned>(i) / per);
            break;
        }
        default:
            // Leaves before the new hit is allocated, so there is nothing to free.
            return -1;
    }

    const bme_FEMElemList grown = ElementsOfClasses(picked, elements);
    int count = 0;
    gdy_CompositeHitCTX ctx = hit->Context();
    // The rest of the context is the pick's own; only the storage kind changes, to match the
    // bit-vector hit built from it.
    ctx.compositeType = gdy_COMPOSITE_BITVEC;
    auto* expanded = new gdy_BitVecCompHit(ctx);
    auto take = [&](const bme_FEMList& list) {
        for (int i = list.First(); i >= 0; i = list.Next(i)) expanded->AddHit(i);
        count = static_cast<int>(list.Count());
    };
    if (code == gdy_COMPHIT_NODES) {
        bme_FEMNodeList nodes(mesh);
        nodes.SetFromElemList(grown);
        take(nodes);
    } else if (code == gdy_COMPHIT_ELEMENTS) {
        take(grown);
    } else {
        bme_FEMFaceList faces(mesh);
        faces.SetFromElemList(grown);
        // Must come before the edges are made, so that only edges of free faces are taken.
        // SetUnique then keeps an edge shared by two faces from counting twice.
        faces.SetFree();
        if (code == gdy_COMPHIT_ELEMENT_FACES) {
            take(faces);
        } else {
            bme_FEMEdgeList edges(mesh);
            faces.MakeEdgeList(edges);
            edges.SetUnique();
            take(edges);
        }
    }
    if (count == 0) {
        // The hit was not handed to the set, so it is deleted here.
        delete expanded;
        return 0;
    }
    out.AddCompositeHit(expanded);
    return count;
}
