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

#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_AllocationOperators.h"

class brp_EvaluatedGeom;

class brp_EvaluatedDatum : public ftr_EvaluatedDatum {
public:
    brp_EvaluatedDatum(unsigned instanceId, brp_EvaluatedGeom* geometry);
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
    // From the current body; the geometry keeps no intermediate states, so the flag changes
    // nothing more.
    void DeleteDatum(unsigned datumId, bool allStates) override;

    // The number of datums on the body, 0 without a model.
    int NumDatums() const;
    // A new record (the caller owns it) of the datum's kind, filled from the body, with the
    // given id and owner number and moved by the matrix. For a coordinate system and an axis
    // number 1 to 3, an axis record at its origin along that axis. Null when the body does not
    // know the datum.
    dtu_Datum* MakeDatumRecord(unsigned datumId, unsigned owner, const gsl_Matrix& transform, int csysAxis) const;

    brp_EvaluatedGeom* Geometry() const { return m_Geometry; }

    // Component 776, class 3.
    static constexpr std::uint32_t TypeId() { return (776u << 16) | 3u; }

private:
    brp_EvaluatedGeom* m_Geometry;
    mutable std::unique_ptr<dtu_Datum> m_Held;
};

// Files a datum store for the instance in the representation, over the instance's evaluated
// geometry (it replaces the store there). Null, and nothing filed, when the instance has no
// evaluated geometry.
brp_EvaluatedDatum* brp_InstallEvaluatedDatum(ftr_EvaluatedRep& rep, unsigned instanceId);
