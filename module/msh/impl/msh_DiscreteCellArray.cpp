/*
 * Adapts the general entity array to discrete cells: typed access, search by cell pointer,
 * renumbering after mesh edits and maps from cell index to entry. The base class holds the entries
 * and does the copying, dropping and comparing, while this class supplies the entry type and the
 * number of cells in the model. That number is taken from the first entry, so the index lookups
 * expect the entries to lie on cells of one model.
 */
#include "msh/impl/msh_DiscreteCellArray.h"

#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCell.h"

namespace {
// The number of cells of the model of the first discrete cell's cell; -1 without one.
int NumModelCells(const msh_DiscreteCellArray& array) {
    // Entry 0 alone decides: if it is null or has no cell, the result is -1 even when later
    // entries have one.
    const msh_DiscreteCell* first = array.GetDiscreteCell(0u);
    if (!first || !first->GCell() || !first->GCell()->Model()) return -1;
    return first->GCell()->Model()->GetComps(CELL_TYPE).length();
}
}  // namespace

msh_DiscreteCellArray::msh_DiscreteCellArray() : msh_DiscreteEntityArray(100u) {}

msh_DiscreteCellArray::msh_DiscreteCellArray(unsigned capacity) : msh_DiscreteEntityArray(capacity) {}

msh_DiscreteCellArray::msh_DiscreteCellArray(const msh_DiscreteCellArray& other)
    : msh_DiscreteEntityArray(other, true) {
    CopyEntities<msh_DiscreteCell>(other);
}

msh_DiscreteCellArray::msh_DiscreteCellArray(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntityArray(cls_ReadVisitor(visitor)), m_ArrayUid(visitor.GetUid()) {}

msh_DiscreteCellArray::~msh_DiscreteCellArray() = default;

msh_DiscreteCell* const* msh_DiscreteCellArray::DCells() const {
    return reinterpret_cast<msh_DiscreteCell* const*>(DEntities());
}

msh_DiscreteCell* msh_DiscreteCellArray::GetDiscreteCell(unsigned i) const {
    return static_cast<msh_DiscreteCell*>(DEntity(i));
}

bool msh_DiscreteCellArray::IsCellInArray(const gml_CellGI* cell) const { return FindDCell(cell) != nullptr; }

msh_DiscreteCell* msh_DiscreteCellArray::FindDCell(const gml_CellGI* cell) const {
    // The search compares pointers in array order, so a null argument finds the first entry that
    // has no cell set.
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteCell* c = GetDiscreteCell(i);
        if (c && c->GCell() == cell) return c;
    }
    return nullptr;
}

void msh_DiscreteCellArray::SetGCellToVTChild() const {
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCell(i)) GetDiscreteCell(i)->SetGCellToVTChild();
}

void msh_DiscreteCellArray::RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) {
    // Maps made from the present positions would no longer fit once entries are dropped.
    ClearReverseMaps();
    std::vector<char> keep(NumDEntities(), 1);
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteEntity* c = Table()[i];
        if (!c) continue;
        c->RemoveAndRewireNodeIds(nodeMap);
        // An entry that has lost all its nodes is going to be dropped, so its elements are not
        // renumbered.
        if (c->NumNodes() == 0) {
            keep[i] = 0;
            continue;
        }
        c->RemoveAndRewireElemIds(elementMap);
        if (c->NumElements() == 0) keep[i] = 0;
    }
    // Entries are only flagged inside the loop and dropped together here, which keeps the
    // positions fixed while it runs.
    DropUnflagged(keep.data());
}

int* msh_DiscreteCellArray::GetMapGCIndexToDE() const {
    const int n = NumModelCells(*this);
    return n < 0 ? nullptr : MapGCIndexToDE(n);
}

bool msh_DiscreteCellArray::BuildLookupTable(omu_VaryMatrixUint& table) const {
    // An empty array is passed on as having 0 cells, not as the -1 that stands for an unknown
    // model.
    return FillLookupTable(table, NumDEntities() ? NumModelCells(*this) : 0, 1u);
}

bool msh_DiscreteCellArray::operator==(const msh_DiscreteCellArray& o) const {
    return SameEntities<msh_DiscreteCell>(o);
}

void msh_DiscreteCellArray::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_ArrayUid)) return;
    DBWriteBase(visitor);
}

void msh_DiscreteCellArray::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<msh_DiscreteCellArray>("msh_DiscreteCellArray", ClassVersion(),
                                                                    msh_DiscreteEntityArray::TypeId()));
}
