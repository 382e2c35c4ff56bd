#pragma once
// A surface: a geometry set whose every vertex, edge, face and cell carries the side it was
// picked with (gdy_SurfType; 116 for a hit without a side). The side arrays stay parallel to the
// descriptor arrays through construction, copying, reading, appending, UpdateSurfType and the
// removal of instances; the set's regeneration installs each member with its side.
//
// Stored as "rgnF_SidedSet" (component 599, class 2, version 800) after the geometry-set record.
#include <array>
#include <vector>

#include "rgn/ftr/impl/rgnF_GeomSet.h"

class rgnF_SidedSet : public rgnF_GeomSet {
public:
    // From the hits of a pick (kind bits 1 and 8, no reference points, no names).
    rgnF_SidedSet(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                  const rgnF_HitArray* faces, const rgnF_HitArray* cells, const std::string& name,
                  cax_MigrationType split, cax_MigrationType merge);
    // Own uid kept, list uids fresh.
    rgnF_SidedSet(const rgnF_SidedSet& other);
    rgnF_SidedSet& operator=(const rgnF_SidedSet&) = delete;
    explicit rgnF_SidedSet(const cls_ReadVisitor& visitor);
    ~rgnF_SidedSet() override;

    ftr_Feature* Copy() const override { return new rgnF_SidedSet(*this); }
    std::string IdMapSuffix() const override { return "!!Surface!!"; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool IsSurfaceRegion() const override { return true; }
    // The geometry set's recovery with each member's side as the third output; the body-set
    // flag is left as it was built or read.
    void RecoverInput(rgnF_Recovered& out, bool includeLocked, int instanceKey) override;
    bool DeleteInstanceEntities(const omi_BlkBitVect& instances) override;
    // The side of entry index of the kind (cells, faces, coedges, vertices); 0 for another kind
    // or an index outside the array.
    int GetFlip(gml_CompType kind, int index) const override;
    // Replaces the sides of the kind by the values; another kind changes nothing.
    void UpdateSurfType(gml_CompType kind, const omu_Varray<int>& values) override;

    using rgnF_GeomSet::AppendRecords;
    // Appends one member per hit with its side.
    virtual void AppendRecords(ftr_FeatureList* list, const rgnF_HitArray& vertices, const rgnF_HitArray& edges,
                               const rgnF_HitArray& faces, const rgnF_HitArray& cells);

    // The sides of a member kind (rgnF_GeomSet::Kind).
    const std::vector<int>& Sides(Kind kind) const { return m_Sides[kind]; }
    const cls_Uid& SidedSetUid() const { return m_OwnUid; }
    const cls_Uid& SideListUid(int i) const { return m_ListUids.at(static_cast<std::size_t>(i)); }

    // Component 599, class 2.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 2u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    // The member kind whose sides a component kind names, or -1.
    static int KindOf(gml_CompType kind);
    void AppendSides(const rgnF_HitArray* hits, Kind kind, std::size_t upTo);

    std::array<std::vector<int>, 4> m_Sides;
    cls_Uid m_OwnUid;
    std::array<cls_Uid, 4> m_ListUids;
};
