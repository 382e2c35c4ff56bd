/*
 * Builds the part that the tests query, finds its components by position and names temporary
 * database files. The Part constructor starts the modules before it asks for a body, then puts the
 * model under instance 1000; the lookups search that same model and tag what they find with 1000.
 */
#include "gmu_test_support.h"

#include <cmath>

#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"

namespace gmu_test {

Part::Part(Body body) {
    vtp_fixtures::Start();
    static int counter = 0;
    if (counter == 0) {
        geu_initialize(counter);
        gmu_initialize(counter);
    }
    cax_BODY b = body == Body::Block           ? vtp_fixtures::BlockBody()
                 : body == Body::BlockTopSplit ? vtp_fixtures::BlockTopSplitBody(false)
                                               : vtp_fixtures::SeamedSheetBody();
    std::unique_ptr<gml_GeometricModel> m = vtp_fixtures::ModelOf(b, true);
    m->AddAndSynchPersIds(nullptr);
    // The raw pointer is kept before release hands the model to the evaluated geometry; from then
    // on Part only observes it.
    model = m.get();
    list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, m.release()));
}

gml_BaseIGC<gml_CoedgeGI> Part::Coedge(const gsl_Point& a, const gsl_Point& b, bool anyWay,
                                       const gml_FaceGI* face) const {
    gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*model, a, b, face);
    // The reversed direction is tried only after a to b has failed. If both fail, the result
    // carries a null component.
    if (!c && anyWay) c = vtp_fixtures::CoedgeFromTo(*model, b, a, face);
    return {1000, c};
}

gml_BaseIGC<gml_VertexGI> Part::Vertex(const gsl_Point& p) const { return {1000, vtp_fixtures::VertexAt(*model, p)}; }

gml_BaseIGC<gml_FaceGI> Part::Face(const gsl_Point& inside) const {
    return {1000, vtp_fixtures::FaceContaining(*model, inside)};
}

::testing::AssertionResult Near(const gsl_Point& p, double x, double y, double z, double tol) {
    // The tolerance applies to each axis by itself, so a point may lie up to tol * sqrt(3) away.
    if (std::fabs(p.X() - x) <= tol && std::fabs(p.Y() - y) <= tol && std::fabs(p.Z() - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.X() << ", " << p.Y() << ", " << p.Z() << ") is not (" << x << ", "
                                         << y << ", " << z << ")";
}

Mdb::Mdb() {
    static int n = 0;
    // The process id keeps parallel runs apart and the counter keeps objects of one run apart, as
    // in gmu_4711_1.mdb and gmu_4711_2.mdb.
    m_Path = (std::filesystem::temp_directory_path() /
              ("gmu_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".mdb"))
                 .string();
}

}  // namespace gmu_test
