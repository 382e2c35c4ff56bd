/*
 * Sorts a part's faces by surface type into a set of cones and a set of planes, and checks that
 * both sets survive being stored. The constructor fills one feature list, which Regenerated brings
 * up to date and SaveAndCheck writes out. The check then works on a second list and a model loaded
 * from the database, so its counts do not come from the list in memory. Either list needs the
 * part's geometry installed before it is regenerated.
 */
#include "regions.h"

#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"

namespace {

constexpr int kPlane = 1;
constexpr int kCone = 2;   // cylinders are cones of the kernel

gml_GeometricModel* InstallPart(ftr_FeatureList& list, bas_Mdb& mdb) {
    auto* model = mdb.LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");
    // The same 1000 stands in AddInstance, the cylinder components and the hit records; changed
    // here alone, they would name an instance without this geometry.
    list.EvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model));
    return model;
}

}  // namespace

PartRegions::PartRegions(const std::string& database) : m_List(std::make_unique<ftr_FeatureList>()) {
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    ftr_FeatureList& list = *m_List;
    list.AddInstance(1000, bdo_Theory());
    const gml_GeometricModel* model = InstallPart(list, *mdb);
    cow_List<gml_InstanceGC> cylinders;
    std::vector<std::unique_ptr<brp_HitRecord>> planes;
    rgnF_HitArray planeHits;
    // Faces count from 1 and the first null ends the loop; a face of another type joins neither
    // set.
    for (int i = 1; gml_FaceGI* face = model->GetFace(i); ++i) {
        if (face->Type() == kCone) cylinders.Append(gml_InstanceGC(face, 1000));
        if (face->Type() == kPlane) {
            planes.push_back(std::make_unique<brp_HitRecord>(face, 1000, gdy_HitRecord::kNoSurfType));
            // The cast to the base comes first because void* drops the type and a base part may
            // sit at another address. The planes vector owns the records until the constructor
            // ends, so they outlive the building of the sided set.
            planeHits.append(static_cast<void*>(static_cast<gdy_HitRecord*>(planes.back().get())));
        }
    }
    auto* set = list.Insert(new rgnF_GeomSet(&list, cylinders, SPLIT_VOLATILE, MERGE_VOLATILE, false, 0,
                                             rgnF_NameMap(), false));
    set->SetName("Cylinders");
    list.Insert(new rgnF_SidedSet(&list, nullptr, nullptr, &planeHits, nullptr, "Planes", SPLIT_VOLATILE,
                                  MERGE_VOLATILE));
}

// Defined here because the header only declares ftr_FeatureList, and unique_ptr needs the whole
// type to delete it.
PartRegions::~PartRegions() = default;

const ftr_FeatureList& PartRegions::Regenerated() {
    m_List->Regenerate();
    return *m_List;
}

RegionFacts PartRegions::SaveAndCheck(const std::string& database) {
    RegionFacts facts;
    {
        std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
        const ftr_FeatureList& list = *m_List;
        mdb->Save({{"regions", [&list](const cls_WriteVisitor& v) { list.DBWrite(v); }}});
    }
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    std::unique_ptr<ftr_FeatureList> read(mdb->LoadRoot<ftr_FeatureList>("regions"));
    if (!read) {
        facts.difference = "the regions did not come back";
        return facts;
    }
    InstallPart(*read, *mdb);
    read->Regenerate();
    facts.same = true;
    for (unsigned id : read->GetIds()) {
        const auto* set = dynamic_cast<const rgnF_GeomSet*>(read->Get(id));
        if (!set) continue;
        RegionFacts::Region region;
        region.name = set->GetName();
        region.surface = set->IsSurfaceRegion();
        region.faces = set->NumFaces();
        omu_ObjVarray<gml_GeometricComponent> carriers;
        omu_Varray<int> instances;
        set->RetrieveSetComponents(carriers, instances, false);
        region.found = carriers.length();
        region.message = set->GetRegenerationMessage();
        // A message fails a region even when the counts agree. With 3 of 4 faces found the text
        // reads "Cylinders found 3 of 4 faces", and a second failure follows after "; ".
        if (region.found != region.faces || !region.message.empty()) {
            facts.same = false;
            facts.difference += (facts.difference.empty() ? "" : "; ") + region.name + " found " +
                                std::to_string(region.found) + " of " + std::to_string(region.faces) + " faces" +
                                (region.message.empty() ? "" : " (" + region.message + ")");
        }
        facts.regions.push_back(region);
    }
    // With no sets read, the loop above would leave same true, so the count is checked as well.
    if (facts.regions.size() != 2) {
        facts.same = false;
        facts.difference += (facts.difference.empty() ? "" : "; ") + std::string("regions missing after reading");
    }
    return facts;
}
