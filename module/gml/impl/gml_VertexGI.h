#pragma once
// gml_VertexGI: the interface object of one kernel vertex of a geometric model.

#include "gml/impl/gml_GeometricComponent.h"

class gml_VertexGI : public gml_GeometricComponent {
public:
    gml_VertexGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_VertexGI() override;

    // A new vertex over `entity` in `model` with a copy of this vertex's display mesh, this
    // vertex as its original and its persistent ids.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 12; }
    unsigned TypeMask() const override { return 0u; }
    gml_CompType CompType() const override { return VERTEX_TYPE; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E000Bu; }
};
