#pragma once
// The evaluated datums of one part instance: the datum store the datum features write into and
// the datum references read from, kept on the kernel body of the instance's geometric model
// (the body's datum holder, through the flat interface) rather than beside it, so that the
// datums travel with the body. It refers to the instance's evaluated geometry (not owned): the
// evaluated representation holds both, and brp_InstallEvaluatedDatum files a store for an
// instance that has geometry. A store whose geometry is replaced must be installed again.
//
// The writers work on the model through write access (an owning geometry); without one they
// answer the failure status 1. The readers use read access and answer nothing without a model.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_AllocationOperators.h"

class brp_EvaluatedGeom;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

class brp_EvaluatedDatum : public ftr_EvaluatedDatum {
public:
    brp_EvaluatedDatum(unsigned instanceId, brp_EvaluatedGeom* geometry);
    // The stored record; the geometry it refers to is read with it and belongs to this store.
    explicit brp_EvaluatedDatum(const cls_ReadVisitor& visitor);
    brp_EvaluatedDatum(const brp_EvaluatedDatum&) = delete;
    brp_EvaluatedDatum& operator=(const brp_EvaluatedDatum&) = delete;
    ~brp_EvaluatedDatum() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A store over the same geometry (the datums are the body's, so both see the same ones).
    ftr_EvaluatedData* Copy(const ftr_FeatureList& list) const override;

    int AddPointDatum(const dtu_DatumPoint& datum) override;
    int AddAxisDatum(const dtu_DatumAxis& datum) override;
    int AddPlaneDatum(const dtu_DatumPlane& datum) override;
    int AddCsysDatum(const dtu_DatumCsys& datum) override;
    // A fresh record of the stored kind, with this store's instance id; the store keeps it until
    // the next call. Null without a model or for an unknown id.
    const dtu_Datum* GetDatum(unsigned datumId) const override;
    // The same writers under the names the rest of the b-rep side uses.
    int CreateDatumPoint(const dtu_DatumPoint& datum) { return AddPointDatum(datum); }
    int CreateDatumAxis(const dtu_DatumAxis& datum) { return AddAxisDatum(datum); }
    int CreateDatumPlane(const dtu_DatumPlane& datum) { return AddPlaneDatum(datum); }
    int CreateDatumCsys(const dtu_DatumCsys& datum) { return AddCsysDatum(datum); }
    // From the current body, and with the flag from the body of every cached state of the
    // geometry. Nothing without write access.
    void DeleteDatum(unsigned datumId, bool allStates) override;
    // The reference point from the model, and with the flag from the model of every cached
    // state. Nothing without write access.
    void RemoveRefPoint(int refPointId, bool allStates);
    // Replaces the held record with a fresh one of the datum (null when the body does not know
    // it) and answers it; the store keeps it until the next rebuild.
    const dtu_Datum* RebuildDatum(unsigned datumId);

    // Records of every datum on the body (the caller owns them), in the holder's order, with
    // their stored ids and the owner number. Bits 0 to 3 of the skip mask leave out points,
    // axes, planes and coordinate systems. Nothing without a model.
    void GetDatumRecords(unsigned owner, int skipMask, std::vector<std::unique_ptr<dtu_Datum>>& records) const;
    // Refills a record of the same kind from the body, with the id, owner number and matrix;
    // false (record untouched) without a model, for an unknown datum or a kind that differs.
    bool FillDatumRecord(unsigned datumId, unsigned owner, const gsl_Matrix& transform, dtu_Datum& record) const;
    // The box of the datums of the kinds the mask does not skip, and, unless bit 0 is set, of
    // the model's reference points. Empty without a model.
    gsl_BBox GetBBox(int kindMask) const;

    // The number of datums on the body, 0 without a model.
    int NumDatums() const;
    // A new record (the caller owns it) of the datum's kind, filled from the body, with the
    // given id and owner number and moved by the matrix. For a coordinate system and an axis
    // number 1 to 3, an axis record at its origin along that axis. Null when the body does not
    // know the datum.
    dtu_Datum* MakeDatumRecord(unsigned datumId, unsigned owner, const gsl_Matrix& transform, int csysAxis) const;

    brp_EvaluatedGeom* Geometry() const { return m_Geometry; }

    // Files the body's datums, moved by the matrix, as the instance's datum display data under
    // the key (replacing what was there). The box is left as it is.
    void AppendDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned key, gsl_BBox& box,
                           const gsl_Matrix& transform) override;

    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // Component 776, class 3.
    static constexpr std::uint32_t TypeId() { return (776u << 16) | 3u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    brp_EvaluatedGeom* m_Geometry;
    // Set only when the store was read: the geometry the record brought with it.
    std::unique_ptr<brp_EvaluatedGeom> m_ReadGeometry;
    cls_Uid m_Uid;
    mutable std::unique_ptr<dtu_Datum> m_Held;
};

// Files a datum store for the instance in the representation, over the instance's evaluated
// geometry (it replaces the store there). Null, and nothing filed, when the instance has no
// evaluated geometry.
brp_EvaluatedDatum* brp_InstallEvaluatedDatum(ftr_EvaluatedRep& rep, unsigned instanceId);
