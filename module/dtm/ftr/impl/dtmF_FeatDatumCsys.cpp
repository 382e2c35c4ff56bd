/*
 * Builds, copies, describes and stores the coordinate-system datum feature. Each constructor that
 * defines a new one calls Init for the method, the kind and the name, then fills the point and
 * line slots it needs, which the feature owns, and registers the parents of those references. A
 * system placed relative to another one keeps that system's datum id and an instance id instead of
 * a pointer to it. Reading and writing share the field handles and the array identities.
 */
#include "dtm/ftr/impl/dtmF_FeatDatumCsys.h"

#include "app/atr/atr_Translate.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "dtm/ftr/impl/dtmF_RefArrays.h"

namespace {
const cls_FieldHandle kType(0, "_type");
const cls_FieldHandle kCsysType(1, "_csysType");
const cls_FieldHandle kCsysId(2, "_csysId");
const cls_FieldHandle kInstId(3, "_instId");
const cls_FieldHandle kLine(4, "_line");
const cls_FieldHandle kDot(5, "_dot");

// Indexed by the method number. Entry 4 is empty and GetSpecDescription treats it like a number
// outside the table; entries 1, 5 and 6 share one text.
const char* const kMethodTexts[7] = {"Default", "Three Points", "Offset From CSYS", "Two Lines", "",
                                     "Three Points", "Three Points"};

// Gives the caller a copy to own, or null for an empty slot.
template <class T>
T* Clone(const std::unique_ptr<T>& p) {
    return p ? p->Copy() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void dtmF_FeatDatumCsys::Init(int method, dtu_DatumCsysType csysType) {
    // The feature type is set before the name is made, because the name is created from this
    // feature. Here the name comes before the references and parents are attached, unlike in the
    // datum axis, where it comes last.
    m_Ok = true;
    m_Type = method;
    m_CsysType = csysType;
    SetFeatureType(kFeatureType);
    if (ftr_FeatureList* list = GetFeatureList()) ftr_Feature::SetName(list->CreateFeatureName(*this, "Datum csys", ""));
}

dtmF_FeatDatumCsys::dtmF_FeatDatumCsys(ftr_FeatureList* list, unsigned pageNum, dtu_DatumCsysType csysType)
    : dtmF_FeatDatum(list, pageNum) {
    // The default method takes no references, so the slots stay empty and no parent is added.
    Init(DTMCSYS_DEFAULT, csysType);
}

dtmF_FeatDatumCsys::dtmF_FeatDatumCsys(ftr_FeatureList* list, gsl_Dot* point, unsigned pageNum,
                                       dtu_DatumCsysType csysType, unsigned instanceId, const dtu_DatumCsys& parent)
    : dtmF_FeatDatum(list, pageNum) {
    Init(DTMCSYS_ONE_VTX, csysType);
    m_Dots[0].reset(point);
    // Only the ids are kept from the parent system, which need not outlive this call.
    m_CsysId = parent.DatumId();
    m_InstId = instanceId;
    if (point) AddDotParents(*point);
    // The feature that owns the parent system becomes a parent too, next to the parents of the
    // point; without this the dependency on that system would not be recorded.
    AppendParentID(parent.GetOwnerFeatID(), true);
}

dtmF_FeatDatumCsys::dtmF_FeatDatumCsys(ftr_FeatureList* list, gsl_StLine* const lines[2], unsigned pageNum,
                                       dtu_DatumCsysType csysType)
    : dtmF_FeatDatum(list, pageNum) {
    Init(DTMCSYS_TWO_EDGES, csysType);
    for (int i = 0; i < 2; ++i) {
        // A null array leaves both slots empty, and a null entry leaves its own slot empty. The
        // array stays the caller's, but the lines in it now belong to the feature.
        m_Lines[i].reset(lines ? lines[i] : nullptr);
        if (m_Lines[i]) AddLineParents(*m_Lines[i]);
    }
}

dtmF_FeatDatumCsys::dtmF_FeatDatumCsys(ftr_FeatureList* list, gsl_Dot* const points[3], gsl_StLine* const lines[2],
                                       unsigned pageNum, dtu_DatumCsysType csysType, const dtmF_DtmcsysType& method)
    : dtmF_FeatDatum(list, pageNum) {
    // The caller chooses the method here, and the points and lines are stored by position, with
    // null for those it does not use.
    Init(method.Get(), csysType);
    for (int i = 0; i < 3; ++i) m_Dots[i].reset(points ? points[i] : nullptr);
    for (int i = 0; i < 2; ++i) m_Lines[i].reset(lines ? lines[i] : nullptr);
    // Parents are added for the points first and then for the lines, skipping empty slots.
    for (const auto& d : m_Dots)
        if (d) AddDotParents(*d);
    for (const auto& l : m_Lines)
        if (l) AddLineParents(*l);
}

// Copies the references deeply, since each feature deletes its own. The record identity goes with
// the copy, but the array identities are not taken over.
dtmF_FeatDatumCsys::dtmF_FeatDatumCsys(const dtmF_FeatDatumCsys& other)
    : dtmF_FeatDatum(other),
      m_Type(other.m_Type),
      m_Lines{std::unique_ptr<gsl_StLine>(Clone(other.m_Lines[0])), std::unique_ptr<gsl_StLine>(Clone(other.m_Lines[1]))},
      m_Dots{std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[0])), std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[1])),
             std::unique_ptr<gsl_Dot>(Clone(other.m_Dots[2]))},
      m_CsysType(other.m_CsysType),
      m_CsysId(other.m_CsysId),
      m_InstId(other.m_InstId),
      m_RecordUid(other.m_RecordUid) {}

// Takes over the definition and releases the old references, but leaves this object's record and
// array identities as they are.
dtmF_FeatDatumCsys& dtmF_FeatDatumCsys::operator=(const dtmF_FeatDatumCsys& other) {
    if (this == &other) return *this;
    dtmF_FeatDatum::operator=(other);
    m_Type = other.m_Type;
    m_CsysType = other.m_CsysType;
    m_CsysId = other.m_CsysId;
    m_InstId = other.m_InstId;
    for (int i = 0; i < 2; ++i) m_Lines[i].reset(Clone(other.m_Lines[i]));
    for (int i = 0; i < 3; ++i) m_Dots[i].reset(Clone(other.m_Dots[i]));
    return *this;
}

dtmF_FeatDatumCsys::dtmF_FeatDatumCsys(const cls_ReadVisitor& visitor)
    : dtmF_FeatDatum(cls_ReadVisitor(visitor)),
      m_Type(dtmF_DtmcsysType::FromStoredName(visitor.Read(kType, cow_String("0"))).Get()),
      m_CsysType(static_cast<dtu_DatumCsysType>(
          dtmF_CsysKindEnm::FromStoredName(visitor.Read(kCsysType, cow_String("0"))).Get())),
      m_CsysId(visitor.Read(kCsysId, 0u)),
      m_InstId(visitor.Read(kInstId, 0u)),
      m_RecordUid(visitor.GetUid()) {
    // Points use the identity pair 0 and 1, lines the pair 2 and 3. DBWrite has to pass the same
    // pairs for the arrays to keep their identities.
    dtmF_ReadRefArray(visitor, kDot, m_Dots, 3, m_ArrayUids[0], m_ArrayUids[1]);
    dtmF_ReadRefArray(visitor, kLine, m_Lines, 2, m_ArrayUids[2], m_ArrayUids[3]);
}

// Deleting the owned points and lines needs their complete types, so this definition must stay
// where those are known.
dtmF_FeatDatumCsys::~dtmF_FeatDatumCsys() = default;

// ---------------------------------------------------------------------------------------------
// Queries and persistence

std::string dtmF_FeatDatumCsys::GetSpecDescription() const {
    // The empty entry is caught along with numbers outside the table, so no empty text is sent for
    // translation. Method 3 with feature id 12 gives "Datum Csys: Two Lines CSYS ID = 12" before
    // translation.
    const atr_String method = m_Type >= 0 && m_Type < 7 && *kMethodTexts[m_Type]
                                  ? atr_TranslatedString(kMethodTexts[m_Type])
                                  : atr_String("");
    return atr_TranslateFormat2("Datum Csys: %1$s CSYS ID = %2$s", method, atr_String(std::to_string(GetID())))
        .AsStdString();
}

void dtmF_FeatDatumCsys::DBWrite(const cls_WriteVisitor& visitor) const {
    // On a refusal neither the base record nor any field is written.
    if (!visitor.StartWrite(TypeId(), m_RecordUid)) return;
    {
        // The base visitor ends with this block, before the fields of this class are written.
        cls_WriteVisitor base(visitor, dtmF_FeatDatum::TypeId());
        dtmF_FeatDatum::DBWrite(base);
    }
    // The method and the kind are stored as names and the two ids as plain numbers, so the name
    // tables must keep their entries for stored records to stay readable.
    visitor.Write(kType, dtmF_DtmcsysType(static_cast<dtmF_DtmcsysTypeValue>(m_Type)).GetString());
    visitor.Write(kCsysType, dtmF_CsysKindEnm(m_CsysType).GetString());
    visitor.Write(kCsysId, m_CsysId);
    visitor.Write(kInstId, m_InstId);
    dtmF_WriteRefArray(visitor, kLine, m_Lines, 2, m_ArrayUids[2], m_ArrayUids[3]);
    dtmF_WriteRefArray(visitor, kDot, m_Dots, 3, m_ArrayUids[0], m_ArrayUids[1]);
}

// Registers the same handles that reading and writing use, with the datum base as parent class;
// the attribute kinds must match what DBWrite writes.
void dtmF_FeatDatumCsys::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(
            new cls_TypeAdapter<dtmF_FeatDatumCsys>("dtmF_FeatDatumCsys", ClassVersion(), dtmF_FeatDatum::TypeId()))
        .AddAttribute(kType, cls_AttrEnumName, 1, 0)
        .AddAttribute(kCsysType, cls_AttrEnumName, 1, 0)
        .AddAttribute(kCsysId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kInstId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kLine, cls_AttrObject, dtmF_LineArray::TypeId(), 0)
        .AddAttribute(kDot, cls_AttrObject, dtmF_DotArray::TypeId(), 0);
}
