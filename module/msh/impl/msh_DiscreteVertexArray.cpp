/*
 * Holds the mesh nodes that sit on geometric vertices and keeps them in step when geometry or
 * numbering changes. The entries live in the base class's table, and the typed accessors cast them
 * on the way out. UpdateBackPointers and RemoveAndRewireIds share one pattern: clear the reverse
 * maps, mark unwanted entries in a keep array, then hand it to DropUnflagged. Table indices taken
 * before either call should not be used after it. GetMapGCIndexToDE and BuildLookupTable size
 * their result by way of entry 0, so its vertex pointer has to be linked first.
 */
#include "msh/impl/msh_DiscreteVertexArray.h"

#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteVertex.h"

namespace {
// The gate for this class's own printing: level 1 of flag 800 still prints nothing.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(800) >= 2; }

// The number of vertices of the model of the first discrete vertex's vertex; -1 without one.
int NumModelVertices(const msh_DiscreteVertexArray& array) {
    const msh_DiscreteVertex* first = array.GetDiscreteVertex(0u);
    // Only entry 0 is asked, so a null or unlinked first entry gives -1 even when later entries
    // have a vertex.
    if (!first || !first->GVertex() || !first->GVertex()->Model()) return -1;
    return first->GVertex()->Model()->GetComps(VERTEX_TYPE).length();
}
}  // namespace

msh_DiscreteVertexArray::msh_DiscreteVertexArray() : msh_DiscreteEntityArray(100u) {}

msh_DiscreteVertexArray::msh_DiscreteVertexArray(unsigned capacity) : msh_DiscreteEntityArray(capacity) {}

// m_ArrayUid is not taken from the other array, so the copy does not carry on the other's record
// id.
msh_DiscreteVertexArray::msh_DiscreteVertexArray(const msh_DiscreteVertexArray& other)
    : msh_DiscreteEntityArray(other, true) {
    CopyEntities<msh_DiscreteVertex>(other);
}

msh_DiscreteVertexArray::msh_DiscreteVertexArray(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntityArray(cls_ReadVisitor(visitor)), m_ArrayUid(visitor.GetUid()) {}

msh_DiscreteVertexArray::~msh_DiscreteVertexArray() = default;

msh_DiscreteVertex* const* msh_DiscreteVertexArray::DVertices() const {
    // Valid only while every entry is an msh_DiscreteVertex and its msh_DiscreteEntity part starts
    // at the object's own address; another base class placed ahead of it would break this cast.
    return reinterpret_cast<msh_DiscreteVertex* const*>(DEntities());
}

msh_DiscreteVertex* msh_DiscreteVertexArray::GetDiscreteVertex(unsigned i) const {
    return static_cast<msh_DiscreteVertex*>(DEntity(i));
}

msh_DiscreteVertex* msh_DiscreteVertexArray::GetDiscreteVertex(const gml_VertexGI* vertex) const {
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        // A null argument matches the first entry whose vertex pointer is null, as it is after
        // reading until relinked.
        msh_DiscreteVertex* v = GetDiscreteVertex(i);
        if (v && v->GVertex() == vertex) return v;
    }
    return nullptr;
}

bool msh_DiscreteVertexArray::IsVertexInArray(const gml_VertexGI* vertex) const {
    return GetDiscreteVertex(vertex) != nullptr;
}

bool msh_DiscreteVertexArray::UpdateBackPointers() {
    ClearReverseMaps();
    // One char per entry, 1 to keep: std::vector<bool> has no data() to pass on.
    std::vector<char> keep(NumDEntities(), 1);
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        const msh_DiscreteVertex* v = GetDiscreteVertex(i);
        // The test needs a linked vertex, so an entry with a null vertex pointer is kept here and
        // left to the second loop.
        if (v && v->GVertex() && gml_IsSoftVirtTopo(v->GVertex())) keep[i] = 0;
    }
    DropUnflagged(keep.data());
    // The bound is read again because entries may just have gone. The first failure ends the loop,
    // and the entries after it are not updated.
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (Table()[i] && !Table()[i]->UpdateBackPointer()) return false;
    return true;
}

void msh_DiscreteVertexArray::RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) {
    ClearReverseMaps();
    std::vector<char> keep(NumDEntities(), 1);
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteEntity* v = Table()[i];
        if (!v) continue;
        // Has to run before the NumNodes test, since this call is what can empty the node list.
        // The list decides, not NodeIndex(), which keeps its old value when its node is mapped
        // below 0.
        v->RemoveAndRewireNodeIds(nodeMap);
        if (v->NumNodes() == 0)
            keep[i] = 0;
        else
            v->RemoveAndRewireElemIds(elementMap);
    }
    DropUnflagged(keep.data());
}

int* msh_DiscreteVertexArray::GetMapGCIndexToDE() const {
    const int n = NumModelVertices(*this);
    // Null means that the number of vertices is unknown, not that there are none.
    return n < 0 ? nullptr : MapGCIndexToDE(n);
}

bool msh_DiscreteVertexArray::BuildLookupTable(omu_VaryMatrixUint& table) const {
    // An empty array asks for 0 vertices; entries without a reachable model pass -1 on instead.
    return FillLookupTable(table, NumDEntities() ? NumModelVertices(*this) : 0, 4u);
}

void msh_DiscreteVertexArray::DebugPrint() {
    if (!Debugging()) return;
    pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteVertexArray", __LINE__);
    pnt_debugPrint << "        Discrete vertices\n";
    pnt_debugPrint << "---------------------------------------\n";
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        pnt_debugPrint << "\n" << i << "\t:  ";
        if (GetDiscreteVertex(i)) GetDiscreteVertex(i)->DebugPrint();
    }
    pnt_debugPrint << "\n";
    pnt_PrettyPrint::EndDebug();
}

void msh_DiscreteVertexArray::AppendCopies(const msh_DiscreteVertexArray& other) {
    const unsigned combined = NumDEntities() + other.NumDEntities();
    // An exact fit grows too: 60 entries plus 40 with a capacity of 100 resize to 200. Null
    // entries are counted here but not copied, so the final count can be lower than combined.
    if (combined >= Capacity()) Resize(2 * combined);
    for (unsigned i = 0; i < other.NumDEntities(); ++i)
        if (other.GetDiscreteVertex(i)) Append(new msh_DiscreteVertex(*other.GetDiscreteVertex(i)));
}

bool msh_DiscreteVertexArray::Verify(const bme_NodeData& nodes) {
    if (Debugging()) {
        pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteVertexArray", __LINE__);
        pnt_debugPrint << "Verifying DiscreteVertices ...\n";
        pnt_PrettyPrint::EndDebug();
    }
    bool all = true;
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteVertex* v = GetDiscreteVertex(i);
        // Null entries count as consistent. The loop goes on after a mismatch so that each bad
        // entry gets reported.
        if (!v || v->IsConsistent(nodes)) continue;
        all = false;
        if (Debugging()) {
            pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteVertexArray", __LINE__);
            pnt_debugPrint << "*** Warning *** Inconsistent msh_DiscreteVertex found\n";
            pnt_PrettyPrint::EndDebug();
        }
        v->DebugPrint();
        if (Debugging()) {
            pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteVertexArray", __LINE__);
            pnt_debugPrint << "\n";
            pnt_PrettyPrint::EndDebug();
        }
    }
    return all;
}

bool msh_DiscreteVertexArray::operator==(const msh_DiscreteVertexArray& o) const {
    return SameEntities<msh_DiscreteVertex>(o);
}

void msh_DiscreteVertexArray::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_ArrayUid)) return;
    DBWriteBase(visitor);
}

void msh_DiscreteVertexArray::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<msh_DiscreteVertexArray>("msh_DiscreteVertexArray", ClassVersion(),
                                                                      msh_DiscreteEntityArray::TypeId()));
}
