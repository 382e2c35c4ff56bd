/*
 * Opens a stored database, wraps its part in scripting objects, and gathers what those objects
 * answer. ReadThroughGeometryObjects puts the root model into a feature list as evaluated
 * geometry, registers a live part under a fixed key, and builds the four geometry arrays from an
 * owner with that key. Methods are then called by name through Call, and Number turns their
 * answers into doubles. Scope makes the database current and silences messages while the queries
 * run. The live part has to be taken out again before the local feature list it points to is gone.
 */
#include "geometry_objects.h"

#include <memory>
#include <stdexcept>

#include "app/bas/bas_Basis.h"
#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_GeomSeqIntObj.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

constexpr int kPart = 1000;

// Keeps what a script's queries show (sizes, the "not circular" reports) off the job's output.
struct QuietWIP : cmdC_WIPSink {
    void Post(const cmdC_WIPEvent&) override {}
};

// Restores the open database and the message sink when the stage ends.
struct Scope {
    // Both old values are read before the body replaces them. The body can already give out the
    // address of quiet, since members are constructed before it starts.
    Scope(std::shared_ptr<bas_Mdb> mdb) : old(bas_Basis::Instance().Current()), oldSink(cmdC_WIP::Get().GetSink()) {
        bas_Basis::Instance().SetCurrent(std::move(mdb));
        cmdC_WIP::Get().SetSink(&quiet);
    }
    ~Scope() {
        cmdC_WIP::Get().SetSink(oldSink);
        bas_Basis::Instance().SetCurrent(old);
    }
    std::shared_ptr<bas_Mdb> old;
    cmdC_WIPSink* oldSink;
    QuietWIP quiet;
};

std::unique_ptr<omu_Primitive> Call(omu_InterfaceObj& object, const char* method, omu_Primitive* argument = nullptr) {
    omu_Arguments args;
    if (argument) args.Add(argument);
    return object.CallMethod(method, args);
}

double Number(const omu_Primitive* p) {
    // A dynamic_cast of a null pointer gives null, so a call that returned nothing fails both
    // tests and ends at the throw.
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(p)) return f->Value();
    if (const auto* i = dynamic_cast<const omu_PrimInt*>(p)) return static_cast<double>(i->Value());
    throw std::runtime_error("a geometry query gave no number");
}

}  // namespace

GeometryObjectFacts ReadThroughGeometryObjects(const std::string& database, const std::string& partName) {
    GeometryObjectFacts facts;
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    auto* model = mdb->LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");
    ftr_FeatureList list;
    list.EvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
    Scope scope(mdb);
    // The part as the scripting layer finds it: a live object of the open database, named by
    // its path.
    auto part = std::make_shared<ftr_PrimaryObject>(&list);
    // The owner below and the removal at the end use this same key, so a change here has to be
    // made in all three places.
    mdb->SetLiveObject("geometry objects part", part);
    const std::string modelPath = "mdb.models['Model-1']";
    facts.path = modelPath + ".parts[" + omu_PrimString::Quote(partName) + "]";
    const brp_Owner owner("geometry objects part", facts.path, modelPath);

    using Kind = brp_HitRecord::brp_CType;
    auto array = [&](Kind kind) {
        return std::unique_ptr<brp_GeomSeqIntObj>(brp_MakeGeomSeq(omu_Shortcut(), owner, kPart, kind, false));
    };
    const auto vertices = array(brp_HitRecord::VERTEX), edges = array(brp_HitRecord::EDGE),
               faces = array(brp_HitRecord::FACE), cells = array(brp_HitRecord::CELL);
    facts.vertices = vertices->Length();
    facts.edges = edges->Length();
    facts.faces = faces->Length();
    facts.cells = cells->Length();

    for (int c = 0; c < facts.cells; ++c) {
        std::unique_ptr<omu_Primitive> cell(cells->Index(c));
        facts.cellSize += Number(Call(dynamic_cast<omu_InterfaceObj&>(*cell), "getSize").get());
    }
    for (int e = 0; e < facts.edges; ++e) {
        std::unique_ptr<omu_Primitive> edge(edges->Index(e));
        // A straight or free-form edge reports "Edge is not circular" and gives nothing.
        if (auto radius = Call(dynamic_cast<omu_InterfaceObj&>(*edge), "getRadius"))
            facts.radii.push_back(Number(radius.get()));
    }
    for (int f = 0; f < facts.faces; ++f) {
        std::unique_ptr<omu_Primitive> face(faces->Index(f));
        const auto pointOn = dynamic_cast<omu_InterfaceObj&>(*face).GetMember("pointOn");
        const auto* tuple = dynamic_cast<const omu_PrimTuple*>(pointOn.get());
        if (!tuple || tuple->Size() < 1 || !tuple->Get(0)) {
            facts.difference = "face " + std::to_string(f) + " gave no pointOn";
            continue;
        }
        const auto found = Call(*faces, "findAt", tuple->Get(0)->Copy());
        const auto* back = dynamic_cast<const omu_InterfaceObj*>(found.get());
        // Indices count from 0 here, as in faces->Index(f), so the face found must carry the
        // loop's own f. An answer that is no scripting object counts as not found.
        if (back && Number(back->GetMember("index").get()) == f)
            ++facts.facesFoundBack;
        else if (facts.difference.empty())
            facts.difference = "findAt at the pointOn of face " + std::to_string(f) + " gave " +
                               (found ? found->AsString().CStr() : std::string("nothing"));
    }
    // The part holds a pointer to the local list, so the database must not keep its share of the
    // part after this function returns.
    mdb->SetLiveObject("geometry objects part", nullptr);
    return facts;
}
