#pragma once
// Scripting objects of reference points: one reference point ("ReferencePoint"), named by its
// feature id, and the read-only repository of the reference points of a part or instance
// ("RPRepository"), keyed by feature id, which can also find a point by its coordinates in the
// owner's frame ("findAt").
#include "app/omu/omu_DictIntObj.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "brp/impl/brp_RefHitRecord.h"

class brp_RefPtIntObj : public omu_InterfaceObj {
public:
    static const char* TypeName() { return "ReferencePoint"; }
    brp_RefPtIntObj(const brp_Owner& owner, const brp_RefHitRecord& hit);
    brp_RefPtIntObj(const brp_RefPtIntObj&) = default;
    ~brp_RefPtIntObj() override;
    omu_Primitive* Copy() const override { return new brp_RefPtIntObj(*this); }
    const brp_RefHitRecord& Hit() const { return m_Hit; }
    const brp_Owner& Owner() const { return m_Owner; }
    // Owner path + ".referencePoints[" + feature id + "]".
    cow_String FullRepr() const override;
    cow_String PathSuffix() const;

private:
    brp_Owner m_Owner;
    brp_RefHitRecord m_Hit;
};

class brp_RefPtDictIntObj : public omu_DictIntObjABC<int> {
public:
    static const char* TypeName() { return "RPRepository"; }
    brp_RefPtDictIntObj(const omu_Shortcut& path, const brp_Owner& owner, unsigned instanceId);
    brp_RefPtDictIntObj(const brp_RefPtDictIntObj&) = default;
    ~brp_RefPtDictIntObj() override;
    omu_Primitive* Copy() const override { return new brp_RefPtDictIntObj(*this); }

    int EntryCount() const override;
    omu_Primitive* GetItem(const int& key) const override;
    // The repository is read-only: storing and deleting answer false (0).
    int SetItem(const int&, const omu_Primitive&) override { return 0; }
    int DeleteItem(const int&) override { return 0; }
    void Keys(cow_List<int>& keys) const override;
    // "findAt": the reference point at the point (owner's frame); None where none lies.
    omu_Primitive* FindAt(omu_Arguments& args) const;

private:
    const gml_GeometricModel* Model() const;
    brp_Owner m_Owner;
    unsigned m_InstanceId;
};
