#pragma once
// msh_DiscreteCellArray: the discrete cells of a mesh (its cell list). Persistent (800:17,
// version 800, no attributes of its own). Lookups by cell index run over the model of the first
// entry's cell.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntityArray.h"

class gml_CellGI;
class msh_DiscreteCell;

class msh_DiscreteCellArray : public msh_DiscreteEntityArray {
public:
    msh_DiscreteCellArray();
    explicit msh_DiscreteCellArray(unsigned capacity);
    // Copies every discrete cell.
    msh_DiscreteCellArray(const msh_DiscreteCellArray& other);
    explicit msh_DiscreteCellArray(const cls_ReadVisitor& visitor);
    ~msh_DiscreteCellArray() override;

    // Drops a discrete cell when its node list or, after that, its element list became empty.
    void RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) override;
    int* GetMapGCIndexToDE() const override;
    bool BuildLookupTable(omu_VaryMatrixUint& table) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteCellArray* DeepCopy() const { return static_cast<msh_DiscreteCellArray*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200011u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    msh_DiscreteCell* const* DCells() const;
    msh_DiscreteCell* GetDiscreteCell(unsigned i) const;
    msh_DiscreteCell* operator[](unsigned i) const { return GetDiscreteCell(i); }
    bool IsCellInArray(const gml_CellGI* cell) const;
    // The first discrete cell on that cell, or null.
    msh_DiscreteCell* FindDCell(const gml_CellGI* cell) const;
    void SetGCellToVTChild() const;

    bool operator==(const msh_DiscreteCellArray& other) const;
    bool operator!=(const msh_DiscreteCellArray& other) const { return !(*this == other); }

private:
    cls_Uid m_ArrayUid;
};
