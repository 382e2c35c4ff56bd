#pragma once
// The datum coordinate-system feature: an origin and three axes computed at every regeneration
// by one of its methods (the global frame, three points, an offset from another coordinate
// system, two lines that meet) from its references (two lines, three points; owned), written as
// a dtu_DatumCsys of the stored kind into the part's datum store under the feature's id.
//
// Stored as "dtmF_FeatDatumCsys" (component 587, class 3, version 800) after the datum base
// record: "_type", "_csysType" (names), "_csysId", "_instId", "_line" (an array of exactly two
// entries) and "_dot" (exactly three), null entries kept.
#include <cstdint>
#include <memory>
#include <string>

#include "app/dtu/dtu_DatumCsys.h"
#include "dtm/ftr/impl/dtmF_Enums.h"
#include "dtm/ftr/impl/dtmF_FeatDatum.h"

class dtmF_FeatDatumCsys : public dtmF_FeatDatum {
public:
    static constexpr int kFeatureType = 32;
    // The global frame.
    dtmF_FeatDatumCsys(ftr_FeatureList* list, unsigned pageNum, dtu_DatumCsysType csysType);
    // Offset from the parent system (in the evaluated datums of the instance): origin at the
    // point, the parent's axes.
    dtmF_FeatDatumCsys(ftr_FeatureList* list, gsl_Dot* point, unsigned pageNum, dtu_DatumCsysType csysType,
                       unsigned instanceId, const dtu_DatumCsys& parent);
    // Two lines that meet: the origin where they meet, X towards line 1's point, Z = X x line 2.
    dtmF_FeatDatumCsys(ftr_FeatureList* list, gsl_StLine* const lines[2], unsigned pageNum,
                       dtu_DatumCsysType csysType);
    // Any method from up to three points and two lines (null entries allowed).
    dtmF_FeatDatumCsys(ftr_FeatureList* list, gsl_Dot* const points[3], gsl_StLine* const lines[2], unsigned pageNum,
                       dtu_DatumCsysType csysType, const dtmF_DtmcsysType& method);
    dtmF_FeatDatumCsys(const dtmF_FeatDatumCsys& other);
    dtmF_FeatDatumCsys& operator=(const dtmF_FeatDatumCsys& other);
    // Reads the record; a "_type" name outside its table throws omu_ValueErrorException.
    explicit dtmF_FeatDatumCsys(const cls_ReadVisitor& visitor);
    ~dtmF_FeatDatumCsys() override;

    ftr_Feature* Copy() const override { return new dtmF_FeatDatumCsys(*this); }
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::string GetDescription() const override { return "Datum csys"; }
    // "Datum Csys: <method> CSYS ID = <id>", translated.
    std::string GetSpecDescription() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    int DatumType() const override { return 4; }

    int Method() const { return m_Type; }
    void SetMethodValue(int method) { m_Type = method; }
    dtu_DatumCsysType CsysType() const { return m_CsysType; }
    unsigned CsysId() const { return m_CsysId; }
    unsigned InstId() const { return m_InstId; }
    const gsl_StLine* LineRef(int i) const { return m_Lines[i].get(); }
    const gsl_Dot* DotRef(int i) const { return m_Dots[i].get(); }

    static constexpr std::uint32_t TypeId() { return dtmF_TypeId(3); }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void Init(int method, dtu_DatumCsysType csysType);
    bool RegenerateDefault(std::unique_ptr<dtu_DatumCsys>& out);
    bool RegenerateFromThreeVertices(const ftr_FeatureList* list, std::unique_ptr<dtu_DatumCsys>& out);
    bool RegenerateFromOneVertex(ftr_FeatureList* list, std::unique_ptr<dtu_DatumCsys>& out);
    bool RegenerateFromTwoEdges(const ftr_FeatureList* list, std::unique_ptr<dtu_DatumCsys>& out);

    int m_Type = DTMCSYS_DEFAULT;
    std::unique_ptr<gsl_StLine> m_Lines[2];
    std::unique_ptr<gsl_Dot> m_Dots[3];
    dtu_DatumCsysType m_CsysType = dtu_CSYS_CARTESIAN;
    unsigned m_CsysId = 0;
    unsigned m_InstId = 0;
    cls_Uid m_RecordUid;
    mutable cls_Uid m_ArrayUids[4];  // points (array, data), lines (array, data)
};
