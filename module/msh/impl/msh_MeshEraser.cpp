/*
 * Deletes elements by building a new mesh from what remains; the source mesh is not changed. The
 * public methods first reset the per-element and per-node tables, then clear the flags of elements
 * named directly or through geometric components, and finally Rebuild turns the remaining flags
 * into new numbers. Elements are renumbered first, then the nodes they use, and each discrete
 * entity and reinforcement is translated through these two maps. A null result with nothingToErase
 * set means no deletion took place; a null result without it means nothing was left to make a mesh
 * of.
 */
#include "msh/impl/msh_MeshEraser.h"

#include <algorithm>
#include <cstring>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Reinforcement.h"

namespace {

// Walking a partner ring stops here even if the ring is broken.
constexpr int kMaxRing = 4096;

// Geometry indices start at 1 here; 0 or less means that an entity has no usable index and can
// never be selected.
bool Selected(const omi_BlkBitVect& set, int index) { return index > 0 && set.Test(index); }

// A list kept in step: the surviving entries of an index list through a map, with the entries of
// a parallel code list (when there is one).
struct MappedList {
    unsigned* items = nullptr;
    signed char* codes = nullptr;
    unsigned count = 0;

    // Frees whatever was not taken, so a list that is dropped halfway, such as one of a face that
    // ends up empty, does not leak.
    ~MappedList() {
        mem_Free(items);
        mem_Free(codes);
    }
    // Hands the array to the caller and clears the pointer, so the destructor does not free it as
    // well. The count stays as it is and may still be read after the call.
    unsigned* TakeItems() {
        unsigned* out = items;
        items = nullptr;
        return out;
    }
    signed char* TakeCodes() {
        signed char* out = codes;
        codes = nullptr;
        return out;
    }
};

}  // namespace

msh_MeshEraser::msh_MeshEraser() = default;

// Nothing is copied: the flags and maps belong to one run on one mesh, so a copy starts out like a
// new object.
msh_MeshEraser::msh_MeshEraser(const msh_MeshEraser&) {}

msh_MeshEraser::~msh_MeshEraser() = default;

// Elements start as kept and are struck out, while nodes start as not kept and are marked in
// Rebuild when a kept element uses them. The maps hold -1 until a new number is given. This must
// run before any erasing, because the table sizes also serve as the bounds checks.
void msh_MeshEraser::Start(const msh_Mesh& mesh) {
    const unsigned numNodes = mesh.GetNumNodes();
    const unsigned numElems = mesh.GetNumElems();
    m_ElementKept.assign(numElems, 1);
    m_NodeKept.assign(numNodes, 0);
    m_NodeMap.assign(numNodes, -1);
    m_ElementMap.assign(numElems, -1);
}

// Indices beyond the mesh are ignored, and erasing an element twice has no further effect.
void msh_MeshEraser::EraseAll(const unsigned* elements, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (elements[i] < m_ElementKept.size()) m_ElementKept[elements[i]] = 0;
}

// Tells whether at least one index lay inside the mesh, even if that element had been struck out
// before. Negative indices are filtered before the cast, which would turn them into huge values.
bool msh_MeshEraser::EraseListed(const cow_List<int>& elements) {
    bool any = false;
    for (int e : elements)
        if (e >= 0 && static_cast<std::size_t>(e) < m_ElementKept.size()) {
            m_ElementKept[static_cast<std::size_t>(e)] = 0;
            any = true;
        }
    return any;
}

msh_Mesh* msh_MeshEraser::DeleteSubMesh(const msh_Mesh& mesh, const gml_GeometricComponent* const* components,
                                        unsigned count, bool& nothingToErase) {
    nothingToErase = false;
    m_SomethingErased = false;
    Start(mesh);
    SelectComponents(mesh, components, count);
    // The flag is raised by discrete entities with elements, not by reinforcements, so a selection
    // that matches nothing in the mesh ends here before any copying.
    if (!m_SomethingErased) {
        nothingToErase = true;
        return nullptr;
    }
    return Rebuild(mesh);
}

msh_Mesh* msh_MeshEraser::DeleteElements(const msh_Mesh& mesh, const cow_List<int>& elements, bool& nothingToErase) {
    nothingToErase = false;
    if (elements.IsEmpty()) {
        nothingToErase = true;
        return nullptr;
    }
    // In element mode Rebuild keeps a discrete coedge or face only if all its elements remain,
    // because single elements may be missing from anywhere within it.
    m_ElementMode = true;
    Start(mesh);
    if (!EraseListed(elements)) {  // every index lay outside the mesh
        nothingToErase = true;
        return nullptr;
    }
    return Rebuild(mesh);
}

msh_Mesh* msh_MeshEraser::DeleteElements(const msh_Mesh& mesh, const gml_GeometricComponent* const* components,
                                         unsigned count, const cow_List<int>& elements, bool& nothingToErase) {
    nothingToErase = false;
    m_ElementMode = true;
    m_SomethingErased = false;
    Start(mesh);
    SelectComponents(mesh, components, count);
    // Components and listed elements add up in the same table. The call counts as empty only if
    // neither contributed: a list with indices entirely outside the mesh is no obstacle when a
    // component matched.
    const bool listed = !elements.IsEmpty() && EraseListed(elements);
    if (!listed && !m_SomethingErased) {
        nothingToErase = true;
        return nullptr;
    }
    return Rebuild(mesh);
}

// Sorts the components into three index sets, then runs over the discrete entities of the mesh
// once per kind instead of searching for every component. The sets are cleared first, so nothing
// remains selected from an earlier call.
void msh_MeshEraser::SelectComponents(const msh_Mesh& mesh, const gml_GeometricComponent* const* components,
                                      unsigned count) {
    m_Coedges.Clear();
    m_Faces.Clear();
    m_Cells.Clear();
    for (unsigned i = 0; components && i < count; ++i) {
        const gml_GeometricComponent* gc = components[i];
        if (!gc || gc->GetGCIndex() <= 0) continue;
        switch (gc->CompType()) {
            case FACE_TYPE: m_Faces.Set(gc->GetGCIndex()); break;
            case CELL_TYPE: m_Cells.Set(gc->GetGCIndex()); break;
            case COEDGE_TYPE: m_Coedges.Set(gc->GetGCIndex()); break;
            default: break;  // vertices carry no mesh of their own
        }
    }
    // An entity without elements does not count as a hit, so selecting a cell with an empty
    // discrete cell alone still reports that there is nothing to erase.
    const auto erase = [this](const msh_DiscreteEntity& e) {
        EraseAll(e.ElementsIndices(), e.NumElements());
        if (e.NumElements()) m_SomethingErased = true;
    };

    if (!m_Cells.IsEmpty())
        if (const msh_DiscreteCellArray* cells = mesh.Dcl())
            for (unsigned i = 0; i < cells->NumDEntities(); ++i) {
                const msh_DiscreteCell* c = cells->GetDiscreteCell(i);
                if (c && Selected(m_Cells, c->GCId())) erase(*c);
            }

    // Faces are also visited when just cells are selected, because a preview face records its cell
    // and has to go along with it.
    if (!m_Faces.IsEmpty() || !m_Cells.IsEmpty())
        if (const msh_DiscreteFaceArray* faces = mesh.Dfl())
            for (unsigned i = 0; i < faces->NumDEntities(); ++i) {
                const msh_DiscreteFace* f = faces->GetDiscreteFace(i);
                if (!f) continue;
                const bool faceSelected = Selected(m_Faces, f->GCId());
                // A preview face goes with its face or its cell. Any other face goes if it is
                // selected itself and is not a boundary face; the elements a boundary face lists
                // are not erased through it but by selecting the cell that holds them.
                const bool go = f->IsPreview()
                                    ? faceSelected || Selected(m_Cells, static_cast<int>(f->GCellId()))
                                    : !f->IsBoundary() && faceSelected;
                if (go) erase(*f);
            }

    if (!m_Coedges.IsEmpty())
        if (const msh_DiscreteCoedgeArray* coedges = mesh.Dcel())
            for (unsigned i = 0; i < coedges->NumDEntities(); ++i) {
                const msh_DiscreteCoedge* c = coedges->GetDiscreteCoedge(i);
                // Boundary coedges are skipped like boundary faces: their entries refer to edges
                // of elements that other entities hold.
                if (c && !c->IsBoundary() && Selected(m_Coedges, c->GCId())) erase(*c);
            }

    // Reinforcements go with what holds them; they do not count as something erased.
    const gme_ReinforcementData* data = mesh.GetReinforcements();
    if (!data) return;
    // If a face has a cell on either side, the cells alone decide. A reinforcement on a selected
    // face of an unselected cell therefore stays, while one on a face without cells goes with the
    // face.
    const auto facePasses = [this](const gml_FaceGI* face) {
        const gml_CellGI* front = face->PtrFrontCell();
        const gml_CellGI* back = face->PtrBackCell();
        if (front || back)
            return (front && Selected(m_Cells, front->GetGCIndex())) || (back && Selected(m_Cells, back->GetGCIndex()));
        return Selected(m_Faces, face->GetGCIndex());
    };
    // A coedge that belongs to a face follows the rule of that face; its own selection matters
    // only for a coedge without a face.
    const auto coedgePasses = [&](const gml_CoedgeGI* coedge) {
        const gml_FaceGI* face = coedge->GetFacePtr();
        return face ? facePasses(face) : Selected(m_Coedges, coedge->GetGCIndex());
    };
    for (unsigned i = 0; i < data->GetNumReinforcements(); ++i) {
        const auto* r = dynamic_cast<const msh_Reinforcement*>(data->GetReinforcement(i));
        if (!r || !r->Component()) continue;
        bool go = false;
        if (r->GcType() == FACE_TYPE) {
            if (const auto* face = dynamic_cast<const gml_FaceGI*>(r->Component())) go = facePasses(face);
        } else if (r->GcType() == COEDGE_TYPE) {
            if (const auto* coedge = dynamic_cast<const gml_CoedgeGI*>(r->Component())) {
                go = coedgePasses(coedge);
                int steps = 0;
                // An edge shared by several faces is represented by a ring of coedges, and one of
                // them passing is enough. The walk ends at the first hit, on return to the start
                // or at the step limit.
                for (const gml_CoedgeGI* other = coedge->NextOnEdge(); !go && other && other != coedge && steps < kMaxRing;
                     other = other->NextOnEdge(), ++steps)
                    go = coedgePasses(other);
            }
        }
        // EraseAll is called directly, not through the lambda above, so m_SomethingErased stays as
        // it was. A selection that reaches reinforcements alone is thus still reported as nothing
        // to erase.
        if (go) EraseAll(r->GetElementIndices(), r->GetNumElements());
    }
}

// Expects the element flags to be final. The steps depend on each other: node marks need the new
// elements, the entity lists need both maps, and the interfaces need the new discrete faces.
msh_Mesh* msh_MeshEraser::Rebuild(const msh_Mesh& mesh) {
    const bme_ElementData& ed = mesh.GetElementData();
    const std::size_t numNodes = m_NodeKept.size();
    const std::size_t numElems = m_ElementKept.size();
    // Captures by reference, so it sees the marks set in step 2; before that step it answers no
    // for every node.
    const auto nodeKept = [&](unsigned n) { return n < numNodes && m_NodeKept[n]; };
    const auto elemKept = [&](unsigned e) { return e < numElems && m_ElementKept[e]; };

    // 1. The kept elements, class by class, numbered consecutively.
    std::vector<bme_ElementClass*> classes;
    int next = 0;
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass& cls = *ed.GetClass(c);
        const unsigned per = cls.NumNodesPerElem();
        std::vector<int> conn;
        int kept = 0;
        for (unsigned k = 0; k < cls.GetNumElems(); ++k) {
            // Indices within a class are local, so the index of its first element is added to
            // reach the flags and the map. If the elements 0 to 3 form a class and 1 is erased,
            // then 0, 2, 3 become 0, 1, 2 and the next class goes on with 3.
            const unsigned e = cls.GetFirstElemIndex() + k;
            if (!elemKept(e)) continue;
            const int* row = cls.GetElemConnectivity(k);
            // The connectivity still holds source node indices here; they are needed to find the
            // used nodes and are replaced after the node map is complete.
            conn.insert(conn.end(), row, row + per);
            m_ElementMap[e] = next++;
            ++kept;
        }
        // A class that lost all its elements is left out, so class positions can differ from those
        // of the source.
        if (!kept) continue;
        bme_ElementClass* out = bme_ElementClass::ConstructObject(kept, cls.GetElemType(), conn.data(), per);
        out->SetElemControlParams(cls.GetElemControlParams());
        classes.push_back(out);
    }
    // Everything was erased. The caller gets null while nothingToErase stays false, which tells
    // this case from an empty selection.
    if (classes.empty()) return nullptr;
    auto* elements = new bme_ElementData(static_cast<unsigned>(classes.size()), classes.data());

    // 2. The nodes the kept elements use, in ascending source order.
    for (unsigned c = 0; c < elements->GetNumClasses(); ++c) {
        const bme_ElementClass& cls = *elements->GetClass(c);
        const int* conn = cls.GetConnectivityArray();
        const std::size_t n = static_cast<std::size_t>(cls.GetNumElems()) * cls.NumNodesPerElem();
        for (std::size_t k = 0; k < n; ++k)
            if (conn[k] >= 0 && static_cast<std::size_t>(conn[k]) < numNodes) m_NodeKept[static_cast<std::size_t>(conn[k])] = 1;
    }
    const auto keptCount = static_cast<unsigned>(std::count(m_NodeKept.begin(), m_NodeKept.end(), 1));
    // No mesh has taken over the elements yet, so they are deleted here before giving up.
    if (!keptCount) {
        delete elements;
        return nullptr;
    }
    auto* nodes = new msh_NodeData(keptCount, 2.0);
    const msh_NodeData* typed = mesh.MshNodeData();
    const bme_NodeData& plain = mesh.GetNodeData();
    for (unsigned n = 0; n < numNodes; ++n) {
        if (!m_NodeKept[n]) continue;
        if (typed) {
            // A typed source hands the node over with its own data structure; a plain one supplies
            // three coordinates. In both cases the new indices follow the ascending source order,
            // so kept nodes 2, 5 and 6 become 0, 1 and 2.
            m_NodeMap[n] = static_cast<int>(nodes->Append(*typed, n));
        } else {
            const float* p = plain.Coord(n);
            m_NodeMap[n] = static_cast<int>(nodes->AppendNode(p[0], p[1], p[2]));
        }
    }
    // The connectivity is overwritten in place, so this must run exactly once: a second pass would
    // take new numbers for source indices. Entries that are negative or beyond the mesh are left
    // as they are.
    for (unsigned c = 0; c < elements->GetNumClasses(); ++c) {
        bme_ElementClass& cls = *elements->GetClassToModify(c);
        int* conn = cls.GetConnectivityArrayToModify();
        const std::size_t n = static_cast<std::size_t>(cls.GetNumElems()) * cls.NumNodesPerElem();
        for (std::size_t k = 0; k < n; ++k)
            if (conn[k] >= 0 && static_cast<std::size_t>(conn[k]) < numNodes) conn[k] = m_NodeMap[static_cast<std::size_t>(conn[k])];
    }

    auto* out = new msh_Mesh(mesh.Tag(), nodes, elements, mesh.Transform());

    // The surviving entries of a node or element list (with the codes in step), renumbered.
    const auto mapList = [&](const unsigned* list, unsigned count, const signed char* codes, bool elementsList) {
        // With the list 3, 7, 9, the codes 1, 2, 4 and element 7 erased, where 3 maps to 2 and 9
        // to 6, the result is 2, 6 with the codes 1, 4. The arrays have the size of the source
        // list, so the entries from count onwards are unused.
        MappedList m;
        if (!count) return m;
        m.items = static_cast<unsigned*>(mem_Malloc(count * sizeof(unsigned)));
        if (codes) m.codes = static_cast<signed char*>(mem_Malloc(count));
        for (unsigned i = 0; i < count; ++i) {
            const unsigned v = list[i];
            if (elementsList ? !elemKept(v) : !nodeKept(v)) continue;
            m.items[m.count] = static_cast<unsigned>(elementsList ? m_ElementMap[v] : m_NodeMap[v]);
            if (codes) m.codes[m.count] = codes[i];
            ++m.count;
        }
        // An empty result has null arrays, the same as for an empty source list, so a count of 0
        // never comes with an allocated array.
        if (!m.count) {
            mem_Free(m.items);
            mem_Free(m.codes);
            m.items = nullptr;
            m.codes = nullptr;
        }
        return m;
    };
    // An entity goes over when its first element remains, or, when strict, all of them do.
    const auto carried = [&](const msh_DiscreteEntity& e, bool strict) {
        // For elements 4, 5, 6 with 5 erased, the strict test fails and the other passes, leaving
        // 4 and 6 to be mapped. With 4 erased both fail, even though 5 and 6 remain. An entity
        // without elements never goes over.
        if (!e.NumElements()) return false;
        if (!strict) return elemKept(e.ElementsIndices()[0]);
        for (unsigned i = 0; i < e.NumElements(); ++i)
            if (!elemKept(e.ElementsIndices()[i])) return false;
        return true;
    };

    // 3. Discrete vertices whose node remains.
    if (const msh_DiscreteVertexArray* src = mesh.Dvl()) {
        auto* list = new msh_DiscreteVertexArray(src->NumDEntities());
        for (unsigned i = 0; i < src->NumDEntities(); ++i) {
            const msh_DiscreteVertex* v = src->GetDiscreteVertex(i);
            // The test also protects the lookup below from an index beyond the mesh.
            if (!v || !nodeKept(v->NodeIndex())) continue;
            const auto node = static_cast<unsigned>(m_NodeMap[v->NodeIndex()]);
            auto* copy = v->IsPointSet() ? new msh_DiscreteVertex(node, v->GVertex(), v->RefPoint())
                                         : new msh_DiscreteVertex(node, v->GVertex());
            if (v->ManuallyCreated()) copy->SetManuallyCreated(true);
            list->Append(copy);
        }
        out->SetDvl(list);
    }

    // 4. Discrete coedges.
    if (msh_DiscreteCoedgeArray* src = mesh.Dcel()) {
        auto* list = new msh_DiscreteCoedgeArray(src->NumDEntities());
        for (unsigned i = 0; i < src->NumDEntities(); ++i) {
            msh_DiscreteCoedge* c = src->GetDiscreteCoedge(i);
            // A manually created coedge is held to the strict test in either mode, so it goes over
            // whole or not at all.
            if (!c || !carried(*c, m_ElementMode || c->ManuallyCreated())) continue;
            const bool boundary = c->IsBoundary();
            MappedList n = mapList(c->NodesIndices(), c->NumNodes(), nullptr, false);
            MappedList e = mapList(c->ElementsIndices(), c->NumElements(), boundary ? c->EdgeCodes() : nullptr, true);
            auto* copy = c->IsPointSet() ? new msh_DiscreteCoedge(c->GCoedge(), c->RefPoint(), boundary)
                                         : new msh_DiscreteCoedge(c->GCoedge(), boundary);
            // The counts and the taken pointers can be evaluated in any order, since taking an
            // array leaves the count alone.
            copy->SetIndices(n.count, e.count, n.TakeItems(), e.TakeItems());
            if (boundary && c->EdgeCodes()) copy->SetEdgeCodes(e.TakeCodes());
            if (!c->ElemGeomSense()) copy->SetElemGeomSense(false);
            if (c->ManuallyCreated()) {
                copy->SetManuallyCreated(true);
                // Such a coedge is complete after the strict test, so the answer of the source is
                // handed over as settled: it is not ordered, and this need not be worked out
                // again.
                if (!c->IsOrdered(&mesh)) copy->SetOrderState(true, false);
            } else if (e.count != c->NumElements()) {
                // Elements after the first went: the chain has gaps, its order is decided afresh.
                copy->SetOrderState(false, false);
            }
            list->Append(copy);
        }
        out->SetDcel(list);
    }

    // 5. Discrete faces.
    if (const msh_DiscreteFaceArray* src = mesh.Dfl()) {
        auto* list = new msh_DiscreteFaceArray(src->NumDEntities());
        for (unsigned i = 0; i < src->NumDEntities(); ++i) {
            const msh_DiscreteFace* f = src->GetDiscreteFace(i);
            if (!f || !carried(*f, m_ElementMode || f->ManuallyCreated())) continue;
            const signed char* codes = f->IsBoundary() ? f->ElementCodes() : nullptr;
            MappedList e = mapList(f->ElementsIndices(), f->NumElements(), codes, true);
            MappedList n = mapList(f->NodesIndices(), f->NumNodes(), nullptr, false);
            // Both lists are needed for a face. They are still owned by the local variables at
            // this point and are freed when the turn ends.
            if (!e.count || !n.count) continue;
            const bool lostSome = e.count != f->NumElements();
            auto* copy = new msh_DiscreteFace();
            // A code per element exists only for boundary faces, and those are also tied to a
            // cell; other faces are set without cell and codes.
            if (codes) {
                if (f->IsPointSet()) {
                    gsl_Point cellPoint;
                    f->GetCellPoint(cellPoint);
                    copy->SetDataMembers(f->GFace(), f->RefPoint(), f->GCell(), cellPoint, n.count, e.count,
                                         n.TakeItems(), e.TakeItems(), e.TakeCodes());
                } else {
                    copy->SetDataMembers(f->GFace(), f->GCell(), n.count, e.count, n.TakeItems(), e.TakeItems(),
                                         e.TakeCodes());
                }
            } else {
                if (f->IsPointSet())
                    copy->SetDataMembers(f->GFace(), f->RefPoint(), n.count, e.count, n.TakeItems(), e.TakeItems());
                else
                    copy->SetDataMembers(f->GFace(), n.count, e.count, n.TakeItems(), e.TakeItems());
                if (!f->ElemGeomSense()) copy->SetElemGeomSense(false);
            }
            if (f->IsPreview()) copy->SetPreview(true);
            // A face that lost elements is marked like a manually created one. If 2 of its 10
            // elements go now, a later erasure applies the strict test to the 8 left and drops the
            // face as soon as one more is missing.
            if (f->ManuallyCreated() || lostSome) copy->SetManuallyCreated(true);
            list->Append(copy);
        }
        out->SetDfl(list);
    }

    // 6. Discrete cells whose first element remains.
    if (const msh_DiscreteCellArray* src = mesh.Dcl()) {
        auto* list = new msh_DiscreteCellArray(src->NumDEntities());
        for (unsigned i = 0; i < src->NumDEntities(); ++i) {
            const msh_DiscreteCell* c = src->GetDiscreteCell(i);
            // The weaker test applies here even in element mode, so deleting single elements does
            // not cost the cell its discrete cell, unless its first element is among them.
            if (!c || !carried(*c, false)) continue;
            MappedList n = mapList(c->NodesIndices(), c->NumNodes(), nullptr, false);
            MappedList e = mapList(c->ElementsIndices(), c->NumElements(), nullptr, true);
            auto* copy = new msh_DiscreteCell();
            if (c->IsPointSet())
                copy->SetDataMembers(c->GCell(), c->RefPoint(), n.count, e.count, n.TakeItems(), e.TakeItems());
            else
                copy->SetDataMembers(c->GCell(), n.count, e.count, n.TakeItems(), e.TakeItems());
            list->Append(copy);
        }
        out->SetDcl(list);
    }

    // 7. Reinforcements.
    if (const gme_ReinforcementData* src = mesh.GetReinforcements()) {
        auto* data = new gme_ReinforcementData(src->GetNumReinforcements());
        for (unsigned i = 0; i < src->GetNumReinforcements(); ++i) {
            const gme_Reinforcement* r = src->GetReinforcement(i);
            if (!r || !r->GetNumElements()) continue;
            // In element mode a reinforcement goes when its first element is gone. Otherwise it
            // stays with whatever elements remain, and the test below drops it if there are none.
            if (m_ElementMode && !elemKept(r->GetElementIndices()[0])) continue;
            MappedList e = mapList(r->GetElementIndices(), r->GetNumElements(), nullptr, true);
            if (!e.count) continue;
            const auto* typed = dynamic_cast<const msh_Reinforcement*>(r);
            // Unlike the entities above, this passes the array without taking it: e still owns it
            // and frees it at the end of the turn. A reinforcement of another type is copied
            // without a component.
            auto* copy = new msh_Reinforcement(typed ? typed->Component() : nullptr, r->GetRnfId(), e.count, e.items);
            if (typed && !typed->ElemGeomSense()) copy->SetElemGeomSense(false);
            data->AppendReinforcement(copy);
        }
        out->SetReinforcements(data);
    }

    // 8. The interfaces, re-found among the new discrete faces.
    out->MoveIncompatibleFaces(mesh);
    return out;
}
