/*
 * Gives scripts the measurements and neighbours of an edge, and describes the edge array. A script
 * call enters through a static handler in the method table, which unpacks the arguments and calls
 * the member function; that one finds the coedge from the hit, asks it and wraps the answer as a
 * script value. Geometry is evaluated in the model's frame, so a point from the script goes
 * through the inverse placement first and curvature results go through the placement last. An
 * ignored edge shares the tables and changes only its type name, its path and the two neighbour
 * queries.
 */
#include "brp/impl/brp_EdgeInterfaceObj.h"

#include <cmath>

#include "app/atr/atr_StringBase.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimDictionary.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "brp/impl/brp_Utils.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_TopologyQuery.h"

namespace {

const char* kFile = "brp/impl/brp_EdgeInterfaceObj";

// Throw must not return, since the ignored edge's queries end with this call and have no return
// value after it.
[[noreturn]] void Raise(const char* text, const char* file = kFile) {
    nex_TextException(atr_String(text)).Throw(file, 0);
}

omu_PrimTuple* Triple(double x, double y, double z) {
    auto* t = new omu_PrimTuple(3);
    t->Set(0, new omu_PrimFloat(x));
    t->Set(1, new omu_PrimFloat(y));
    t->Set(2, new omu_PrimFloat(z));
    return t;
}

struct EdgeHandlers {
    static const brp_EdgeInterfaceObj& Self(const omu_InterfaceObj& o) { return static_cast<const brp_EdgeInterfaceObj&>(o); }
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
    // The two forms of the call are tried in turn: first a number named parameter, then a tuple
    // named point. A value error in the first form is swallowed, because it may only mean that the
    // second form was used.
    static omu_Primitive* Curvature(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getCurvature");
        double parameter = 0;
        bool byParameter = false;
        try {
            byParameter = a.Get("parameter", parameter);
            a.End();
        } catch (const omu_ValueErrorException&) {
            byParameter = false;
        }
        if (byParameter) return Self(o).GetCurvature(&parameter, nullptr);
        a.Alternative();
        const omu_PrimTuple* point = nullptr;
        a.Get("point", point);
        a.End();
        double xyz[3];
        point->Begin();
        // The numbers are read in order after Begin, and End must succeed as well before the point
        // is used.
        if (!(point->Get(xyz[0]) && point->Get(xyz[1]) && point->Get(xyz[2]) && point->End()))
            throw omu_ValueErrorException(atr_String("getCurvature: point should be a tuple of three floats"));
        const gsl_Point p(xyz[0], xyz[1], xyz[2]);
        return Self(o).GetCurvature(nullptr, &p);
    }
    static omu_Primitive* Vertices(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getVertices");
        a.End();
        return Self(o).GetVertices();
    }
    static omu_Primitive* Faces(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin("getFaces");
        a.End();
        return Self(o).GetFaces();
    }
    static omu_Primitive* PointOn(const omu_InterfaceObj& o) { return Self(o).PointOn(); }
    static omu_Primitive* Index(const omu_InterfaceObj& o) { return Self(o).IndexNumber(); }
};
// Both tables end with a null entry and serve Edge and IgnoredEdge alike.
const omu_MethodTableEntry kEdgeMethods[] = {{"getSize", &EdgeHandlers::Size},         {"getRadius", &EdgeHandlers::Radius},
                                             {"getCurvature", &EdgeHandlers::Curvature}, {"getVertices", &EdgeHandlers::Vertices},
                                             {"getFaces", &EdgeHandlers::Faces},         {nullptr, nullptr}};
const omu_MemberTableEntry kEdgeMembers[] = {
    {"pointOn", &EdgeHandlers::PointOn, nullptr}, {"index", &EdgeHandlers::Index, nullptr}, {nullptr, nullptr, nullptr}};

}  // namespace

brp_EdgeInterfaceObj::brp_EdgeInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point)
    : brp_GeomInterfaceObj(owner, hit, point), m_Suffix(DefaultSuffix()) {
    Describe();
}

brp_EdgeInterfaceObj::brp_EdgeInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit)
    : brp_GeomInterfaceObj(owner, hit), m_Suffix(DefaultSuffix()) {
    Describe();
}

brp_EdgeInterfaceObj::~brp_EdgeInterfaceObj() = default;

void brp_EdgeInterfaceObj::Describe() { DescribeType(TypeName(), kEdgeMethods, kEdgeMembers, nullptr, nullptr); }

cow_String brp_EdgeInterfaceObj::FullRepr() const {
    return cow_String(std::string(OwnerPath().CStr()) + ".edges" + m_Suffix.CStr());
}

// The coedge is looked up on each call instead of being kept, so an edge that has disappeared is
// noticed here. Gone must not return, since the pointer is dereferenced next.
const gml_CoedgeGI& brp_EdgeInterfaceObj::Coedge() const {
    const gml_CoedgeGI* coedge = brp_GetCoedgeGI(Rep(), Hit());
    if (!coedge) Gone();
    return *coedge;
}

double brp_EdgeInterfaceObj::GetSize(bool printResults) const {
    const double length = Coedge().EdgeLength();
    // A NaN, an infinity or a negative length stops here, before anything is printed; zero passes.
    if (!std::isfinite(length) || length < 0) Raise("The length of the edge could not be computed");
    if (printResults) {
        std::string text = "Length of edge = %s";
        text.replace(text.find("%s"), 2, atr_StringBase(length).Text());
        cmdC_WIP::Get().Verbose(atr_String(text.c_str()));
    }
    return length;
}

// A type 2 curve counts as a circle only if its ratio is exactly 1.0. A major axis vector of (0,
// 3, 4) then gives radius 5, while a ratio of 0.5 shows the error and returns null without
// throwing.
omu_Primitive* brp_EdgeInterfaceObj::GetRadius() const {
    const gml_CoedgeGI& coedge = Coedge();
    double ratio = 0;
    gsl_Vector major;
    if (coedge.Type() == 2 && coedge.RadiusRatio(ratio) && ratio == 1.0 && coedge.MajorAxis(major))
        return new omu_PrimFloat(major.Length());
    cmdC_WIP::Get().Error(atr_String("Edge is not circular"), 0);
    return nullptr;
}

// The point wins when it is given; otherwise parameter must be non-null, because it is
// dereferenced. Straight edges are refused before either is looked at.
omu_Primitive* brp_EdgeInterfaceObj::GetCurvature(const double* parameter, const gsl_Point* point) const {
    const gml_CoedgeGI& coedge = Coedge();
    if (coedge.Type() == 1) Raise("Radius of curvature is not defined for a straight edge");
    const gsl_Matrix placement = Placement();
    const bool moved = !placement.IsIdentity();
    gsl_Point at;
    double t = 0;
    if (point) {
        gsl_Point p = *point;
        // The coedge works in the model's frame, so a point in the owner's frame is moved back
        // before it is projected.
        if (moved) p.Transform(placement.InverseRigidTransform());
        if (!coedge.FootParam(p, p, at, t, false)) Raise("Cannot project given point onto edge");
    } else {
        // The normalised value is turned into the curve parameter t here. The curvature and
        // tangent below are evaluated at t, not at the value given.
        coedge.EvaluatePositionNormParam(at, t, *parameter);
    }
    gsl_Vector curvature, tangent;
    coedge.EvaluateCurvature(curvature, t);
    coedge.EvaluateTangent(tangent, t);
    // The radius is the inverse of the curvature vector's length: a length of 4 gives 0.25. Zero
    // length gives HUGE_VAL instead of a division by zero. Working it out before the placement is
    // applied gives the same number, as a rigid move keeps lengths.
    const double radius = curvature.Length() > 0 ? 1.0 / curvature.Length() : HUGE_VAL;
    if (moved) {
        at.Transform(placement);
        tangent = tangent.RotateAndTransform(placement);
        curvature = curvature.RotateAndTransform(placement);
    }
    auto* out = new omu_PrimDictionary;
    out->Put("evaluationPoint", Triple(at.X(), at.Y(), at.Z()));
    out->Put("curvature", Triple(curvature.StoredX(), curvature.StoredY(), curvature.StoredZ()));
    out->Put("radius", new omu_PrimFloat(radius));
    out->Put("tangent", Triple(tangent.StoredX(), tangent.StoredY(), tangent.StoredZ()));
    return out;
}

// GetVertices comes here through a virtual call, which lets the ignored edge refuse it without a
// handler of its own. The query is keyed by the coedge's index in the model, and the bits it sets
// become the tuple.
omu_Primitive* brp_EdgeInterfaceObj::QueryVertices() const {
    const gml_GeometricModel& model = Model();
    omi_BlkBitVect bits;
    gml_TopologyQuery(&model).CoedgeVertices(static_cast<unsigned>(Coedge().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}

omu_Primitive* brp_EdgeInterfaceObj::QueryFaces() const {
    const gml_GeometricModel& model = Model();
    omi_BlkBitVect bits;
    gml_TopologyQuery(&model).CoedgeFaces(static_cast<unsigned>(Coedge().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}

// Unlike the getters, this falls back to true when the coedge cannot be found, instead of calling
// Gone.
bool brp_EdgeInterfaceObj::ForwardSense() const {
    if (!HasPoint()) return true;
    const gml_CoedgeGI* coedge = brp_GetCoedgeGI(Rep(), Hit());
    if (!coedge) return true;
    gsl_Point p = Point();
    const gsl_Matrix placement = Placement();
    if (!placement.IsIdentity()) p.Transform(placement.InverseRigidTransform());
    bool forward = true;
    // A non-empty text is only shown as a warning; the sense is still returned.
    const atr_String text = coedge->HasForwardSense(p, forward);
    if (!text.IsEmpty()) cmdC_WIP::Get().Warning(text);
    return forward;
}

// The base constructor has already described the object as an Edge, so the description is given
// again under this class's name.
brp_IgnoredEdgeIntObj::brp_IgnoredEdgeIntObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point)
    : brp_EdgeInterfaceObj(owner, hit, point) {
    DescribeType(TypeName(), kEdgeMethods, kEdgeMembers, nullptr, nullptr);
}
brp_IgnoredEdgeIntObj::brp_IgnoredEdgeIntObj(const brp_Owner& owner, const brp_HitRecord& hit)
    : brp_EdgeInterfaceObj(owner, hit) {
    DescribeType(TypeName(), kEdgeMethods, kEdgeMembers, nullptr, nullptr);
}
brp_IgnoredEdgeIntObj::~brp_IgnoredEdgeIntObj() = default;

cow_String brp_IgnoredEdgeIntObj::FullRepr() const {
    return cow_String(std::string(OwnerPath().CStr()) + ".ignoredEdges" + PathSuffix().CStr());
}
omu_Primitive* brp_IgnoredEdgeIntObj::QueryVertices() const {
    Raise("getVertices method is not supported for IgnoredEdge", "brp/impl/brp_IgnoredEdgeIntObj");
}
omu_Primitive* brp_IgnoredEdgeIntObj::QueryFaces() const {
    Raise("getFaces method is not supported for IgnoredEdge type", "brp/impl/brp_IgnoredEdgeIntObj");
}

// The constructors fix the kind to EDGE and leave ids, path and flags to the base sequence. The
// ids are taken by value and moved on, so they must not be read once the base is built.
brp_EdgeArrayIntObj::brp_EdgeArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, bool ignored)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::EDGE, std::move(ids), ignored) {
    Describe();
}
brp_EdgeArrayIntObj::brp_EdgeArrayIntObj(const brp_Owner& owner, omu_ListArrayInt ids, const cow_String& name, bool flag,
                                         bool ignored)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::EDGE, std::move(ids), name, flag, ignored) {
    Describe();
}
brp_EdgeArrayIntObj::brp_EdgeArrayIntObj(const brp_Owner& owner, const cow_String& findAt, omu_ListArrayInt ids,
                                         bool ignored)
    : brp_GeomSeqIntObj(owner, brp_HitRecord::EDGE, findAt, std::move(ids), ignored) {
    Describe();
}
brp_EdgeArrayIntObj::brp_EdgeArrayIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId,
                                         bool ignored)
    : brp_GeomSeqIntObj(arrayPath, owner, instanceId, brp_HitRecord::EDGE, ignored) {
    Describe();
}
brp_EdgeArrayIntObj::~brp_EdgeArrayIntObj() = default;
void brp_EdgeArrayIntObj::Describe() { DescribeType(TypeName(), brp_kClosestMethods, brp_kNoMembers, nullptr, nullptr); }
