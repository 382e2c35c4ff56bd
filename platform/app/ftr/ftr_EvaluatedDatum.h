#pragma once
// The evaluated datum store of one instance: the datum records (dtu_Datum) that the datum
// features wrote at their last regeneration, by datum feature id. Filed in the evaluated
// representation under the type atom "ftr_EvaluatedDatum"; ftr_GetEvalDatum finds it. Stored
// as "ftr_EvaluatedDatum" (component 769, class 9) with its records.
#include <map>
#include <memory>

#include "app/dtu/dtu_Datum.h"
#include "app/ftr/ftr_FeatureList.h"

class dtu_DatumAxis;
class dtu_DatumCsys;
class dtu_DatumPlane;
class dtu_DatumPoint;

class ftr_EvaluatedDatum : public ftr_EvaluatedData {
public:
    explicit ftr_EvaluatedDatum(unsigned instanceId) : ftr_EvaluatedData(instanceId) {}
    ftr_EvaluatedDatum(const ftr_EvaluatedDatum& other);
    explicit ftr_EvaluatedDatum(const cls_ReadVisitor& visitor);

    std::uint32_t DynTypeId() const override { return TypeId(); }
    ftr_EvaluatedData* Copy(const ftr_FeatureList&) const override { return new ftr_EvaluatedDatum(*this); }
    omu_Atom GetTypeAtom() const override { return Atom(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // What the datum features write and their references read. The store here keeps copies of
    // the records by datum id; a store over a part's geometry (the evaluated b-rep's) keeps them
    // on the model instead. The writers answer 0 on success (a status of the flat interface).
    virtual int AddPointDatum(const dtu_DatumPoint& datum);
    virtual int AddAxisDatum(const dtu_DatumAxis& datum);
    virtual int AddPlaneDatum(const dtu_DatumPlane& datum);
    virtual int AddCsysDatum(const dtu_DatumCsys& datum);
    // The record of a datum feature, null when there is none; the store owns it (callers copy
    // it) and it lives until the store changes or is asked again.
    virtual const dtu_Datum* GetDatum(unsigned datumId) const;
    // Removes the datum of the id; with the flag also from every intermediate state the store
    // keeps (none here).
    virtual void DeleteDatum(unsigned datumId, bool allStates);
    // Files a record under its datum id (taken over; it replaces the one there).
    void SetDatum(dtu_Datum* datum);
    void RemoveDatum(unsigned datumId) { m_Datums.erase(datumId); }
    std::size_t Size() const { return m_Datums.size(); }

    static omu_Atom Atom();
    static constexpr std::uint32_t TypeId() { return 769u * 65536u + 9u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    std::map<unsigned, std::unique_ptr<dtu_Datum>> m_Datums;
    cls_Uid m_OwnUid;
};

// The datum store of an instance in a representation; null when the instance has none.
const ftr_EvaluatedDatum* ftr_GetEvalDatum(unsigned instanceId, const ftr_EvaluatedRep& rep);
ftr_EvaluatedDatum* ftr_GetEvalDatum(unsigned instanceId, ftr_EvaluatedRep& rep);
