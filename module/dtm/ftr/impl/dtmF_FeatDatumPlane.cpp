/*
 * Builds, copies, stores and describes a plane feature that remembers how it was made instead of a
 * computed plane. The creating constructors go through Create, which fixes the method value and
 * the five reference slots, then record the parents of the references given and name the feature;
 * three of them also add a numeric parameter. The method value ties the class together: it decides
 * which slots are filled, which text describes the feature and which routine Regenerate runs.
 * Reading, writing and the class metadata share one set of field handles, so the three must change
 * together.
 */
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"

#include "app/aio/aio_Streams.h"
#include "app/atr/atr_Translate.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_References.h"
#include "app/typ/typ_DebugFlags.h"

namespace {
// The numbers run from 0 to 6 without a gap, in the order in which DBWrite writes the fields and
// BuildClassMetadata declares them. A new field needs a handle here and an entry in the reading
// constructor, in DBWrite and in the metadata.
const cls_FieldHandle kType(0, "type");
const cls_FieldHandle kPrincPlane(1, "princ_plane");
const cls_FieldHandle kPlanePtr(2, "plane_ptr");
const cls_FieldHandle kLinePtr(3, "line_ptr");
const cls_FieldHandle kDots[3] = {cls_FieldHandle(4, "dot1"), cls_FieldHandle(5, "dot2"), cls_FieldHandle(6, "dot3")};

// Indexed directly by the method value, so the order must match the enumeration: 4 has to be the
// principal plane and 7 the rotation. A ninth method also needs the bound in GetSpecDescription
// raised.
const char* const kMethodTexts[8] = {
    "Offset From Plane, Through Point", "Offset From Plane",      "Through Line & Point", "Midway Between Two Points",
    "Offset From Principal Plane",      "Three Points",           "Point & Normal",       "Rotate From Plane",
};

// Copies a reference through its own Copy, and an empty slot stays empty. The result is a raw
// pointer that the caller has to put into an owner at once.
template <class T>
T* Clone(const std::unique_ptr<T>& p) {
    return p ? p->Copy() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void dtmF_FeatDatumPlane::Create(int method, gsl_Plane* plane, gsl_StLine* line, gsl_Dot* d1, gsl_Dot* d2,
                                 gsl_Dot* d3) {
    // Unused slots arrive as null, so a routine run for the wrong method finds an empty reference
    // and fails instead of using a stale one.
    m_Ok = true;
    m_Type = method;
    m_Plane.reset(plane);
    m_Line.reset(line);
    m_Dots[0].reset(d1);
    m_Dots[1].reset(d2);
    m_Dots[2].reset(d3);
}

// The type is set first because the list is handed this feature to make up the name. A feature
// without a list keeps the type but gets no name here.
void dtmF_FeatDatumPlane::Name() {
    SetFeatureType(kFeatureType);
    if (ftr_FeatureList* list = GetFeatureList()) ftr_Feature::SetName(list->CreateFeatureName(*this, "Datum plane", ""));
}

void dtmF_FeatDatumPlane::AddOffset(double offset) {
    // The key "offset" is the one the regeneration routines look up. A different spelling here
    // would make them fall back to 0.
    AddParam("offset", "Offset", offset, 1);
    if (typ_DebugFlags::GetDebugFlags(587) > 1) aio_cerr << DisplayParams();
}

dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Plane* plane, gsl_Dot* point, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPLN_PLANE_POINT, plane, nullptr, point, nullptr, nullptr);
    // Null references are accepted at construction and add no parents; the missing reference makes
    // Regenerate fail later.
    if (plane) AddPlaneParents(*plane);
    if (point) AddDotParents(*point);
    Name();
}

dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Plane* plane, double offset, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPLN_PLANE_OFFSET, plane, nullptr, nullptr, nullptr, nullptr);
    if (plane) AddPlaneParents(*plane);
    Name();
    AddOffset(offset);
}

dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* point, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPLN_EDGE_POINT, nullptr, line, point, nullptr, nullptr);
    if (line) AddLineParents(*line);
    if (point) AddDotParents(*point);
    Name();
}

// Fills the same two slots as the line-and-point constructor above. The argument order alone
// selects this overload, and swapping the two arguments silently changes the meaning of the line
// from lying in the plane to being its normal.
dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Dot* point, gsl_StLine* normal, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPLN_POINT_NORMAL, nullptr, normal, point, nullptr, nullptr);
    if (normal) AddLineParents(*normal);
    if (point) AddDotParents(*point);
    Name();
}

dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPLN_TWO_POINT, nullptr, nullptr, p1, p2, nullptr);
    if (p1) AddDotParents(*p1);
    if (p2) AddDotParents(*p2);
    Name();
}

dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, gsl_Dot* p3, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMPLN_THREE_POINTS, nullptr, nullptr, p1, p2, p3);
    for (gsl_Dot* p : {p1, p2, p3})
        if (p) AddDotParents(*p);
    Name();
}

dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, const dtmF_PrincipalPlaneEnm& plane, double offset,
                                         unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    // This method has no references and so no parents; the principal plane and the offset define
    // it completely.
    Create(DTMPLN_PRINC_PLANE, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_PrincPlane = plane.Get();
    Name();
    AddOffset(offset);
}

dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Plane* plane, gsl_StLine* axis, double angle,
                                         unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    // The axis takes the line slot, which the other line methods use for an edge or a normal.
    Create(DTMPLN_PLANE_ROTATION, plane, axis, nullptr, nullptr, nullptr);
    if (plane) AddPlaneParents(*plane);
    if (axis) AddLineParents(*axis);
    // The angle is kept in degrees; RegenerateFromPlaneRotation converts it to radians.
    AddParam("angle", "Angle of Rotation", angle, 1);
    Name();
}

// The references are cloned, so the copy and the source can be regenerated and destroyed
// independently. The record identifier is carried over, while the list of a running regeneration
// is not and starts as null.
dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(const dtmF_FeatDatumPlane& other)
    : dtmF_FeatDatum(other),
      m_Type(other.m_Type),
      m_PrincPlane(other.m_PrincPlane),
      m_Plane(Clone(other.m_Plane)),
      m_Line(Clone(other.m_Line)),
      m_Dots{std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[0])), std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[1])),
             std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[2]))},
      m_RecordUid(other.m_RecordUid) {}

// The initializers run in the order in which the members are declared, which is also the order of
// the field handles. The objects read go straight into owning pointers, so those already read are
// released if a later one throws.
dtmF_FeatDatumPlane::dtmF_FeatDatumPlane(const cls_ReadVisitor& visitor)
    : dtmF_FeatDatum(cls_ReadVisitor(visitor)),
      m_Type(dtmF_DtmplType::FromStoredName(visitor.Read(kType, cow_String("0"))).Get()),
      m_PrincPlane(dtmF_PrincipalPlaneEnm::FromStoredName(visitor.Read(kPrincPlane, cow_String("0"))).Get()),
      m_Plane(visitor.ReadObject<gsl_Plane>(kPlanePtr)),
      m_Line(visitor.ReadObject<gsl_StLine>(kLinePtr)),
      m_Dots{std::unique_ptr<gsl_Dot>(visitor.ReadObject<gsl_Dot>(kDots[0])),
             std::unique_ptr<gsl_Dot>(visitor.ReadObject<gsl_Dot>(kDots[1])),
             std::unique_ptr<gsl_Dot>(visitor.ReadObject<gsl_Dot>(kDots[2]))},
      m_RecordUid(visitor.GetUid()) {}

// The references go in the order plane, line, points; the members are declared in that order
// and destroyed in the reverse one, so they are released explicitly here.
dtmF_FeatDatumPlane::~dtmF_FeatDatumPlane() {
    m_Plane.reset();
    m_Line.reset();
    for (auto& d : m_Dots) d.reset();
}

// ---------------------------------------------------------------------------------------------
// Queries and persistence

bool dtmF_FeatDatumPlane::HasFixInSpaceParam() const {
    // A plane made from a principal plane depends on no other geometry, so the answer is fixed for
    // that method; the others defer to the base class.
    return m_Type == DTMPLN_PRINC_PLANE ? true : ftr_Feature::HasFixInSpaceParam();
}

std::string dtmF_FeatDatumPlane::GetSpecDescription() const {
    // The range is tested before the table is indexed, because SetMethodValue accepts any integer.
    const atr_String method =
        m_Type >= 0 && m_Type < 8 ? atr_TranslatedString(kMethodTexts[m_Type]) : atr_String("");
    return atr_TranslateFormat1("Datum Plane: %s", method).AsStdString();
}

void dtmF_FeatDatumPlane::DBWrite(const cls_WriteVisitor& visitor) const {
    // When the visitor declines to start the record, neither the base part nor the fields below
    // are written.
    if (!visitor.StartWrite(TypeId(), m_RecordUid)) return;
    {
        // The block ends the base visitor's life before this class writes its own fields.
        cls_WriteVisitor base(visitor, dtmF_FeatDatum::TypeId());
        dtmF_FeatDatum::DBWrite(base);
    }
    // Method and principal plane are stored as names, so the reading constructor has to find the
    // same names in its tables.
    visitor.Write(kType, dtmF_DtmplType(static_cast<dtmF_DtmplTypeValue>(m_Type)).GetString());
    visitor.Write(kPrincPlane, dtmF_PrincipalPlaneEnm(static_cast<dtmF_PrincipalPlane>(m_PrincPlane)).GetString());
    // Empty slots are passed on as null instead of being skipped, so the set of fields is the same
    // for each method.
    visitor.WriteObject(kPlanePtr, m_Plane.get());
    visitor.WriteObject(kLinePtr, m_Line.get());
    for (int i = 0; i < 3; ++i) visitor.WriteObject(kDots[i], m_Dots[i].get());
}

void dtmF_FeatDatumPlane::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The registrar gets the base type as well, matching the base record that DBWrite writes
    // first.
    cls_ClassMetadata& md = registrar.AddClassMD(
        new cls_TypeAdapter<dtmF_FeatDatumPlane>("dtmF_FeatDatumPlane", ClassVersion(), dtmF_FeatDatum::TypeId()));
    md.AddAttribute(kType, cls_AttrEnumName, 1, 0)
        .AddAttribute(kPrincPlane, cls_AttrEnumName, 1, 0)
        .AddAttribute(kPlanePtr, cls_AttrObject, gsl_Plane::TypeId(), 0)
        .AddAttribute(kLinePtr, cls_AttrObject, gsl_StLine::TypeId(), 0);
    for (const auto& d : kDots) md.AddAttribute(d, cls_AttrObject, gsl_Dot::TypeId(), 0);
}
