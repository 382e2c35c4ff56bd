/*
 * The creating constructors hand their references to Create, which fixes the method code in
 * m_Type, and then record parent features and editable parameters. Regenerate switches on m_Type
 * to a helper that regenerates the references and computes a position from them; the position goes
 * to the datum store only when the helper succeeds. Parameters are read anew at regeneration,
 * which is how an edit takes effect. Reading, writing and class metadata share one set of field
 * handles, so a change to the stored fields has to be made in all three places together.
 */
#include "dtm/ftr/impl/dtmF_FeatDatumPoint.h"

#include <ostream>

#include "app/aio/aio_Streams.h"
#include "app/atr/atr_Translate.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gsl/gsl_References.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtm/ftr/impl/dtmF_Debug.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Plane.h"

namespace {
const cls_FieldHandle kType(0, "type");
const cls_FieldHandle kDots[2] = {cls_FieldHandle(1, "dot1"), cls_FieldHandle(2, "dot2")};
const cls_FieldHandle kPlanePtr(3, "plane_ptr");
const cls_FieldHandle kLinePtr(4, "line_ptr");

// Indexed by m_Type, so the order has to follow the DTMPT_ values; the count 7 is also the bound
// tested in GetSpecDescription.
const char* const kMethodTexts[7] = {
    "Enter Coordinates",     "Midway Between Two Points", "Project Point on Face", "Project Point on Edge",
    "Offset From Point",     "Edge Parameter",            "Distance From 2 Edges",
};

// Returns a raw owning pointer that the caller must put into a unique_ptr at once. An empty
// reference gives null, so a copied feature keeps its unused slots empty.
template <class T>
T* Clone(const std::unique_ptr<T>& p) {
    return p ? p->Copy() : nullptr;
}

using dtmF_debug::Debug;
using dtmF_debug::Debugging;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void dtmF_FeatDatumPoint::Create(int method, gsl_Dot* d1, gsl_Dot* d2, gsl_Plane* plane, gsl_StLine* line) {
    m_Ok = true;
    m_Type = method;
    m_Dots[0].reset(d1);
    m_Dots[1].reset(d2);
    m_Plane.reset(plane);
    m_Line.reset(line);
    SetFeatureType(kFeatureType);
    // The name maker receives this feature, so type and references are set before the call. A
    // feature without a list gets no name here.
    if (ftr_FeatureList* list = GetFeatureList()) ftr_Feature::SetName(list->CreateFeatureName(*this, "Datum pt", ""));
}

dtmF_FeatDatumPoint::dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPT_MIDPT, p1, p2, nullptr, nullptr);
    // Create has already moved ownership into m_Dots, but the raw pointers still refer to the live
    // objects. A null reference is accepted and adds no parent; it makes the feature fail later,
    // in RegenerateMidpoint.
    if (p1) AddDotParents(*p1);
    if (p2) AddDotParents(*p2);
}

dtmF_FeatDatumPoint::dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Plane* plane, gsl_Dot* point, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    // The point goes into slot 0, where the regeneration helpers look for it; slot 1 is filled by
    // the midpoint constructor alone.
    Create(DTMPT_PLANE_POINT, point, nullptr, plane, nullptr);
    if (plane) AddPlaneParents(*plane);
    if (point) AddDotParents(*point);
}

dtmF_FeatDatumPoint::dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* point, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPT_LINE_POINT, point, nullptr, nullptr, line);
    if (line) AddLineParents(*line);
    if (point) AddDotParents(*point);
}

dtmF_FeatDatumPoint::dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Dot* point, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    // The point's own method selects the feature's method. A missing point gets -1 and is filed as
    // DTMPT_FROM_POINT, which then fails in RegenerateFromPoint because slot 0 is empty.
    const int method = point ? point->GetMethod() : -1;
    Create(method == gsl_DOT_EDGE_PARAMETER   ? DTMPT_EDGE_PARAM
           : method == gsl_DOT_FACE_TWO_EDGES ? DTMPT_TWO_EDGES
                                              : DTMPT_FROM_POINT,
           point, nullptr, nullptr, nullptr);
    if (!point) return;
    AddDotParents(*point);
    double a = 0, b = 0, c = 0;
    // The meaning of the three values depends on the point's method: the first is the edge
    // parameter, the second and third are the two edge distances. RegenerateFromPoint writes them
    // back in the same positions.
    point->GetParameters(a, b, c);
    if (method == gsl_DOT_EDGE_PARAMETER) {
        AddParam("edgeParameter", "Edge Parameter (0<=t<=1)", a, 1);
    } else if (method == gsl_DOT_FACE_TWO_EDGES) {
        AddParam("dim1", "Dim 1", b, 1);
        AddParam("dim2", "Dim 2", c, 1);
    } else if (method == gsl_DOT_COORDINATES) {
        // From here on the parameters hold the typed coordinates: RegenerateFromPoint overwrites
        // the point with them before using it.
        const gsl_Point& p = point->GetPoint();
        AddParam("xValue", "X-Value", p.X(), 1);
        AddParam("yValue", "Y-Value", p.Y(), 1);
        AddParam("zValue", "Z-Value", p.Z(), 1);
    }
    if (Debugging()) aio_cerr << DisplayParams();
}

dtmF_FeatDatumPoint::dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Dot* point, double dx, double dy, double dz,
                                         unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPT_POINT_OFFSET, point, nullptr, nullptr, nullptr);
    if (point) AddDotParents(*point);
    AddParam("xOffset", "X-Offset", dx, 1);
    AddParam("yOffset", "Y-Offset", dy, 1);
    AddParam("zOffset", "Z-Offset", dz, 1);
    if (Debugging()) aio_cerr << DisplayParams();
}

// References are deep-copied, so the two features never share an owned object. m_RecordUid is
// initialised from the source too, which assignment does not do.
dtmF_FeatDatumPoint::dtmF_FeatDatumPoint(const dtmF_FeatDatumPoint& other)
    : dtmF_FeatDatum(other),
      m_Type(other.m_Type),
      m_Dots{std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[0])), std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[1]))},
      m_Plane(Clone(other.m_Plane)),
      m_Line(Clone(other.m_Line)),
      m_RecordUid(other.m_RecordUid) {}

dtmF_FeatDatumPoint& dtmF_FeatDatumPoint::operator=(const dtmF_FeatDatumPoint& other) {
    if (this == &other) return *this;
    dtmF_FeatDatum::operator=(other);
    // m_RecordUid is left alone, so the target goes on being written under its own record id.
    m_Type = other.m_Type;
    for (int i = 0; i < 2; ++i) m_Dots[i].reset(Clone(other.m_Dots[i]));
    m_Plane.reset(Clone(other.m_Plane));
    m_Line.reset(Clone(other.m_Line));
    return *this;
}

// Counterpart of DBWrite: the method is stored as a name and mapped back to its code, and the
// objects read go straight into the owning members.
dtmF_FeatDatumPoint::dtmF_FeatDatumPoint(const cls_ReadVisitor& visitor)
    : dtmF_FeatDatum(cls_ReadVisitor(visitor)),
      m_Type(dtmF_DtmptType::FromStoredName(visitor.Read(kType, cow_String("0"))).Get()),
      m_Dots{std::unique_ptr<gsl_Dot>(visitor.ReadObject<gsl_Dot>(kDots[0])),
             std::unique_ptr<gsl_Dot>(visitor.ReadObject<gsl_Dot>(kDots[1]))},
      m_Plane(visitor.ReadObject<gsl_Plane>(kPlanePtr)),
      m_Line(visitor.ReadObject<gsl_StLine>(kLinePtr)),
      m_RecordUid(visitor.GetUid()) {}

dtmF_FeatDatumPoint::~dtmF_FeatDatumPoint() = default;

// ---------------------------------------------------------------------------------------------
// Regeneration

bool dtmF_FeatDatumPoint::Regenerate(ftr_FeatureList* list, bool) {
    // References are resolved against the feature's own list, with the argument as the fallback
    // for a feature that has none. The datum store below is looked up from the argument itself.
    const ftr_FeatureList* own = GetFeatureList() ? GetFeatureList() : list;
    gsl_Point point;
    bool ok = false;
    switch (m_Type) {
        // These three share a helper because the point object in slot 0 knows how it was defined,
        // and the helper branches on that.
        case DTMPT_FROM_POINT:
        case DTMPT_EDGE_PARAM:
        case DTMPT_TWO_EDGES: ok = RegenerateFromPoint(own, point); break;
        case DTMPT_MIDPT: ok = RegenerateMidpoint(own, point); break;
        case DTMPT_PLANE_POINT: ok = RegenerateFromPlanePoint(own, point); break;
        case DTMPT_LINE_POINT: ok = RegenerateFromLinePoint(own, point); break;
        case DTMPT_POINT_OFFSET: ok = RegenerateOffset(own, point); break;
        default: Debug("- Error - dtmF_FeatDatumPoint::Regenerate - invalid type"); break;
    }
    if (ok) {
        // Without a store the point has nowhere to go: the datum is not there.
        ftr_EvaluatedDatum* store = PartDatumStore(list);
        // AddPointDatum reports success as 0; another result turns a correctly computed point into
        // a failed regeneration.
        ok = store && store->AddPointDatum(dtu_DatumPoint(GetID(), dtmF_kPartInstance, point)) == 0;
    }
    return SetOutcome(ok);
}

// Pushes the feature's parameters into the point before regenerating it; in the reverse order an
// edit would show only one regeneration later. A point whose parameters are absent keeps the
// values it holds.
bool dtmF_FeatDatumPoint::RegenerateFromPoint(const ftr_FeatureList* list, gsl_Point& point) {
    gsl_Dot* dot = m_Dots[0].get();
    // The comma operator runs the debug message and then yields false; the other helpers use the
    // same form for their failures.
    if (!dot) return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPoint - dot1 failed"), false;
    const int method = dot->GetMethod();
    if (method == gsl_DOT_EDGE_PARAMETER && HasParam("edgeParameter")) {
        dot->SetParameters(Param("edgeParameter"), 0.0, 0.0);
    } else if (method == gsl_DOT_FACE_TWO_EDGES && HasParam("dim1") && HasParam("dim2")) {
        dot->SetParameters(0.0, Param("dim1"), Param("dim2"));
        // Edges that no longer bound the face would give a point off the face.
        const auto* model = dynamic_cast<const gmu_Dot*>(dot);
        // The containment check belongs to gmu_Dot, so a point of another class cannot be checked
        // and counts as failed.
        if (!model || !model->CheckEdgesContainedInFace(list))
            return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPoint - dot1 failed"), false;
    } else if (method == gsl_DOT_COORDINATES && HasParam("xValue")) {
        // Testing xValue alone is enough for features built here, since the constructor adds the
        // three coordinates together.
        dot->SetPoint(gsl_Point(Param("xValue"), Param("yValue"), Param("zValue")));
    }
    if (!dot->Regenerate(list)) return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPoint - dot1 failed"), false;
    point = dot->GetPoint();
    return true;
}

bool dtmF_FeatDatumPoint::RegenerateMidpoint(const ftr_FeatureList* list, gsl_Point& point) {
    // Both points are regenerated before either position is read, so the midpoint is not formed
    // from one new and one old position.
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(list))
        return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPoint - dot1 failed"), false;
    if (!m_Dots[1] || !m_Dots[1]->Regenerate(list))
        return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPoint - dot2 failed"), false;
    // The averaging is done by the two-point constructor of gsl_Point.
    point = gsl_Point(m_Dots[0]->GetPoint(), m_Dots[1]->GetPoint());
    Debug("pnt1 :: ", m_Dots[0]->GetPoint());
    Debug("pnt2 :: ", m_Dots[1]->GetPoint());
    Debug("datum point computed :: ", point);
    return true;
}

bool dtmF_FeatDatumPoint::RegenerateFromPlanePoint(const ftr_FeatureList* list, gsl_Point& point) {
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(list))
        return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPlanePoint - dot1 failed"), false;
    if (!m_Plane || !m_Plane->Regenerate(list))
        return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPlanePoint - plane failed"), false;
    const gsl_Point p = m_Dots[0]->GetPoint();
    const gsl_Point& on = m_Plane->PointOn();
    const gsl_Vector& n = m_Plane->Direction();
    // The exact type id is compared, which is what makes the static_cast below valid. This branch
    // needs a list to find the face and fails without one.
    if (m_Plane->DynTypeId() == gmu_Plane::TypeId()) {
        // A face's plane: the foot on the face's own surface.
        if (!list || !static_cast<const gmu_Plane&>(*m_Plane).ProjectOntoFace(*list, p, point)) return false;
    } else {
        const double w = n.W();
        // Signed distance from p to the plane along the normal; dividing by the length W allows
        // normals that are not unit vectors. With p = (0,0,5), a plane point (0,0,2) and normal
        // (0,0,2), the dot product is -6 and d is -3, which gives (0,0,2). A normal of length 0
        // gives d = 0 and leaves p where it is.
        const double d = w == 0.0 ? 0.0 : gsl_Vector(p, on).Dot(n) / w;
        point = p + gsl_Vector(n.GetX(), n.GetY(), n.GetZ()) * d;
    }
    Debug(" pnt to project ", p);
    Debug(" pnt on plane ", on);
    Debug(" normal ", n);
    Debug("datum point computed :: ", point);
    return true;
}

bool dtmF_FeatDatumPoint::RegenerateFromLinePoint(const ftr_FeatureList* list, gsl_Point& point) {
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(list))
        return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromLinePoint - dot1 failed"), false;
    if (!m_Line || !m_Line->Regenerate(list))
        return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromLinePoint - line failed"), false;
    const gsl_Point p = m_Dots[0]->GetPoint();
    const gsl_Point& l = m_Line->PointOn();
    const gsl_Vector& dir = m_Line->Direction();
    // The direction as stored, with its length: a very short one spans no line, and the
    // datum point is then taken at A.
    const gsl_Vector u(dir.StoredX(), dir.StoredY(), dir.StoredZ());
    Debug(" point to project ", p);
    Debug(" point on line ", l);
    Debug(" dir ", dir);
    // Two points on either side of the line's point give a segment 200 times as long as the stored
    // direction.
    const gsl_Point a = l + u * 100.0;
    const gsl_Point b = l - u * 100.0;
    const gsl_Vector ab(a, b);
    const double len2 = ab.SquaredLength();
    // The squared length is 40000 times that of u, so this catches directions shorter than 0.00005
    // and keeps the division below away from zero.
    if (len2 < 0.0001) {
        point = a;
    } else {
        // t is not clamped, so the foot may lie beyond the segment. With l at the origin, u =
        // (1,0,0) and p = (30,4,0): a = (100,0,0), ab = (-200,0,0), t = 14000 / 40000 = 0.35, and
        // the point is (30,0,0).
        const double t = gsl_Vector(a, p).Dot(ab) / len2;
        point = a + ab * t;
    }
    Debug("start point computed :: ", a);
    Debug("end point computed :: ", b);
    Debug("point to project  computed :: ", p);
    Debug("datum point computed :: ", point);
    return true;
}

bool dtmF_FeatDatumPoint::RegenerateOffset(const ftr_FeatureList* list, gsl_Point& point) {
    const gsl_Vector offset(Param("xOffset"), Param("yOffset"), Param("zOffset"));
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(list))
        return Debug("ERROR dtmF_FeatDatumPoint::RegenerateFromPoint - dot1 failed"), false;
    // The offset is added to the freshly regenerated position, so the datum follows its reference
    // point at a constant distance.
    point = m_Dots[0]->GetPoint() + offset;
    Debug("Point = ", m_Dots[0]->GetPoint());
    Debug("P = ", point);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries and persistence

bool dtmF_FeatDatumPoint::HasFixInSpaceParam() const {
    // The answer is yes for this method whatever kind of point it holds, with typed coordinates or
    // without.
    return m_Type == DTMPT_FROM_POINT ? true : ftr_Feature::HasFixInSpaceParam();
}

std::string dtmF_FeatDatumPoint::GetSpecDescription() const {
    // SetMethodValue stores an int unchecked, so the index has to be tested before the table is
    // read.
    const atr_String method = m_Type >= 0 && m_Type < 7 ? atr_TranslatedString(kMethodTexts[m_Type]) : atr_String("");
    return atr_TranslateFormat1("Datum point: %s", method).AsStdString();
}

void dtmF_FeatDatumPoint::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_RecordUid)) return;
    {
        // The base visitor lives only in this block, so the base part is finished before the first
        // field of this class is written.
        cls_WriteVisitor base(visitor, dtmF_FeatDatum::TypeId());
        dtmF_FeatDatum::DBWrite(base);
    }
    visitor.Write(kType, dtmF_DtmptType(static_cast<dtmF_DtmptTypeValue>(m_Type)).GetString());
    // Empty references are written as well, as nulls, so the reading constructor finds a value for
    // each handle.
    for (int i = 0; i < 2; ++i) visitor.WriteObject(kDots[i], m_Dots[i].get());
    visitor.WriteObject(kPlanePtr, m_Plane.get());
    visitor.WriteObject(kLinePtr, m_Line.get());
}

void dtmF_FeatDatumPoint::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // Declares the stored fields under the handles that DBWrite uses, with the datum base as
    // parent type.
    registrar
        .AddClassMD(
            new cls_TypeAdapter<dtmF_FeatDatumPoint>("dtmF_FeatDatumPoint", ClassVersion(), dtmF_FeatDatum::TypeId()))
        .AddAttribute(kType, cls_AttrEnumName, 1, 0)
        .AddAttribute(kDots[0], cls_AttrObject, gsl_Dot::TypeId(), 0)
        .AddAttribute(kDots[1], cls_AttrObject, gsl_Dot::TypeId(), 0)
        .AddAttribute(kPlanePtr, cls_AttrObject, gsl_Plane::TypeId(), 0)
        .AddAttribute(kLinePtr, cls_AttrObject, gsl_StLine::TypeId(), 0);
}
