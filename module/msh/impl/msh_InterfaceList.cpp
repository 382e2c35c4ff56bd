/*
 * Keeps interfaces between pairs of discrete faces as heap objects that the list owns and deletes.
 * A list is read from a record, copied onto another face array by position, or built by matching
 * geometry faces and cells. The interfaces refer to discrete faces held elsewhere, so RelinkFaces
 * or Rewire must follow when those change. Entries may be null, and the loops that look inside an
 * entry test for that first.
 */
#include "msh/impl/msh_InterfaceList.h"

#include <algorithm>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Interface.h"

namespace {
const cls_FieldHandle kInterfaces(0, "interfaces");

// Position of the discrete face among the first n entries of the array, -1 when absent.
int PositionOf(const msh_DiscreteFaceArray& faces, const msh_DiscreteFace* face, unsigned n) {
    // n must not exceed the array's length, since the callers use the result as an index into a
    // second array too.
    for (unsigned j = 0; j < n; ++j)
        if (faces.GetDiscreteFace(j) == face) return static_cast<int>(j);
    return -1;
}
}  // namespace

msh_InterfaceList::msh_InterfaceList(unsigned capacity) { m_Items.reserve(capacity); }

msh_InterfaceList::msh_InterfaceList(const msh_InterfaceList& other) : mem_AllocationOperators() {
    // The new interfaces refer to the same discrete faces as the source's; both uids stay
    // default-constructed.
    for (const msh_Interface* item : other.m_Items) {
        if (!item || !item->First() || !item->Second() || !item->First()->GFace()) continue;
        m_Items.push_back(new msh_Interface(item->First(), item->Second()));
    }
}

msh_InterfaceList::msh_InterfaceList(const msh_InterfaceList& list, const msh_DiscreteFaceArray& oldFaces,
                                     const msh_DiscreteFaceArray& newFaces) {
    // Taking the smaller count keeps a found position valid in both arrays. With 6 old and 4 new
    // faces, an interface using old position 5 is left out, while one between positions 1 and 3
    // becomes one between the new faces 1 and 3.
    const unsigned n = std::min(oldFaces.NumDEntities(), newFaces.NumDEntities());
    for (const msh_Interface* item : list.m_Items) {
        if (!item) continue;
        const msh_DiscreteFace* first = item->First();
        const msh_DiscreteFace* second = item->Second();
        if (!first || !second || !first->GFace() || !second->GFace()) continue;
        const int j = PositionOf(oldFaces, first, n);
        if (j < 0) continue;
        const int k = PositionOf(oldFaces, second, n);
        if (k < 0) continue;
        m_Items.push_back(new msh_Interface(newFaces.GetDiscreteFace(static_cast<unsigned>(j)),
                                            newFaces.GetDiscreteFace(static_cast<unsigned>(k))));
    }
}

msh_InterfaceList::msh_InterfaceList(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    cls_ListReader reader(cls_ReadVisitor(visitor, kInterfaces));
    // Kept so that DBWrite can write the inner list under the uid it was read with.
    m_ListUid = reader.GetUid();
    try {
        while (reader.More()) m_Items.push_back(reader.NextObject<msh_Interface>());
    } catch (...) {
        // The destructor does not run when a constructor throws, so the interfaces read so far are
        // deleted here.
        Clear();
        throw;
    }
}

msh_InterfaceList::~msh_InterfaceList() { Clear(); }

void msh_InterfaceList::Clear() {
    // Pointers handed out by GetInterface dangle after this.
    for (msh_Interface* item : m_Items) delete item;
    m_Items.clear();
}

void msh_InterfaceList::UpdateIdsFromPtrs() {
    for (msh_Interface* item : m_Items)
        if (item) item->UpdateIdsFromPtrs();
}

msh_Interface* msh_InterfaceList::GetInterface(unsigned position) const {
    return position < m_Items.size() ? m_Items[position] : nullptr;
}

msh_Interface* msh_InterfaceList::GetInterface(const gml_FaceGI* face) const {
    for (msh_Interface* item : m_Items) {
        if (!item || !item->First() || !item->Second()) continue;
        if (item->First()->GFace() == face && item->Second()->GFace() == face) return item;
    }
    return nullptr;
}

void msh_InterfaceList::AddInterface(const msh_DiscreteFace* first, const msh_DiscreteFace* second) {
    // No check is made here; an interface with a null face is passed over by the lookups and
    // copies.
    m_Items.push_back(new msh_Interface(first, second));
}

unsigned msh_InterfaceList::GetNumValidInterfaces() const {
    unsigned n = 0;
    for (const msh_Interface* item : m_Items)
        if (item && item->IsValid()) ++n;
    return n;
}

void msh_InterfaceList::AddInterfacesFrom(const msh_DiscreteFaceArray& faces, const msh_InterfaceList& other) {
    for (const msh_Interface* item : other.m_Items) {
        if (!item || !item->First() || !item->Second()) continue;
        // Pointers cannot be compared between two meshes, so geometry face and cell together
        // identify the counterpart.
        const msh_DiscreteFace* a = faces.FindDFace(item->First()->GFace(), item->First()->GCell());
        const msh_DiscreteFace* b = faces.FindDFace(item->Second()->GFace(), item->Second()->GCell());
        if (!a || !b) continue;
        // With 40 nodes on a and 55 on b the pair is stored as (b, a); equal counts keep the other
        // list's order.
        if (b->NumNodes() > a->NumNodes())
            AddInterface(b, a);
        else
            AddInterface(a, b);
    }
}

void msh_InterfaceList::RelinkFaces(const msh_DiscreteFaceArray& faces) {
    for (msh_Interface* item : m_Items)
        if (item) item->RelinkFaces(faces);
}

bool msh_InterfaceList::Rewire(const ftr_FeatureList* features, unsigned stateIndex,
                               const msh_DiscreteFaceArray* faces) {
    std::vector<msh_Interface*> kept;
    bool allFound = true;
    // A failure does not end the loop, so the remaining interfaces are still rewired. A null entry
    // counts as a failure and is dropped.
    for (msh_Interface* item : m_Items) {
        if (item && item->Rewire(features, stateIndex, faces)) {
            kept.push_back(item);
        } else {
            delete item;
            allFound = false;
        }
    }
    // The old vector, with its pointers to deleted items, goes away with kept.
    m_Items.swap(kept);
    return allFound;
}

void msh_InterfaceList::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false StartWrite means there is nothing to write for this object, and the same test guards
    // the inner list.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    cls_WriteVisitor list(visitor, kInterfaces);
    if (!list.StartWrite(cls_ListTypeId, m_ListUid)) return;
    list.CheckCollectionType(1);
    cls_ListWriter writer(list);
    for (const msh_Interface* item : m_Items) writer.WriteObject(item, msh_Interface::TypeId());
}

void msh_InterfaceList::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<msh_InterfaceList>("msh_InterfaceList", ClassVersion(), 1u))
        .AddAttribute(kInterfaces, 15, 0x00230001u, 1);
}
