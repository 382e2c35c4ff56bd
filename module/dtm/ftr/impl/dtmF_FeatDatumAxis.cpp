/*
 * Builds, copies, describes and stores the datum-axis feature; computing the line itself is left
 * to the regeneration routines. Each constructor that defines a new axis runs Create first, then
 * takes ownership of its references and registers their parents, and calls Finish last to name the
 * feature. The method number set in Create decides which routine later reads the reference slots,
 * so the slot order used here is a contract with those routines. Reading and writing use the same
 * slots and the same array identities.
 */
#include "dtm/ftr/impl/dtmF_FeatDatumAxis.h"

#include "app/atr/atr_Translate.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "dtm/ftr/impl/dtmF_RefArrays.h"

namespace {
const cls_FieldHandle kType(0, "type");
const cls_FieldHandle kPrincAxis(1, "princ_axis");
const cls_FieldHandle kPln(2, "pln");
const cls_FieldHandle kLine(3, "line");
const cls_FieldHandle kDot(4, "dot");

// Indexed by the method number, so the order must follow the method values 0 to 9. The two
// rotation methods, 8 and 9, share one text.
const char* const kMethodTexts[10] = {
    "Principal Axis",    "Intersection of  2 Planes",  "Through Straight Edge",      "Two Points",
    "Normal to Plane, Thru Point", "Parallel to Line, Thru Point", "Three Points on Circle", "Axis of Cylinder",
    "Rotate from Line",  "Rotate from Line",
};

// A line reference made as the axis of a conical or cylindrical face.
constexpr int kLineOfConeOrCylinder = 2;

// The caller owns the returned object; an empty slot gives null, so a copy has the same slots
// empty as its source.
template <class T>
T* Clone(const std::unique_ptr<T>& p) {
    return p ? p->Copy() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void dtmF_FeatDatumAxis::Create(int method) {
    // A new feature counts as good until a regeneration says otherwise.
    m_Ok = true;
    m_Type = method;
    SetFeatureType(kFeatureType);
}

// Runs after the type, references and parameters are set, because the name is made from the
// feature itself. Without a list no name is generated.
void dtmF_FeatDatumAxis::Finish() {
    if (ftr_FeatureList* list = GetFeatureList()) ftr_Feature::SetName(list->CreateFeatureName(*this, "Datum axis", ""));
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, const dtmF_PrincipalAxisEnm& axis, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_PRINC_AXIS);
    m_PrincAxis = axis.Get();
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    // Both methods are regenerated by RegenerateFromEdge; the distinction shows in the description
    // and in the stored type. A null line gives the edge method, and regeneration then fails on
    // the empty slot.
    Create(line && line->GetMethod() == kLineOfConeOrCylinder ? DTMAXIS_CYL_FACE : DTMAXIS_THRU_EDGE);
    m_Lines[0].reset(line);
    if (line) AddLineParents(*line);
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_TWO_VTX);
    m_Dots[0].reset(p1);
    m_Dots[1].reset(p2);
    // A null argument leaves its slot empty and adds no parent; the feature is still built, but it
    // cannot regenerate.
    for (gsl_Dot* p : {p1, p2})
        if (p) AddDotParents(*p);
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, gsl_Dot* p3, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_THREE_PTS_ON_CIRCLE);
    m_Dots[0].reset(p1);
    m_Dots[1].reset(p2);
    m_Dots[2].reset(p3);
    for (gsl_Dot* p : {p1, p2, p3})
        if (p) AddDotParents(*p);
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Plane* a, gsl_Plane* b, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_TWO_PLANE);
    m_Planes[0].reset(a);
    m_Planes[1].reset(b);
    for (gsl_Plane* p : {a, b})
        if (p) AddPlaneParents(*p);
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Plane* plane, gsl_Dot* point, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_FACE_VTX);
    // The plane supplies the direction and the point the position, so neither can stand in for the
    // other.
    m_Planes[0].reset(plane);
    m_Dots[0].reset(point);
    if (plane) AddPlaneParents(*plane);
    if (point) AddDotParents(*point);
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* point, unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_EDGE_VTX);
    m_Lines[0].reset(line);
    m_Dots[0].reset(point);
    if (line) AddLineParents(*line);
    if (point) AddDotParents(*point);
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, gsl_StLine* axis, double angle,
                                       unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_ROTATION_LINE);
    // Slot 0 is the line that is turned and slot 1 the line it turns about; the regeneration
    // relies on this order.
    m_Lines[0].reset(line);
    m_Lines[1].reset(axis);
    for (gsl_StLine* l : {line, axis})
        if (l) AddLineParents(*l);
    // The angle is in degrees. AngleRadians finds it again by the name "angle", so the two names
    // must stay the same.
    AddParam("angle", "Angle of Rotation", angle, 1);
    Finish();
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* centre, double angle,
                                       unsigned pageNum)
    : dtmF_FeatDatum(list, pageNum) {
    Create(DTMAXIS_ROTATION_POINT);
    m_Lines[0].reset(line);
    // The turning axis passes through this point along (0, 0, 1); no second line is stored for it.
    m_Dots[0].reset(centre);
    if (line) AddLineParents(*line);
    if (centre) AddDotParents(*centre);
    AddParam("angle", "Angle of Rotation", angle, 1);
    Finish();
}

// Deep copies, because each feature deletes its own references; sharing a pointer would delete it
// twice. Whatever the slots held before is released.
void dtmF_FeatDatumAxis::CloneReferences(const dtmF_FeatDatumAxis& other) {
    for (int i = 0; i < 2; ++i) m_Planes[i].reset(Clone(other.m_Planes[i]));
    for (int i = 0; i < 2; ++i) m_Lines[i].reset(Clone(other.m_Lines[i]));
    for (int i = 0; i < 3; ++i) m_Dots[i].reset(Clone(other.m_Dots[i]));
}

// The record identity is copied along with the definition, but the array identities are not: they
// start out fresh in the copy.
dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(const dtmF_FeatDatumAxis& other)
    : dtmF_FeatDatum(other), m_Type(other.m_Type), m_PrincAxis(other.m_PrincAxis), m_RecordUid(other.m_RecordUid) {
    CloneReferences(other);
}

// Takes over the definition but keeps this object's own record and array identities, unlike the
// copy constructor.
dtmF_FeatDatumAxis& dtmF_FeatDatumAxis::operator=(const dtmF_FeatDatumAxis& other) {
    if (this == &other) return *this;
    dtmF_FeatDatum::operator=(other);
    m_Type = other.m_Type;
    m_PrincAxis = other.m_PrincAxis;
    CloneReferences(other);
    return *this;
}

dtmF_FeatDatumAxis::dtmF_FeatDatumAxis(const cls_ReadVisitor& visitor)
    : dtmF_FeatDatum(cls_ReadVisitor(visitor)),
      m_Type(dtmF_DtmaxisType::FromStoredName(visitor.Read(kType, cow_String("0"))).Get()),
      m_PrincAxis(dtmF_PrincipalAxisEnm::FromStoredName(visitor.Read(kPrincAxis, cow_String("0"))).Get()),
      m_RecordUid(visitor.GetUid()) {
    // The identity pairs are 4 and 5 for planes, 2 and 3 for lines, 0 and 1 for points. DBWrite
    // must use the same pairs, or an array would be written under another array's identity.
    dtmF_ReadRefArray(visitor, kPln, m_Planes, 2, m_ArrayUids[4], m_ArrayUids[5]);
    dtmF_ReadRefArray(visitor, kLine, m_Lines, 2, m_ArrayUids[2], m_ArrayUids[3]);
    dtmF_ReadRefArray(visitor, kDot, m_Dots, 3, m_ArrayUids[0], m_ArrayUids[1]);
}

// Planes, then points, then lines.
dtmF_FeatDatumAxis::~dtmF_FeatDatumAxis() {
    for (auto& p : m_Planes) p.reset();
    for (auto& d : m_Dots) d.reset();
    for (auto& l : m_Lines) l.reset();
}

// ---------------------------------------------------------------------------------------------
// Queries and persistence

bool dtmF_FeatDatumAxis::HasFixInSpaceParam() const {
    // A principal axis has no references to follow, so the answer is fixed; the other methods
    // leave it to the base class.
    return m_Type == DTMAXIS_PRINC_AXIS ? true : ftr_Feature::HasFixInSpaceParam();
}

std::string dtmF_FeatDatumAxis::GetSpecDescription() const {
    // The range check guards the table; a method outside 0 to 9 gives an empty text. Method 3, for
    // example, gives "Datum Axis: Two Points" before translation.
    const atr_String method =
        m_Type >= 0 && m_Type < 10 ? atr_TranslatedString(kMethodTexts[m_Type]) : atr_String("");
    return atr_TranslateFormat1("Datum Axis: %s", method).AsStdString();
}

void dtmF_FeatDatumAxis::DBWrite(const cls_WriteVisitor& visitor) const {
    // On a refusal nothing is written, the base record included.
    if (!visitor.StartWrite(TypeId(), m_RecordUid)) return;
    {
        // The inner block ends the base visitor's life before the first field of this class is
        // written.
        cls_WriteVisitor base(visitor, dtmF_FeatDatum::TypeId());
        dtmF_FeatDatum::DBWrite(base);
    }
    // Both enumerations are stored by name, so renaming an entry in their tables makes existing
    // records unreadable, while the numbers are not stored.
    visitor.Write(kType, dtmF_DtmaxisType(static_cast<dtmF_DtmaxisTypeValue>(m_Type)).GetString());
    visitor.Write(kPrincAxis, dtmF_PrincipalAxisEnm(static_cast<dtmF_PrincipalAxis>(m_PrincAxis)).GetString());
    dtmF_WriteRefArray(visitor, kPln, m_Planes, 2, m_ArrayUids[4], m_ArrayUids[5]);
    dtmF_WriteRefArray(visitor, kLine, m_Lines, 2, m_ArrayUids[2], m_ArrayUids[3]);
    dtmF_WriteRefArray(visitor, kDot, m_Dots, 3, m_ArrayUids[0], m_ArrayUids[1]);
}

// Declares the fields under the same handles that reading and writing use. A new field needs a
// handle, an entry here, a read and a write.
void dtmF_FeatDatumAxis::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(
            new cls_TypeAdapter<dtmF_FeatDatumAxis>("dtmF_FeatDatumAxis", ClassVersion(), dtmF_FeatDatum::TypeId()))
        .AddAttribute(kType, cls_AttrEnumName, 1, 0)
        .AddAttribute(kPrincAxis, cls_AttrEnumName, 1, 0)
        .AddAttribute(kPln, cls_AttrObject, dtmF_PlaneArray::TypeId(), 0)
        .AddAttribute(kLine, cls_AttrObject, dtmF_LineArray::TypeId(), 0)
        .AddAttribute(kDot, cls_AttrObject, dtmF_DotArray::TypeId(), 0);
}
