/*
 * Puts a sketch on a block's top face, ties one sketch corner to a model vertex and checks that
 * the two coincide, first where the block stands and again after its instance has moved. The part
 * instance goes into the feature list first, and its evaluated geometry is stored under the
 * instance's id. The sketch feature then uses that id for its parent, its plane and its up line.
 * Regenerating the list brings the references up to date and realigns the sketch, and the report
 * afterwards compares both points in the same space.
 */
#include "placement_steps.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/gsl/gsl_Matrix.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Feature.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "skt/ftr/impl/sktF_Placement.h"
#include "skt/ftr/impl/sktF_Utils.h"

namespace {

// Largest distance, in model units, at which two points or heights still count as equal.
constexpr double kTol = 1e-6;
// The sketch, the feature's placement and the lookup during regeneration must all use this same
// id; otherwise the sketch is not found and the realignment fails.
constexpr unsigned kSketchId = 1;

bool Near(const gsl_Point& a, const gsl_Point& b) { return a.GetDistance(b) < kTol; }

// A sketch-based feature whose regeneration brings its references up to date and realigns its
// old sketch on their plane and up line.
class PlacedSketchFeature : public gmu_Feature {
public:
    explicit PlacedSketchFeature(ftr_FeatureList* list) : gmu_Feature(list) {}
    // The plane and up line are copied as objects of their own, so both must be set before a
    // feature is copied. The ok flag is not carried over: a copy starts as not ok until it is
    // regenerated.
    PlacedSketchFeature(const PlacedSketchFeature& other)
        : gmu_Feature(other),
          plane(static_cast<gmu_Plane*>(other.plane->Copy())),
          up(static_cast<gmu_StLine*>(other.up->Copy())),
          placement(other.placement),
          orientation(other.orientation) {}
    ftr_Feature* Copy() const override { return new PlacedSketchFeature(*this); }
    bool IsOk(bool) const override { return ok; }
    bool Regenerate(ftr_FeatureList* list, bool) override {
        auto* sketch = static_cast<ske_Sketch*>(GetSketchWithId(kSketchId));
        // The order matters: the plane and up line are refreshed first, because the realignment
        // reads them. The chain stops at the first failure, so a sketch is never realigned on
        // references that could not be updated.
        ok = list && sketch && plane->Regenerate(list) && up->Regenerate(list) &&
             sktF_RealignSketch(this, *list, *sketch, placement, *plane, *up, orientation, false);
        return ok;
    }
    using gmu_Feature::SetSketch;

    std::unique_ptr<gmu_Plane> plane;
    std::unique_ptr<gmu_StLine> up;
    sktF_Placement placement{kSketchId};
    gml_SketchOrientation orientation = ON_RIGHT;
    // Outcome of the latest regeneration, false until the first one.
    bool ok = false;
};

// Finds the face by geometry: its centroid must lie at z = 10 and its unit normal must point
// within 60 degrees of +z. Indices start at 1, and a null face ends the search, as in the two
// lookups below.
const gml_FaceGI* TopFace(const gml_GeometricModel& model) {
    for (int i = 1; gml_FaceGI* f = model.GetFace(i); ++i) {
        gsl_Point c;
        gsl_Vector n;
        f->GetCentroidAndNormal(c, n, 0.8);
        if (f->Type() == 1 && std::fabs(c.Z() - 10) < kTol && n.NormalizedCopy().GetZ() > 0.5) return f;
    }
    return nullptr;
}

const gml_CoedgeGI* EdgeOf(const gml_GeometricModel& model, const gml_FaceGI* face, const gsl_Point& a,
                           const gsl_Point& b) {
    for (int i = 1; gml_CoedgeGI* c = model.GetCoedge(i); ++i) {
        // The neighbouring side face has a coedge between the same two points, so the ends alone
        // would not tell which face the result belongs to.
        if (c->GetFacePtr() != face) continue;
        gsl_Point s, e;
        c->StartPoint(s);
        c->EndPoint(e);
        // Either direction is accepted, since the caller does not know which way the coedge runs.
        if ((Near(s, a) && Near(e, b)) || (Near(s, b) && Near(e, a))) return c;
    }
    return nullptr;
}

const gml_VertexGI* VertexAt(const gml_GeometricModel& model, const gsl_Point& p) {
    for (int i = 1; gml_VertexGI* v = model.GetVertex(i); ++i) {
        gsl_Point q;
        v->GetCoords(q);
        if (Near(p, q)) return v;
    }
    return nullptr;
}

// Prints the placement and the tied vertex beside the model vertex; true when they agree.
bool Report(const char* when, const ftr_FeatureList& list, unsigned instance, const PlacedSketchFeature& feature,
            const ske_Sketch& sketch, int tied, const gml_VertexGI& corner) {
    const gsl_Matrix& t = *sketch.RigidTransform();
    const gsl_Vector offset = feature.placement.GetOffset();
    const gsl_Vector x = t.NewXAxis(), y = t.NewYAxis();
    const gsl_Point o = t.NewOrigin();
    const gsl_Point c = feature.plane->Centroid();
    // The tied vertex is stored in sketch coordinates; the sketch's transform takes it to the
    // space where the model vertex is compared.
    const gsl_Point at = t.Transform(sketch.GetVert(tied)->Coords());
    gsl_Point model;
    corner.GetCoords(model);
    // The model vertex keeps its part coordinates, so the instance's transform is applied to a
    // copy: with the block moved by (5, -3, 2), the corner (10, -10, 10) becomes (15, -13, 12).
    model.Transform(list.ConstEvaluatedRep().GetTransform(instance));
    // A matching position is not enough: the regeneration must have succeeded too, or a sketch
    // left from an earlier alignment could pass.
    const bool on = feature.ok && Near(at, model);
    std::printf("  %s: %s; sketch x axis (%.4f, %.4f, %.4f), y axis (%.4f, %.4f, %.4f), origin (%.4f, %.4f, %.4f)\n",
                when, feature.ok ? "realigned" : "realignment FAILED", x.StoredX(), x.StoredY(), x.StoredZ(),
                y.StoredX(), y.StoredY(), y.StoredZ(), o.X(), o.Y(), o.Z());
    std::printf("  %s: plane centroid (%.4f, %.4f, %.4f), placement offset (%.4f, %.4f, %.4f); tied vertex %d at "
                "(%.4f, %.4f, %.4f), model vertex (%.4f, %.4f, %.4f): %s\n",
                when, c.X(), c.Y(), c.Z(), offset.StoredX(), offset.StoredY(), offset.StoredZ(), tied, at.X(), at.Y(),
                at.Z(), model.X(), model.Y(), model.Z(), on ? "on it" : "OFF IT");
    return on;
}

}  // namespace

bool RunSketchPlacement(cax_BODY body) {
    ftr_FeatureList list;
    auto* instance = static_cast<ftr_PartInstance*>(list.Insert(new ftr_PartInstance(&list, gsl_Matrix())));
    // The id is read after the insertion and links everything below to this instance: geometry,
    // transform, parent, references and the tie.
    const unsigned id = instance->GetID();
    auto* model = new gml_GeometricModel(&body);
    model->AddAndSynchPersIds(nullptr);
    list.GetEvaluatedRep().SetGeom(id, new brp_EvaluatedGeom(id, model));
    list.GetEvaluatedRep().SetTransform(id, gsl_Matrix());

    // The top face, its edge at y = 10 (the up line) and its corner at (10, -10, 10) (the tie).
    const gml_FaceGI* top = TopFace(*model);
    // The edge is searched only when the face was found; a missing face, edge or corner is
    // reported together below.
    const gml_CoedgeGI* edge = top ? EdgeOf(*model, top, gsl_Point(-10, 10, 10), gsl_Point(10, 10, 10)) : nullptr;
    const gml_VertexGI* corner = VertexAt(*model, gsl_Point(10, -10, 10));
    if (!top || !edge || !corner) {
        std::printf("sketch placement: the block's top face, its edge or its corner not found\n");
        return false;
    }
    auto* feature = static_cast<PlacedSketchFeature*>(list.Insert(new PlacedSketchFeature(&list)));
    feature->AppendParentID(id, true);
    feature->plane = std::make_unique<gmu_Plane>(gml_BaseIGC<gml_FaceGI>(id, top), list, false, true);
    feature->up = std::make_unique<gmu_StLine>(gml_BaseIGC<gml_CoedgeGI>(id, edge), list, false);

    // The rectangle, and a reference line of the model's edge x = 10 ending at the tied corner: the
    // rectangle's first corner shares its vertex, the one tie of the sketch.
    auto* sketch = new ske_Sketch(nullptr, 100.0, -1.0);
    sketch->SetID(kSketchId);
    feature->SetSketch(sketch, 0);
    const int reference = sketch->CreateLine(gsl_Point(-3, 0, 0), gsl_Point(0, 0, 0), BACKGROUND, 0);
    const gsl_Point corners[4] = {gsl_Point(0, 0, 0), gsl_Point(4, 0, 0), gsl_Point(4, 3, 0), gsl_Point(0, 3, 0)};
    int sides = 0;
    // Each side adds 1 when its creation returns a nonzero id, so 4 means that all were drawn; the
    // modulo leads the last side back to (0, 0, 0).
    for (int i = 0; i < 4; ++i) sides += sketch->CreateLine(corners[i], corners[(i + 1) % 4], FOREGROUND, 0) != 0;
    if (!reference || sides != 4) {
        std::printf("sketch placement: the rectangle or its reference line not drawn\n");
        return false;
    }
    const auto* line = static_cast<const ske_Line*>(sketch->GetGeom(reference));
    // The reference line was drawn from (-3, 0) to (0, 0), so its second handle is the vertex at
    // the rectangle's first corner.
    const int tied = static_cast<int>(line->GetHandle2nd()->GetID());
    // The tie has to be in place before the first regeneration, which is to bring this vertex from
    // (0, 0) in the sketch onto the model corner.
    sketch->AssociateVertexToBackground(tied, new geu_VtxDescriptor(corner, id));
    std::printf("sketch placement: old sketch of a 4 x 3 rectangle (%d geometries, %d vertices) on the block's top "
                "face, up line along its edge y = 10, corner vertex %d tied to the model vertex (10, -10, 10)\n",
                sketch->NmrGeoms(), sketch->NmrVertices(), tied);

    list.Regenerate(true);
    const bool placed = Report("placed", list, id, *feature, *sketch, tied, *corner);

    // Only the instance is changed here; the sketch is not touched directly and has to follow
    // through the regeneration.
    instance->SetTransform(gsl_Matrix::Translation(gsl_Vector(5, -3, 2)));
    list.Regenerate(true);
    const bool followed = Report("block moved by (5, -3, 2)", list, id, *feature, *sketch, tied, *corner);
    std::printf("  the tied vertex lies on the model vertex before and after the move: %s\n",
                placed && followed ? "yes" : "no");
    return placed && followed;
}
