#pragma once
// "IPArray": the interesting points of one part or instance as a script sequence. Entry e names
// point e + 1 of the instance's model. The sequence is live: its length is the model's current
// count, and indexing after the model gained or lost points indexes a fresh sequence of the
// same path. It cannot be sliced, repeated, concatenated or edited (those answer null). Its
// path is its own shortcut (for example the part path + ".ips"); elements print as that path
// and their subscript. "findAt"(x, y, z) answers the element at exactly that model point, or
// no object. With CONVERT_ID set, indexing also posts the warning "skip".
#include <vector>

#include "app/omu/omu_SeqIntObj.h"
#include "app/omu/omu_Shortcut.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "ipe/impl/ipe_HitRecord.h"

class gml_GeometricModel;

class ipe_SeqIntObj : public omu_SeqIntObj {
public:
    static const char* TypeName() { return "IPArray"; }
    ipe_SeqIntObj(const brp_Owner& part, unsigned instanceId);
    ipe_SeqIntObj(const omu_Shortcut& own, const brp_Owner& part, unsigned instanceId);
    ipe_SeqIntObj(const ipe_SeqIntObj&) = default;
    ~ipe_SeqIntObj() override;
    omu_Primitive* Copy() const override { return new ipe_SeqIntObj(*this); }

    cow_String FullRepr() const override { return m_Own.Path(); }
    int Length() const override;
    // The element of the subscript (negative ones count from the end); a subscript outside the
    // entries raises omu_IndexErrorException.
    omu_Primitive* Index(int position) const override;
    omu_Primitive* Slice(int, int) const override { return nullptr; }
    omu_Primitive* Repeat(int) const override { return nullptr; }
    omu_Primitive* Concat(const omu_SeqIntObj&) const override { return nullptr; }
    int Remove(int) override { return 0; }
    int RemoveSlice(int, int) override { return 0; }
    omu_Primitive* FindAt(omu_Arguments& args) const;

    int StoredLength() const { return m_StoredLength; }
    // The record of entry e: the point e + 1 when the model has it, else the empty record.
    ipe_HitRecord Record(int entry) const;

private:
    void Fill();
    const gml_GeometricModel* Model() const;
    omu_Primitive* Element(long subscript, int entry) const;

    omu_Shortcut m_Own;
    brp_Owner m_Part;
    unsigned m_InstanceId = 0;
    bool m_Live = true;
    int m_StoredLength = -1;
    std::vector<int> m_Entries;
};
