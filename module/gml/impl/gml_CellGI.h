#pragma once
// gml_CellGI: the interface object of one kernel 3-D cell of a geometric model.

#include "gml/impl/gml_GeometricComponent.h"

class gml_CellGI : public gml_GeometricComponent {
public:
    gml_CellGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_CellGI() override;

    // A new cell over `entity` in `model` with a copy of this cell's display mesh (rewired),
    // this cell as its original and its persistent ids.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 9; }
    unsigned TypeMask() const override { return 0xC000u; }
    gml_CompType CompType() const override { return CELL_TYPE; }
    bool IsBodyCandidate() const override { return true; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E0008u; }
};
