/*
 * Keeps one owned record per datum id and carries the store through copying, reading and writing.
 * The typed writers and the read constructor all end in SetDatum, which files a record under the
 * id the record itself reports. The two free functions find the store in a representation by its
 * type atom.
 */
#include "app/ftr/ftr_EvaluatedDatum.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"

namespace {
const cls_FieldHandle kDatums(0, "_datums");
}

// Clones the records, because the map owns them and two stores cannot share one. The uid is not
// taken over; the copy gets a default-constructed one.
ftr_EvaluatedDatum::ftr_EvaluatedDatum(const ftr_EvaluatedDatum& other) : ftr_EvaluatedData(other) {
    for (const auto& [id, d] : other.m_Datums) m_Datums[id].reset(d->Copy());
}

ftr_EvaluatedDatum::ftr_EvaluatedDatum(const cls_ReadVisitor& visitor)
    : ftr_EvaluatedData(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    cls_ListReader reader(cls_ReadVisitor(visitor, kDatums));
    // A null object is skipped and reading goes on with the next entry; any other is owned by the
    // map from here on.
    while (reader.More())
        if (dtu_Datum* d = reader.NextObject<dtu_Datum>()) SetDatum(d);
}

const dtu_Datum* ftr_EvaluatedDatum::GetDatum(unsigned datumId) const {
    auto it = m_Datums.find(datumId);
    return it == m_Datums.end() ? nullptr : it->second.get();
}

int ftr_EvaluatedDatum::AddPointDatum(const dtu_DatumPoint& datum) {
    SetDatum(datum.Copy());
    return 0;
}

int ftr_EvaluatedDatum::AddAxisDatum(const dtu_DatumAxis& datum) {
    SetDatum(datum.Copy());
    return 0;
}

int ftr_EvaluatedDatum::AddPlaneDatum(const dtu_DatumPlane& datum) {
    SetDatum(datum.Copy());
    return 0;
}

int ftr_EvaluatedDatum::AddCsysDatum(const dtu_DatumCsys& datum) {
    SetDatum(datum.Copy());
    return 0;
}

void ftr_EvaluatedDatum::DeleteDatum(unsigned datumId, bool) { RemoveDatum(datumId); }

void ftr_EvaluatedDatum::SetDatum(dtu_Datum* datum) {
    if (datum) m_Datums[datum->DatumId()].reset(datum);
}

void ftr_EvaluatedDatum::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false answer ends the write before the base record or the list is touched.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        cls_WriteVisitor base(visitor, ftr_EvaluatedData::TypeId());
        ftr_EvaluatedData::DBWrite(base);
    }
    cls_WriteVisitor list(visitor, kDatums);
    if (!list.StartWrite(cls_ListTypeId, cls_Uid())) return;
    list.CheckCollectionType(1);
    cls_ListWriter w(list);
    // Writes in ascending id order. The map key is not written, because SetDatum takes it from the
    // record again on reading.
    for (const auto& kv : m_Datums) {
        cls_WriteVisitor item = w.WriteRequest();
        kv.second->DBWrite(item);
    }
}

omu_Atom ftr_EvaluatedDatum::Atom() {
    static const omu_Atom atom = omu_Atom::CreateAtom("ftr_EvaluatedDatum");
    return atom;
}

void ftr_EvaluatedDatum::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ftr_EvaluatedDatum>("ftr_EvaluatedDatum", 800u, ftr_EvaluatedData::TypeId()))
        .AddAttribute(kDatums, cls_AttrObject, cls_ListTypeId, 1);
}

const ftr_EvaluatedDatum* ftr_GetEvalDatum(unsigned instanceId, const ftr_EvaluatedRep& rep) {
    // Null also when the data filed under the atom is of another class.
    return dynamic_cast<const ftr_EvaluatedDatum*>(rep.GetDataByType(instanceId, ftr_EvaluatedDatum::Atom()));
}

ftr_EvaluatedDatum* ftr_GetEvalDatum(unsigned instanceId, ftr_EvaluatedRep& rep) {
    return dynamic_cast<ftr_EvaluatedDatum*>(rep.GetDataByType(instanceId, ftr_EvaluatedDatum::Atom()));
}
