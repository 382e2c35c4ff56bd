/*
 * Makes a datum coordinate system at the low corner of a stored part's box and reads it back
 * through the script-level objects. The model is loaded into a temporary feature list, the system
 * is written to that list's datum store, and a live object ties the list to the name the script
 * owner uses. The datum is then resolved twice, as a reference and as a filled record. Failed
 * steps are reported in the difference text, while a missing part throws.
 */
#include "datum_objects.h"

#include <memory>
#include <stdexcept>

#include "app/bas/bas_Basis.h"
#include "app/bas/bas_Mdb.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtmC/dtmC_DatumRef.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_DatumInterfaceObj.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_UtilsScript.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// The instance id that ties geometry, datum store, hit record and reference together; the checks
// at the end compare against it.
constexpr unsigned kPart = 1000;
constexpr unsigned kCorner = 91;   // the datum feature's id
constexpr int kCsysFeature = 32;

// Restores the open database when the stage ends.
struct Scope {
    // The current database is saved in the initialiser, before the body replaces it; the other
    // order would save the new one.
    explicit Scope(std::shared_ptr<bas_Mdb> mdb) : old(bas_Basis::Instance().Current()) {
        bas_Basis::Instance().SetCurrent(std::move(mdb));
    }
    ~Scope() { bas_Basis::Instance().SetCurrent(old); }
    std::shared_ptr<bas_Mdb> old;
};

}  // namespace

DatumObjectFacts ReadDatumThroughObjects(const std::string& database, const std::string& partName) {
    DatumObjectFacts facts;
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    auto* model = mdb->LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");
    // The box minimum is a known position, so the origin read back can be compared with it: a box
    // from (-5, 0, 2) puts the system at (-5, 0, 2).
    const gsl_Point corner = model->GetBBox().Min();
    facts.corner[0] = corner.X();
    facts.corner[1] = corner.Y();
    facts.corner[2] = corner.Z();

    ftr_FeatureList list;
    list.EvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
    ftr_Feature* feature = list.AddFeature(kCorner);
    feature->SetName("Datum csys-corner");
    feature->SetFeatureType(kCsysFeature);
    brp_EvaluatedDatum* store = brp_InstallEvaluatedDatum(list.EvaluatedRep(), kPart);
    // CreateDatumCsys returns 0 on success. The axes are the model's own, so only the origin
    // depends on the part.
    if (!store || store->CreateDatumCsys(dtu_DatumCsys(kCorner, kPart, corner, gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0),
                                                       gsl_Vector(0, 0, 1), dtu_CSYS_CARTESIAN)) != 0) {
        facts.difference = "the coordinate system could not be made";
        return facts;
    }
    // Declared after the early return above and before the script objects are made, so the
    // database is current for all of their work and the old one returns on each later exit.
    Scope scope(mdb);
    auto part = std::make_shared<ftr_PrimaryObject>(&list);
    // The key has to equal the first argument of the owner below, which names the live object by
    // it.
    mdb->SetLiveObject("datum objects part", part);
    const std::string modelPath = "mdb.models['Model-1']";
    const brp_Owner owner("datum objects part", modelPath + ".parts[" + omu_PrimString::Quote(partName) + "]", modelPath);

    const dtf_HitRecord hit(dtu_DATUM_CSYS, kCorner, kPart, static_cast<gdy_CsysAxisType>(0));
    brp_DatumCsysIntObj system(owner, hit);
    facts.csysPath = system.FullRepr().AsStdString();
    const std::unique_ptr<omu_Primitive> axis = system.GetMember("axis1");
    const auto* axisObject = dynamic_cast<const omu_InterfaceObj*>(axis.get());
    if (!axisObject) {
        facts.difference = "the system has no first axis";
        return facts;
    }
    facts.axisPath = axisObject->FullRepr().AsStdString();

    omu_Arguments args;
    args.Add("csys", system.Copy());
    dtmC_DatumRef ref;
    // The reference is compared only when the read succeeded; it must name this feature id on this
    // instance.
    facts.sameDatum = brp_ReadDatum(args, *mdb, ref, cow_String("csys")) && ref == dtmC_DatumRef(kCorner, kPart, "", 0);
    // Starts at the world origin as a placeholder; the second brp_ReadDatum overwrites it, and
    // facts.origin is taken from it only on success.
    dtu_DatumCsys read(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0), gsl_Vector(0, 1, 0));
    unsigned instance = 0;
    if (!brp_ReadDatum(&list.ConstEvaluatedRep(), args, cow_String("csys"), instance, gsl_BBox(), &read) || instance != kPart) {
        facts.difference = "brp_ReadDatum found no record of the system";
        return facts;
    }
    facts.origin[0] = read.Origin().X();
    facts.origin[1] = read.Origin().Y();
    facts.origin[2] = read.Origin().Z();
    // Tested last, so the record's origin is reported even when the reference is wrong.
    if (!facts.sameDatum) facts.difference = "brp_ReadDatum names another datum";
    return facts;
}
