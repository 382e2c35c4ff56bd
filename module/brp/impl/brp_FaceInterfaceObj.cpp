/*
 * Answers script queries about a single face: its size, curvature, normal, neighbours and mesh
 * entities. A script call lands in a FaceHandlers function, which reads the arguments and calls
 * the matching query method of the face object. The geometric queries work in the model's own
 * frame and carry points and directions through Placement() into the owner's frame on the way out;
 * points given by the script take the opposite way in OnFace. The constructors fix the text suffix
 * from which FullRepr builds the face's script expression. The array classes at the end set up
 * sequences of faces on a common base.
 */
#include "brp/impl/brp_FaceInterfaceObj.h"

#include <cmath>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimDictionary.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_Side.h"
#include "brp/impl/brp_Utils.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_TopologyQuery.h"

namespace {

// One hook for the whole process, null until brp_SetFaceMeshQuery is called. GetMeshEntities looks
// at it on each call, so it may be set after face objects exist.
brp_FaceMeshQuery g_MeshQuery = nullptr;

// Does not return, so callers use it as a guard and the code after it may rely on the tested
// condition.
[[noreturn]] void Raise(const char* text) { nex_TextException(atr_String(text)).Throw("brp/impl/brp_FaceInterfaceObj", 0); }

omu_PrimTuple* Triple(double x, double y, double z) {
    auto* t = new omu_PrimTuple(3);
    t->Set(0, new omu_PrimFloat(x));
    t->Set(1, new omu_PrimFloat(y));
    t->Set(2, new omu_PrimFloat(z));
    return t;
}

// The chain stops at the first element that cannot be read as a number. End() is part of the test,
// so three readable numbers alone are not enough. The context names the script method in the
// message.
gsl_Point ReadPoint(const omu_PrimTuple& t, const char* context) {
    double xyz[3];
    t.Begin();
    if (!(t.Get(xyz[0]) && t.Get(xyz[1]) && t.Get(xyz[2]) && t.End()))
        throw omu_ValueErrorException(atr_String((std::string(context) + ": point should be a tuple of three floats").c_str()));
    return gsl_Point(xyz[0], xyz[1], xyz[2]);
}

// Self casts without a check. That holds because kFaceMethods and kFaceMembers are attached only
// by brp_FaceInterfaceObj::Describe; do not give these tables to another type.
struct FaceHandlers {
    static const brp_FaceInterfaceObj& Self(const omu_InterfaceObj& o) { return static_cast<const brp_FaceInterfaceObj&>(o); }
    static omu_Primitive* Size(omu_InterfaceObj& o, omu_Arguments& a) {
        bool print = true;
        a.Begin("getSize");
        a.Optional();
        a.Get("printResults", print);
        a.End();
        return new omu_PrimFloat(Self(o).GetSize(print));
    }
    static omu_Primitive* Radius(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getRadius");
        a.End();
        return Self(o).GetRadius();
    }
    // Accepts either a point or a u,v pair. The point form is tried first, and a value error there
    // means the arguments are read again as u and v after Alternative().
    static omu_Primitive* Curvature(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getCurvature");
        const omu_PrimTuple* point = nullptr;
        bool byPoint = false;
        try {
            byPoint = a.Get("point", point);
            a.End();
        } catch (const omu_ValueErrorException&) {
            // Get may already have set this to true before End() threw, so it must be put back or
            // the point form would be taken.
            byPoint = false;
        }
        if (byPoint) {
            // Read outside the try block on purpose: a malformed point raises its own error
            // instead of being retried as u and v.
            const gsl_Point p = ReadPoint(*point, "getCurvature");
            return Self(o).GetCurvature(&p, 0, 0);
        }
        a.Alternative();
        double u = 0, v = 0;
        a.Get("uParam", u);
        a.Get("vParam", v);
        a.End();
        return Self(o).GetCurvature(nullptr, u, v);
    }
    static omu_Primitive* Centroid(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getCentroid");
        a.End();
        return Self(o).GetCentroid();
    }
    static omu_Primitive* Normal(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getNormal");
        a.Optional();
        const omu_PrimTuple* point = nullptr;
        a.Get("point", point);
        a.End();
        // An empty tuple counts as no point, the same as leaving the argument out.
        if (point && point->Size() > 0) {
            const gsl_Point p = ReadPoint(*point, "getNormal");
            return Self(o).GetNormal(&p);
        }
        return Self(o).GetNormal(nullptr);
    }
    // Wraps a query method without arguments as a handler. The method is a template argument, so
    // each use is an ordinary function that fits the method table.
    template <omu_Primitive* (brp_FaceInterfaceObj::*F)() const>
    static omu_Primitive* Plain(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin();
        a.End();
        return (Self(o).*F)();
    }
    // Shared by getNodes and getElementFaces, which differ only in the flag and the name used for
    // argument errors. Both sides are asked for by default.
    static omu_Primitive* Mesh(omu_InterfaceObj& o, omu_Arguments& a, bool nodes) {
        brp_SideEnum side(brp_BOTH_SIDES);
        a.Begin(nodes ? "getNodes" : "getElementFaces");
        a.Optional();
        a.Get("faceSide", side);
        a.End();
        return Self(o).GetMeshEntities(side.Get(), nodes);
    }
    static omu_Primitive* ElementFaces(omu_InterfaceObj& o, omu_Arguments& a) { return Mesh(o, a, false); }
    static omu_Primitive* Nodes(omu_InterfaceObj& o, omu_Arguments& a) { return Mesh(o, a, true); }
    static omu_Primitive* PointOn(const omu_InterfaceObj& o) { return Self(o).PointOn(); }
    static omu_Primitive* Index(const omu_InterfaceObj& o) { return Self(o).IndexNumber(); }
};
// The null entry marks the end of the table and must stay last.
const omu_MethodTableEntry kFaceMethods[] = {
    {"getSize", &FaceHandlers::Size},
    {"getRadius", &FaceHandlers::Radius},
    {"getCurvature", &FaceHandlers::Curvature},
    {"getCentroid", &FaceHandlers::Centroid},
    {"getEdges", &FaceHandlers::Plain<&brp_FaceInterfaceObj::GetEdges>},
    {"getVertices", &FaceHandlers::Plain<&brp_FaceInterfaceObj::GetVertices>},
    {"getCells", &FaceHandlers::Plain<&brp_FaceInterfaceObj::GetCells>},
    {"getNormal", &FaceHandlers::Normal},
    {"getElementFaces", &FaceHandlers::ElementFaces},
    {"getNodes", &FaceHandlers::Nodes},
    {nullptr, nullptr}};
const omu_MemberTableEntry kFaceMembers[] = {
    {"pointOn", &FaceHandlers::PointOn, nullptr}, {"index", &FaceHandlers::Index, nullptr}, {nullptr, nullptr, nullptr}};

}  // namespace

void brp_SetFaceMeshQuery(brp_FaceMeshQuery query) { g_MeshQuery = query; }
brp_FaceMeshQuery brp_GetFaceMeshQuery() { return g_MeshQuery; }

// The suffix is settled here once, so a later change of the journal option does not alter this
// object's expression. In the findAt form the outer tuple's own parentheses serve as the call's
// parentheses: the point is the first argument, and the side vector is the second only when its
// length is not zero.
brp_FaceInterfaceObj::brp_FaceInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point,
                                           const gsl_Vector& side)
    : brp_GeomInterfaceObj(owner, hit, point), m_Side(side) {
    if (sesC_JournalOptions::GetRecoverGeometry() != 0) {
        m_Suffix = DefaultSuffix();
    } else {
        omu_PrimTuple outer(0);
        outer.Append(brp_PointTuple(point));
        if (side.Length() != 0) {
            auto* v = new omu_PrimTuple(3);
            v->Set(0, brp_ScriptNumber(side.StoredX()));
            v->Set(1, brp_ScriptNumber(side.StoredY()));
            v->Set(2, brp_ScriptNumber(side.StoredZ()));
            outer.Append(v);
        }
        m_Suffix = cow_String(std::string(".findAt") + outer.AsString().CStr());
    }
    Describe();
}

// No point is at hand for a findAt expression, so the default suffix is used whatever the journal
// option says.
brp_FaceInterfaceObj::brp_FaceInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit)
    : brp_GeomInterfaceObj(owner, hit), m_Suffix(DefaultSuffix()) {
    Describe();
}

brp_FaceInterfaceObj::~brp_FaceInterfaceObj() = default;

void brp_FaceInterfaceObj::Describe() { DescribeType(TypeName(), kFaceMethods, kFaceMembers, nullptr, nullptr); }

cow_String brp_FaceInterfaceObj::FullRepr() const {
    return cow_String(std::string(OwnerPath().CStr()) + ".faces" + m_Suffix.CStr());
}

// The face is looked up again on every call rather than kept, so a query sees the current
// geometry. A face that can no longer be found ends in Gone(), which must not return, as the
// pointer is used right after.
const gml_FaceGI& brp_FaceInterfaceObj::Face() const {
    const gml_FaceGI* face = brp_GetFaceGI(Rep(), Hit());
    if (!face) Gone();
    return *face;
}

// The point and the vector, if asked for, become separate entries of the result, the vector scaled
// to unit length. Without the flag the vector is ignored and the tuple has the point alone.
omu_Primitive* brp_FaceInterfaceObj::MakePointResult(const gsl_Point& point, const gsl_Vector& vector, bool withVector) const {
    const gsl_Matrix placement = Placement();
    gsl_Point p = point;
    p.Transform(placement);
    auto* out = new omu_PrimTuple(0);
    out->Append(brp_PointTuple(p));
    if (withVector) out->Append(brp_UnitTuple(vector.RotateAndTransform(placement)));
    return out;
}

// The normal is evaluated and returned only for a two-sided face; otherwise the script gets a
// tuple with just the point.
omu_Primitive* brp_FaceInterfaceObj::PointOn() const {
    const gml_FaceGI& face = Face();
    const gsl_Point p = face.GetInteriorPoint(true);
    gsl_Vector normal(0, 0, 0);
    if (face.TwoSided()) face.EvaluateNormal(normal, p);
    return MakePointResult(p, normal, face.TwoSided());
}

// An area that is NaN, infinite or negative raises instead of reaching the script. The message
// uses the script's own text form of the number, so what is printed matches the returned value.
double brp_FaceInterfaceObj::GetSize(bool printResults) const {
    const double area = Face().GetArea(1e-6);
    if (!std::isfinite(area) || area < 0) Raise("The area of the face could not be computed");
    if (printResults) {
        std::string text = "Area of face = %s";
        text.replace(text.find("%s"), 2, omu_PrimFloat(area).AsString().CStr());
        cmdC_WIP::Get().Verbose(atr_String(text.c_str()));
    }
    return area;
}

// The radius is the length of the major axis vector, so a vector of (0, 0, 5) gives 5.0. A face
// that fails the test leads to an error message and a null result, not an exception.
omu_Primitive* brp_FaceInterfaceObj::GetRadius() const {
    const gml_FaceGI& face = Face();
    gsl_Point root;
    gsl_Vector axis, major;
    double ratio = 0, sine = 0, cosine = 0;
    if (face.Type() == 2 && face.GetConeSurfaceData(root, axis, major, ratio, sine, cosine) && ratio == 1.0)
        return new omu_PrimFloat(major.Length());
    cmdC_WIP::Get().Error(atr_String("Face is not cylindrical"), 0);
    return nullptr;
}

// Brings a point from the owner's frame into the model's and, if needed, onto the face. With a
// placement that shifts by (10, 0, 0), the point (12, 0, 0) becomes (2, 0, 0). It is used as it is
// unless the containment test answers 1; then its projection is taken, and a failed projection
// raises.
gsl_Point brp_FaceInterfaceObj::OnFace(const gsl_Point& ownerPoint) const {
    const gml_FaceGI& face = Face();
    gsl_Point p = ownerPoint;
    const gsl_Matrix placement = Placement();
    if (!placement.IsIdentity()) p.Transform(placement.InverseRigidTransform());
    if (face.PointContainment(&p) != 1) return p;
    gsl_Point foot;
    if (!face.ProjectOntoFace(p, foot)) Raise("Given point cannot be projected to lie on the face.");
    return foot;
}

omu_Primitive* brp_FaceInterfaceObj::GetCurvature(const gsl_Point* point, double u, double v) const {
    // Both ends of the interval are accepted. The test is written as a negated range check so that
    // NaN is refused too.
    if (!point && !(u >= 0 && u <= 1 && v >= 0 && v <= 1)) Raise("U,V parameters have to lie in the interval (0,1)");
    const gml_FaceGI& face = Face();
    if (face.Type() == 1) Raise("Given face is planar.");
    gsl_Point at;
    if (point) {
        at = OnFace(*point);
    } else {
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        face.ParameterRangeUV(u0, u1, v0, v1);
        // u and v are fractions of the face's parameter range. With u = 0.25 and a range from 2 to
        // 10 the parameter is 0.75 * 2 + 0.25 * 10 = 4.
        face.EvaluatePositionAtUV(at, (1 - u) * u0 + u * u1, (1 - v) * v0 + v * v1);
    }
    double k1 = 0, k2 = 0;
    gsl_Vector d1, d2;
    face.EvalPrincipalCurvature(at, k1, k2, d1, d2);
    const gsl_Matrix placement = Placement();
    // Only the position and the two directions are moved; the curvature values do not change under
    // a rigid placement.
    if (!placement.IsIdentity()) {
        at.Transform(placement);
        d1 = d1.RotateAndTransform(placement);
        d2 = d2.RotateAndTransform(placement);
    }
    auto* out = new omu_PrimDictionary;
    out->Put("evaluationPoint", Triple(at.X(), at.Y(), at.Z()));
    out->Put("principalAxis1", Triple(d1.GetX(), d1.GetY(), d1.GetZ()));
    out->Put("curvature1", new omu_PrimFloat(k1));
    out->Put("principalAxis2", Triple(d2.GetX(), d2.GetY(), d2.GetZ()));
    out->Put("curvature2", new omu_PrimFloat(k2));
    // The product of the two principal values: 0.5 and 0.5 on a sphere of radius 2 give 0.25, and
    // a cylinder gives 0 because one of them is 0.
    out->Put("gaussianCurvature", new omu_PrimFloat(k1 * k2));
    return out;
}

// The call also delivers a normal, which is left out of the result.
omu_Primitive* brp_FaceInterfaceObj::GetCentroid() const {
    gsl_Point centroid;
    gsl_Vector normal;
    Face().GetCentroidAndNormal(centroid, normal, 1e-6);
    return MakePointResult(centroid, normal, false);
}

// Without a point the normal is taken at an interior point of the face. Unlike PointOn, this
// answers for one-sided faces as well.
omu_Primitive* brp_FaceInterfaceObj::GetNormal(const gsl_Point* point) const {
    const gml_FaceGI& face = Face();
    const gsl_Point at = point ? OnFace(*point) : face.GetInteriorPoint(true);
    gsl_Vector normal;
    face.EvaluateNormal(normal, at);
    return brp_UnitTuple(normal.RotateAndTransform(Placement()));
}

// The topology query marks the edges of the face in a bit vector, which becomes the tuple of
// indices; GetVertices and GetCells work the same way.
omu_Primitive* brp_FaceInterfaceObj::GetEdges() const {
    omi_BlkBitVect bits;
    gml_TopologyQuery(&Model()).FaceEdges(static_cast<unsigned>(Face().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}

omu_Primitive* brp_FaceInterfaceObj::GetVertices() const {
    omi_BlkBitVect bits;
    gml_TopologyQuery(&Model()).FaceVertices(static_cast<unsigned>(Face().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}

omu_Primitive* brp_FaceInterfaceObj::GetCells() const {
    omi_BlkBitVect bits;
    gml_TopologyQuery(&Model()).FaceCells(static_cast<unsigned>(Face().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}

omu_Primitive* brp_FaceInterfaceObj::GetMeshEntities(int side, bool nodes) const {
    const int surf = side == brp_SIDE1 ? 106 : side == brp_SIDE2 ? 107 : 116;  // NONE asks for both
    // The mesh side is asked with the display id of the face, not with the GC index used by the
    // topology queries above.
    const int id = Face().GetGdyGCId();
    return g_MeshQuery ? g_MeshQuery(Owner(), InstanceId(), id, surf, nodes) : nullptr;
}

// Tells whether the stored side vector agrees with the face normal. Every case that cannot be
// decided answers true: no point, a zero vector, a missing face or a one-sided face. It therefore
// looks the face up directly, since Face() would end in Gone(). For a side of (0, 0, -2) and a
// normal of (0, 0, 1) the answer is false.
bool brp_FaceInterfaceObj::ForwardSense() const {
    if (!HasPoint()) return true;
    gsl_Vector side = m_Side;
    if (!side.Normalize()) return true;
    const gml_FaceGI* face = brp_GetFaceGI(Rep(), Hit());
    if (!face || !face->TwoSided()) return true;
    const gsl_Matrix placement = Placement();
    // The side vector is taken into the model's frame, because the normal below is evaluated there
    // and is not moved by the placement.
    if (!placement.IsIdentity()) side = side.RotateAndTransform(placement.InverseRigidTransform());
    gsl_Vector normal;
    face->EvaluateNormal(normal, face->GetArbitraryPointIn());
    return normal.SameDirection(side, 1e-5);
}

brp_FaceArrayIntObj::brp_FaceArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::FACE, std::move(ids), false) {
    Describe();
}
brp_FaceArrayIntObj::brp_FaceArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& name, bool flag)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::FACE, std::move(ids), name, flag, false) {
    Describe();
}
brp_FaceArrayIntObj::brp_FaceArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& findAt)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::FACE, findAt, std::move(ids), false) {
    Describe();
}
brp_FaceArrayIntObj::brp_FaceArrayIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId)
    : brp_GeomSeqIntObj(arrayPath, owner, instanceId, brp_HitRecord::FACE, false) {
    Describe();
}
brp_FaceArrayIntObj::~brp_FaceArrayIntObj() = default;
// Face arrays use the method table shared for closest-point searches and have no members, so the
// single-face queries above are not offered on an array.
void brp_FaceArrayIntObj::Describe() { DescribeType(TypeName(), brp_kClosestMethods, brp_kNoMembers, nullptr, nullptr); }
