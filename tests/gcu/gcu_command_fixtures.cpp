/*
 * Puts geometric models into a feature list and a display representation, and makes the hit
 * records and the command writer that tests run against them. A model comes from Block or Sheet,
 * passes into an Assembly under an instance number, and is then picked by face or edge index with
 * that same number.
 */
#include "gcu_command_fixtures.h"

#include "app/omu/omu_PrimExpr.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "fixtures/script_literals.h"

namespace gcu_command {

// Defined in gcu_sheet_body.cpp, which keeps the kernel's headers out of this one.
cax_BODY SheetBody();

std::unique_ptr<gml_GeometricModel> Block() {
    vtp_fixtures::Start();
    return vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true);
}

std::unique_ptr<gml_GeometricModel> Sheet() {
    vtp_fixtures::Start();
    return vtp_fixtures::ModelOf(SheetBody(), true);
}

gml_GeometricModel* Assembly::Add(unsigned instance, std::unique_ptr<gml_GeometricModel> model,
                                  const gsl_Matrix& transform) {
    // Taken before release() empties the unique_ptr, so the caller can still reach the model once
    // the evaluated geometry holds it.
    gml_GeometricModel* raw = model.get();
    list.GetEvaluatedRep().SetGeom(instance, new brp_EvaluatedGeom(static_cast<int>(instance), model.release()));
    list.GetEvaluatedRep().SetTransform(instance, transform);
    gsl_BBox box;
    // The display data is made from the geometry just stored, so SetGeom has to come first.
    brp_EvaluatedGeom::Cast(list.GetEvaluatedRep().GetGeom(instance))
        ->AppendDisplayData(display, list, instance, box, transform);
    return raw;
}

std::unique_ptr<brp_HitRecord> FaceHit(const gml_GeometricModel& model, unsigned instance, int index) {
    return std::unique_ptr<brp_HitRecord>(brp_CreateHitRecord(instance, model.GetFace(index)));
}

std::unique_ptr<brp_HitRecord> EdgeHit(const gml_GeometricModel& model, unsigned instance, int index) {
    return std::unique_ptr<brp_HitRecord>(brp_CreateHitRecord(instance, model.GetCoedge(index)));
}

Writer::Writer(int form) : m_Form(form) {
    SetRootTemporary(new omu_TempVariable(new omu_PrimExpr("mdb.models['M'].parts['P']"), "part"));
}

cow_String Writer::GetPartInstName(unsigned instance) const {
    // An instance without an entry in names gets an empty string, and the lookup adds no entry.
    auto it = names.find(instance);
    return it == names.end() ? cow_String() : cow_String(it->second);
}

std::vector<std::string> Items(const omu_PrimTuple& tuple) {
    std::vector<std::string> out;
    // A null item becomes an empty string, so positions in the result match those in the tuple.
    for (std::size_t i = 0; i < tuple.Size(); ++i)
        out.push_back(tuple.Get(i) ? std::string(tuple.Get(i)->AsString().CStr()) : std::string());
    return out;
}


}  // namespace gcu_command
