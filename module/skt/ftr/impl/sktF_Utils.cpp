/*
 * Builds the rigid transform that seats a sketch on a plane and then lets a placement shift the
 * sketch within that plane. One function does the vector work from a plane and an up line, and
 * another feeds it a plane taken from a path sketch's tangent. The realignment stores the
 * unshifted transform in the sketch before it calls the placement, because the placement may
 * measure through it, and stores the shifted one afterwards. An outer function compares the axes
 * before and after and, when the sketch came out half turned, retries with the opposite
 * orientation or a reversed up line. The sketch itself carries the state between these steps, so a
 * failure can leave it with a new transform.
 */
#include "skt/ftr/impl/sktF_Utils.h"

#include <cstdlib>
#include <string>

#include "aci/impl/aci_caxDatum.h"
#include "app/atr/atr_Translate.h"
#include "app/cls/cls_PrettyPrintObject.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_PersistentVector.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/omi/omi_Timer.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_Utils.h"
#include "cax/impl/cax_GslConvert.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_BasePlacement.h"
#include "gml/impl/gml_BaseSketch.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace {

constexpr const char* kFile = "module/skt/ftr/impl/sktF_Utils";
constexpr int kEllipticEdge = 2;

// The bound is exclusive: Debug(1) needs a level of 2 or more.
bool Debug(int above) { return typ_DebugFlags::GetDebugFlags(643) > above; }

// The side test: the side vector has a length, points against the axis and is not at right
// angles to it.
bool AgainstSide(const gsl_Vector& axis, const gsl_Vector& side) {
    // When the up line's point is the centroid itself, the side vector has no length and the
    // default axis stays. The orthogonality test keeps a dot product that is negative by mere
    // round-off from turning the sketch.
    return side.W() > gsl_Util::GetTolerance() && axis.Dot(side) < 0 && !axis.IsOrthogonal(side);
}

// Rotation columns x, y, z (each made unit, so that an up line not lying in the plane still
// gives a rigid transform); the translation is kept.
void SetRotationVectors(gsl_Matrix& m, const gsl_Vector& x, const gsl_Vector& y, const gsl_Vector& z) {
    const gsl_Vector c[3] = {x.NormalizedCopy(), y.NormalizedCopy(), z.NormalizedCopy()};
    for (int col = 0; col < 3; ++col) {
        m.Set(0, col, c[col].StoredX());
        m.Set(1, col, c[col].StoredY());
        m.Set(2, col, c[col].StoredZ());
    }
}

gml_SketchOrientation Opposite(gml_SketchOrientation o) {
    switch (o) {
        case ON_RIGHT: return ON_LEFT;
        case ON_LEFT: return ON_RIGHT;
        case ON_TOP: return ON_BOTTOM;
        case ON_BOTTOM: return ON_TOP;
    }
    // A value that is none of the four is returned unchanged.
    return o;
}

// A sketch that holds no transform is treated as holding a default-built matrix, so callers need
// no null test.
gsl_Matrix TransformOf(const gml_BaseSketch& sketch) {
    const gsl_Matrix* m = sketch.RigidTransform();
    return m ? *m : gsl_Matrix();
}

void PrintMatrix(const gsl_Matrix& m) {
    gsl_PersistentMatrix pm;
    pm = m;
    pnt_debugPrint << cls_PrettyPrintObject(&pm, gsl_PersistentMatrix::TypeId());
}

}  // namespace

// Takes one axis from the up line, crosses it with the normal for the other, and reverses that one
// if it points away from the wanted side. Take normal (0,0,1), centroid at the origin and an up
// line through (2,0,0) along (0,1,0). ON_RIGHT gives x = (1,0,0), y = (0,1,0), so the line lies at
// sketch x = 2. ON_LEFT finds x against the side vector (-2,0,0), giving x = (-1,0,0), y =
// (0,-1,0), and the line lies at sketch x = -2.
bool sktF_MakeTransform(const gsl_Plane& plane, const gsl_StLine& up, gml_SketchOrientation orientation,
                        gsl_Matrix& result) {
    const gsl_Point c = plane.Centroid();
    result.SetTranslation(gsl_Vector(c.X(), c.Y(), c.Z()));
    const gsl_Vector n = plane.Direction().NormalizedCopy();
    gsl_Vector x, y;
    const gsl_Point q = up.PointOn();
    switch (orientation) {
        case ON_RIGHT:
        case ON_LEFT: {
            y = up.Direction().NormalizedCopy();
            x = y.Cross(n);
            const gsl_Vector s = orientation == ON_RIGHT ? gsl_Vector(c, q) : gsl_Vector(q, c);
            if (AgainstSide(x, s)) x = n.Cross(y);
            // The up axis is derived again from the final x, so it turns together with it and x, y
            // and the normal stay right-handed. It also brings y into the plane when the up line
            // is not quite in it.
            y = n.Cross(x);
            break;
        }
        case ON_TOP:
        case ON_BOTTOM: {
            x = up.Direction().NormalizedCopy();
            y = n.Cross(x);
            // The side vector runs from the centroid to the line for the top and the other way for
            // the bottom, so one test serves both. A line at y = 3 with ON_BOTTOM gives (0,-3,0),
            // y turns to (0,-1,0), and the line lies at sketch y = -3.
            const gsl_Vector s = orientation == ON_TOP ? gsl_Vector(c, q) : gsl_Vector(q, c);
            if (AgainstSide(y, s)) y = x.Cross(n);
            x = y.Cross(n);
            break;
        }
    }
    // The axes are not yet unit vectors here: their length is the sine of the angle between the up
    // line and the normal. The test must come before they are normalized, which would hide a
    // nearly parallel pair.
    if (x.W() < 1e-5 || y.W() < 1e-5) {
        if (Debug(1)) {
            pnt_PrettyPrint::StartDebug(kFile, 176);
            pnt_debugPrint << "sktF_MakeTransform: up direction is parallel to plane normal" << "\n";
            pnt_PrettyPrint::EndDebug();
        }
        return false;
    }
    SetRotationVectors(result, x, y, n);
    return true;
}

bool sktF_MakeTransformFromPath(const gml_BaseSketch* path, const gsl_StLine& up, gml_SketchOrientation orientation,
                                bool forward, gsl_Matrix& result) {
    gsl_Point p;
    gsl_Vector t;
    if (!path || !path->TangentAtProfileStart(p, t)) return false;
    // Reversing the tangent reverses the plane's normal, so the sketch faces the other way along
    // the path.
    if (!forward) t = -t;
    const gsl_Matrix m = TransformOf(*path);
    gsl_Plane plane;
    plane.SetPointOn(m.Transform(p));
    plane.SetDirection(t.RotateAndTransform(m));
    return sktF_MakeTransform(plane, up, orientation, result);
}

bool sktF_RealignSketchOrientation(ftr_Feature* feature, const ftr_FeatureList& list, gml_BaseSketch& sketch,
                                   gml_BasePlacement& placement, const gsl_Plane& plane, const gsl_StLine& up,
                                   gml_SketchOrientation orientation, bool checkJournal) {
    // Has to be read before the first SetRigidTransform, since the journal check below compares
    // against what the sketch held on entry.
    const gsl_Matrix stored = TransformOf(sketch);
    gsl_Matrix m;
    if (!sktF_MakeTransform(plane, up, orientation, m)) return false;
    sketch.SetRigidTransform(m);
    if (!placement.Regenerate(feature, const_cast<ftr_FeatureList*>(&list))) {
        if (Debug(1)) pnt_debugPrint << "Placement failed" << "\n";
        return false;
    }
    // The offset is in sketch axes and is turned into model axes by the transform just set. With
    // sketch x along model y and sketch y along model -x, the offset (3, -2, 0) becomes (2, 3, 0).
    const gsl_Vector o = placement.GetOffset().RotateAndTransform(TransformOf(sketch));
    const gsl_Point c = plane.Centroid();
    // The translation is built again from the centroid rather than added to the old one, so
    // repeated realignments do not accumulate offsets.
    m.SetTranslation(gsl_Vector(c.X() + o.StoredX(), c.Y() + o.StoredY(), c.Z() + o.StoredZ()));
    sketch.SetRigidTransform(m);
    if (feature && feature->InCreateMode() && checkJournal && !(m == stored)) {
        cmdC_WIP::Get().Warning(atr_TranslatedString(
            "Sorry, re-evaluated sketch transform does not match journaled transform. Cannot use this sketch"));
        if (Debug(1)) {
            pnt_PrettyPrint::StartDebug(kFile, 311);
            pnt_debugPrint << "Evaluated transformation matrix" << "\n";
            PrintMatrix(m);
            pnt_debugPrint << "\n" << "Stored transformation matrix" << "\n";
            PrintMatrix(stored);
            pnt_debugPrint << "\n";
            pnt_PrettyPrint::EndDebug();
        }
        return false;
    }
    return true;
}

bool sktF_RealignSketch(ftr_Feature* feature, const ftr_FeatureList& list, gml_BaseSketch& sketch,
                        gml_BasePlacement& placement, const gsl_Plane& plane, const gsl_StLine& up,
                        gml_SketchOrientation& orientation, bool checkJournal) {
    // Kept from before the realignment, which overwrites the sketch's transform.
    const gsl_Matrix old = TransformOf(sketch);
    bool r = sktF_RealignSketchOrientation(feature, list, sketch, placement, plane, up, orientation, checkJournal);
    if (!r) return false;
    const gsl_Matrix now = TransformOf(sketch);
    if (feature && feature->InCreateMode()) return r;
    const gsl_Vector oldYFlipped = old.NewYAxis() * -1.0;
    // An unchanged normal with a reversed y axis means a half turn about the normal; x is then
    // reversed too. Any other change is accepted as it is.
    if (!(now.NewZAxis() == old.NewZAxis()) || !(now.NewYAxis() == oldYFlipped)) return r;

    // The sketch came out turned half a turn: try the opposite orientation.
    const std::string name = feature ? feature->GetName() : std::string();
    if (Debug(1)) pnt_debugPrint << "Flipping orientation on feature " << name << "\n";
    const gml_SketchOrientation given = orientation;
    orientation = Opposite(orientation);
    r = sktF_RealignSketchOrientation(feature, list, sketch, placement, plane, up, orientation, checkJournal);
    // The sketch is examined rather than r. If y is no longer reversed, the switched orientation
    // stays with the caller even when r is false.
    if (!(TransformOf(sketch).NewYAxis() == oldYFlipped)) return r;

    // The switch did not help.
    orientation = given;
    const gsl_Vector s(plane.Centroid(), up.PointOn());
    // A line whose point is the centroid names no side, so both orientations give the same axes.
    // Reversing the line's direction is then what turns the sketch by half a turn.
    if (!(s.W() > gsl_Util::GetTolerance())) {
        if (Debug(1)) pnt_debugPrint << "Flipping up direction on V62 feature " << name << "\n";
        gsl_StLine reversed(up);
        reversed.SetDirection(up.Direction() * -1.0);
        return sktF_RealignSketchOrientation(feature, list, sketch, placement, plane, reversed, orientation,
                                             checkJournal);
    }
    // The sketch still holds the result of the switched attempt, so it is realigned once more with
    // the orientation given.
    return sktF_RealignSketchOrientation(feature, list, sketch, placement, plane, up, orientation, checkJournal);
}
