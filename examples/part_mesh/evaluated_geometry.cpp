/*
 * Stores a part's evaluated geometry as its own database record and checks that it survives the
 * round trip. A first pass loads the model, notes its counts and box, wraps it and saves it; a
 * second pass opens the database again, loads the wrapper and compares. The order of the checks
 * matters: whether the model is still unloaded has to be asked before anything fetches it. The
 * display data is built last, from the model just read, and the first failed check gives the
 * difference text.
 */
#include "evaluated_geometry.h"

#include <memory>
#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/omi/omi_Singleton.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

constexpr unsigned kPart = 1000;
// The root name used for both saving and loading; the two must agree.
const char* const kRoot = "evaluated geometry";

// A snapshot by value of what identifies a model here, so it can be compared after the list that
// held the model is gone.
struct ModelCounts {
    int faces = 0, edges = 0, vertices = 0, cells = 0;
    gsl_BBox box;
    explicit ModelCounts(const gml_GeometricModel& m)
        : faces(m.NumberOfFaces()), edges(m.NumberOfEdges()), vertices(m.GetComps(VERTEX_TYPE).length()),
          cells(m.GetComps(CELL_TYPE).length()), box(m.GetBBox()) {}
    // Box corners are compared without a tolerance of this code's own, because storing and reading
    // should not change a coordinate.
    bool operator==(const ModelCounts& o) const {
        return faces == o.faces && edges == o.edges && vertices == o.vertices && cells == o.cells &&
               box.Min() == o.box.Min() && box.Max() == o.box.Max();
    }
};

}  // namespace

EvaluatedGeometryFacts KeepEvaluatedGeometry(const std::string& database) {
    // The evaluated geometry's class is registered here until the b-rep module registers it.
    ftr_EvaluatedData::RegisterClasses();
    // Has to come before the save and the load below, which deal in records of this class.
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&brp_EvaluatedGeom::BuildClassMetadata, 3);
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(brp_EvaluatedGeom::TypeId());

    EvaluatedGeometryFacts facts;
    facts.record = md ? md->Name() : std::string();
    // Declared outside the block so that the counts outlive the first database handle and its
    // feature list.
    std::unique_ptr<ModelCounts> stored;
    {
        std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
        auto* model = mdb->LoadRoot<gml_GeometricModel>("part");
        if (!model) throw std::runtime_error("the database holds no part");
        stored = std::make_unique<ModelCounts>(*model);
        ftr_FeatureList list;
        list.EvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
        const brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(list.EvaluatedRep().GetGeom(kPart));
        mdb->Save(kRoot, *geom);
    }
    facts.faces = stored->faces;
    facts.edges = stored->edges;
    facts.vertices = stored->vertices;
    facts.cells = stored->cells;

    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    brp_EvaluatedGeom* read = mdb->LoadRoot<brp_EvaluatedGeom>(kRoot);
    if (!read) {
        facts.difference = "the evaluated geometry did not come back";
        return facts;
    }
    ftr_FeatureList list;
    list.EvaluatedRep().SetGeom(kPart, read);
    // Asked before ConstGetGM, because that call is what brings the model in; afterwards the
    // answer would say nothing about deferred loading.
    facts.unreadUntilAsked = !read->IsGeomLoaded();
    const gml_GeometricModel* model = read->ConstGetGM();
    if (!model) {
        facts.difference = "the evaluated geometry came back without its model";
        return facts;
    }
    facts.sameModel = ModelCounts(*model) == *stored;

    gdy_DisplayRep rep;
    gsl_BBox box;
    // Needs the geometry already set in this list, whose evaluated representation supplies the
    // instance's transform.
    read->AppendDisplayData(rep, list, kPart, box, list.ConstEvaluatedRep().GetTransform(kPart));
    std::vector<unsigned> ids;
    rep.GetDisplayDataIds(ids);
    for (unsigned id : ids)
        if (const auto* display = dynamic_cast<const brp_DisplayGeom*>(rep.GetGeom(id)); display && id == kPart) {
            ++facts.displayGeoms;
            facts.bodies += display->NumBodies();
            // The body is looked up by the model's own id; a missing one leaves the flag false.
            const brp_Body* body = display->GetBody(static_cast<unsigned>(model->GetPID()));
            facts.bodyBoxIsModels = body && body->Model() == model && body->BBox().Min() == model->GetBBox().Min() &&
                                    body->BBox().Max() == model->GetBBox().Max();
        }
    // Ordered from cause to consequence: a model read too early is reported before wrong counts,
    // and those before a wrong display. Only one reason is kept.
    if (!facts.unreadUntilAsked)
        facts.difference = "the model was read before it was asked for";
    else if (!facts.sameModel)
        facts.difference = "the model came back with other counts or another box";
    else if (facts.displayGeoms != 1 || facts.bodies != 1 || !facts.bodyBoxIsModels)
        facts.difference = "the display data is not one body with the model's box";
    return facts;
}
