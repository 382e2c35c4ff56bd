#pragma once
// The base of the datum features (datum point, axis, plane and coordinate system) of a part's
// feature list. A datum feature computes one datum at each regeneration and writes it as a
// datum record, under its own id, into the evaluated datum store of the part itself (instance
// 1000), where the viewer and the datum references of later features read it. The base keeps the
// outcome of the last regeneration (`ok`) and the display page the datum was made on
// (`pagenum`: the instance id, 1000 for the part's own page), and takes the record out of the
// store again when the feature is suppressed, deleted or fails to regenerate, so that nothing
// goes on reading a datum that no longer follows its definition.
//
// Stored as "dtmF_FeatDatum" (component 587, class 1, version 800) after the feature's base
// record: "ok", "pagenum".
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"

class gsl_Dot;
class gsl_Plane;
class gsl_StLine;
class ftr_EvaluatedDatum;

// The instance id that stands for the part itself.
constexpr unsigned dtmF_kPartInstance = 1000u;
// Type id of a class of the datum module (component 587).
constexpr std::uint32_t dtmF_TypeId(int classNumber) { return 587u * 65536u + static_cast<std::uint32_t>(classNumber); }

class dtmF_FeatDatum : public ftr_Feature {
public:
    ~dtmF_FeatDatum() override;

    // With the second flag false, the datum's record leaves the store (with the first flag from
    // every state); with it true the record stays.
    bool PreDelete(bool allStates, bool keepDatum) override;
    // Takes the record out of every state, suppresses, and drops the feature from the graph's
    // edited set when no feature follows it.
    void Suppress(bool suppress) override;
    bool IsDetachable() const override { return true; }
    bool IsOk(bool) const override { return m_Ok; }
    // Stamp 0, then stamp 2.
    void UpdateTimeStamps() override;
    // Given true, 2147483647 whatever the page; given false, the page.
    unsigned GetEditedInstance(bool flag) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Slot 40: the dtu_DatumType of the datum.
    virtual int DatumType() const = 0;

    bool Ok() const { return m_Ok; }
    unsigned PageNum() const { return m_PageNum; }
    const cls_Uid& DatumUid() const { return m_Uid; }

    // Parents of input references, each appended as permanent.
    void AddDotParents(const gsl_Dot& dot);
    void AddPlaneParents(const gsl_Plane& plane);
    void AddLineParents(const gsl_StLine& line);
    // Deletes this feature's record from the part's store (nothing without a store).
    void RemoveEvaluatedDatum(bool allStates);

    static constexpr std::uint32_t TypeId() { return dtmF_TypeId(1); }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    dtmF_FeatDatum(ftr_FeatureList* list, unsigned pageNum);
    dtmF_FeatDatum(const dtmF_FeatDatum& other);
    explicit dtmF_FeatDatum(const cls_ReadVisitor& visitor);
    // Copies the base, the page and the outcome; the id stays.
    dtmF_FeatDatum& operator=(const dtmF_FeatDatum& other);

    // The part's datum store, reached through the feature's own list (else the given one);
    // null when the part has none.
    ftr_EvaluatedDatum* PartDatumStore(ftr_FeatureList* list) const;
    // Keeps the outcome of a regeneration and answers it. A failure takes the feature's record
    // out of the current state: a later feature that refers to the datum must fail too, rather
    // than regenerate against a datum its definition no longer gives.
    bool SetOutcome(bool ok);

    bool m_Ok = true;
    unsigned m_PageNum = dtmF_kPartInstance;

private:
    cls_Uid m_Uid;
};

// Active datum features by name or id: the feature when it is a datum feature, neither
// suppressed nor failed; otherwise null.
template <>
struct ftr_Accessor<dtmF_FeatDatum> {
    static const dtmF_FeatDatum* ConstGetActive(const ftr_FeatureList& list, const std::string& name);
    static const dtmF_FeatDatum* ConstGetActive(const ftr_FeatureList& list, unsigned id);
};
