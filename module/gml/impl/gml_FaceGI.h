#pragma once
// gml_FaceGI: the interface object of one kernel face of a geometric model.

#include "app/gsl/gsl_BBox.h"
#include "gml/impl/gml_GeometricComponent.h"

class gml_FaceGI : public gml_GeometricComponent {
public:
    gml_FaceGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_FaceGI() override;

    // A new face over `entity` in `model` with a copy of this face's display mesh (rewired),
    // this face as its original, its persistent ids and its box.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 10; }
    cax_BBox GetCaxBox() const override;
    gsl_BBox GetBBox() const override { return m_BBox; }
    void CopyBBox(const gml_GeometricComponent* other) override;
    unsigned TypeMask() const override { return 0x8000u; }
    gml_CompType CompType() const override { return FACE_TYPE; }
    bool IsBodyCandidate() const override { return IsShell(); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E000Au; }

    // A sheet face (neither side bounds solid material).
    virtual bool IsShell() const;

    void SetBBox(const gsl_BBox& box) { m_BBox = box; }

private:
    gsl_BBox m_BBox;
};
