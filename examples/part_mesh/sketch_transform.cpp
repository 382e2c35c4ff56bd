/*
 * Stores a sketch placement that refers to a planar face and a straight edge, then reads it back
 * and measures whether it puts a sketch on that face. The first half picks the face and edge and
 * saves the transform; its list and database handle end with their block. The second half loads
 * the part again, regenerates the stored transform on a sketch held by a carrier feature, and
 * compares the result with the face. Only the face number passes from one half to the other. A
 * failed step returns early with its reason, leaving the later flags false.
 */
#include "sketch_transform.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "aci/impl/aci_InterfaceState.h"
#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gcu/impl/gcu_Transform.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gmu/impl/gmu_Feature.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "ske/impl/ske_Sketch.h"

namespace {

constexpr unsigned kSketchId = 1;
constexpr double kTol = 1e-6;

// The feature that carries the old sketch the transform places.
class SketchCarrier : public gmu_Feature {
public:
    explicit SketchCarrier(ftr_FeatureList* list) : gmu_Feature(list) {}
    SketchCarrier(const SketchCarrier&) = default;
    ftr_Feature* Copy() const override { return new SketchCarrier(*this); }
    bool IsOk(bool) const override { return true; }
    // Has nothing to compute: the sketch is placed by the explicit gcu_Transform::Regenerate call,
    // not by this feature.
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    using gmu_Feature::SetSketch;
};

// Needed once for each list, since the references to instance 1000 are resolved against the list
// they are used with.
gml_GeometricModel* InstallPart(ftr_FeatureList& list, bas_Mdb& mdb) {
    auto* model = mdb.LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");
    list.EvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model));
    return model;
}

// Returns a face number counted from 1, which leaves 0 free to mean that no planar face was found.
int LargestPlanarFace(const gml_GeometricModel& model) {
    int best = 0;
    double area = 0;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        const gml_FaceGI* face = model.GetFace(f);
        if (face->Type() != 1) continue;
        const double a = face->GetArea(1e-6);
        // The strict comparison keeps the first of equal faces: areas 4, 9, 9 give face 2.
        if (a > area) area = a, best = f;
    }
    return best;
}

// A straight coedge (curve kind 1) of the face; for a face bounded by curves only, a straight
// coedge of the part not parallel to the face's normal (the sketch's up is its direction
// projected onto the plane).
const gml_CoedgeGI* StraightEdgeFor(const gml_GeometricModel& model, const gml_FaceGI* face) {
    for (int i = 1; const gml_CoedgeGI* c = model.GetCoedge(i); ++i)
        if (c->GetFacePtr() == face && c->Type() == 1) return c;
    gsl_Point centroid;
    gsl_Vector normal;
    face->GetCentroidAndNormal(centroid, normal, 1e-6);
    const gsl_Vector n = normal.NormalizedCopy();
    for (int i = 1; const gml_CoedgeGI* c = model.GetCoedge(i); ++i) {
        if (c->Type() != 1) continue;
        gsl_Point a, b;
        c->StartPoint(a);
        c->EndPoint(b);
        const gsl_Vector d(a, b);
        // The dot product of unit vectors is the cosine of their angle: 0 for an edge lying in the
        // plane, 1 for one along the normal, which would project to nothing. The limit 0.99
        // demands about 8 degrees between edge and normal. The kTol test stands first so that a
        // vector failing it is not normalized.
        if (d.W() > kTol && std::fabs(d.NormalizedCopy().Dot(n)) < 0.99) return c;
    }
    return nullptr;
}

const char* Name(gml_SketchOrientation o) {
    switch (o) {
        case ON_RIGHT: return "ON_RIGHT";
        case ON_LEFT: return "ON_LEFT";
        case ON_TOP: return "ON_TOP";
        case ON_BOTTOM: return "ON_BOTTOM";
    }
    return "?";
}

}  // namespace

SketchTransformFacts KeepSketchTransform(const std::string& database) {
    SketchTransformFacts facts;
    {
        ftr_FeatureList list;
        std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
        const gml_GeometricModel* model = InstallPart(list, *mdb);
        facts.face = LargestPlanarFace(*model);
        // Face 0 becomes null without asking the model for it, and that null later selects which
        // of the two reasons is reported.
        const gml_FaceGI* face = facts.face ? model->GetFace(facts.face) : nullptr;
        const gml_CoedgeGI* edge = face ? StraightEdgeFor(*model, face) : nullptr;
        if (!edge) {
            facts.difference = face ? "the part has no straight edge to give the sketch its up direction" : "the part has no planar face";
            return facts;
        }
        const gmu_Plane plane(gml_BaseIGC<gml_FaceGI>(1000, face), list, false, true);
        const gmu_StLine up(gml_BaseIGC<gml_CoedgeGI>(1000, edge), list, false);
        mdb->Save("sketchTransform", gcu_Transform(plane, up, ON_RIGHT));
    }
    ftr_FeatureList list;
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    const gml_GeometricModel* model = InstallPart(list, *mdb);
    std::unique_ptr<gcu_Transform> read(mdb->LoadRoot<gcu_Transform>("sketchTransform"));
    // The null test must come first, as the other two calls go through the pointer.
    facts.stored = read && read->HasPlane() && read->HasUpDirn();
    if (!facts.stored) {
        facts.difference = "the transform came back without its plane or up direction";
        return facts;
    }
    // The cast relies on Insert giving back the very object it was handed.
    auto* carrier = static_cast<SketchCarrier*>(list.Insert(new SketchCarrier(&list)));
    auto* sketch = new ske_Sketch(nullptr, 100.0, -1.0);
    sketch->SetID(kSketchId);
    // The carrier must hold the sketch before the transform is regenerated with both.
    carrier->SetSketch(sketch, 0);
    facts.regenerated = read->Regenerate(list, *sketch, *carrier);
    if (!facts.regenerated) {
        facts.difference = cax_GetErrorString();
        return facts;
    }
    facts.orientation = Name(read->Orientation());
    gsl_Point centroid;
    gsl_Vector normal;
    // The number was chosen on the first load of the part, so this relies on both loads numbering
    // the faces alike.
    model->GetFace(facts.face)->GetCentroidAndNormal(centroid, normal, 1e-6);
    const gsl_Matrix& placed = *sketch->RigidTransform();
    const gsl_Vector z = placed.NewZAxis(), n = normal.NormalizedCopy();
    // The inner fabs lets the sketch face either way: a dot product of 1 or -1 gives a deviation
    // of 0, while a perpendicular axis gives 1 and fails.
    const bool parallel = std::fabs(std::fabs(z.Dot(n)) - 1) < kTol;
    const gsl_Point o = placed.NewOrigin();
    // Projecting the offset onto the unit normal gives the distance from the face's plane, so a
    // shift within the plane does not count. The tolerance grows with the centroid's distance from
    // gsl_Point(): at 99 it is 1e-4.
    const bool inPlane = std::fabs(gsl_Vector(centroid, o).Dot(n)) < kTol * (1 + centroid.GetDistance(gsl_Point()));
    facts.onFace = parallel && inPlane;
    if (!facts.onFace) facts.difference = "the sketch does not lie on the face";
    return facts;
}
