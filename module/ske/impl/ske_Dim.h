#pragma once
// ske_Dim: the base of the old sketch's dimensions, as far as the sketch's tables need it: the
// id the sketch gives, the colour and the draw type (NORMAL_DIM, or DOOMED_DIM for a dimension
// about to go), and the vertices and geometry it measures (not owned). The kinds add their
// measuring, labels and records.

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/mem/mem_AllocationOperators.h"
#include "omu_PrimEnum.h"

class ske_Geom;
class ske_SkVertex;

enum DimDrawType : int {
    NORMAL_DIM = 0,
    DOOMED_DIM = 1,
};
OMU_PRIMENUM_DECLARE_TABLE(DimDrawType, 1)

class ske_Dim : public mem_AllocationOperators {
public:
    ske_Dim() = default;
    ske_Dim(const ske_Dim&) = default;
    ske_Dim& operator=(const ske_Dim& other);
    virtual ~ske_Dim();

    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 7u; }

    unsigned int GetID() const { return _id; }
    void SetID(unsigned int id) { _id = id; }
    int GetColor() const { return _color; }
    void SetColor(int color) { _color = color; }
    DimDrawType GetDrawType() const { return _draw_type; }
    // Colour 5 for DOOMED_DIM, 2 otherwise.
    void SetDrawType(DimDrawType type) {
        _draw_type = type;
        _color = type == DOOMED_DIM ? 5 : 2;
    }

    ske_Geom* _reference_geomA = nullptr;
    ske_Geom* _reference_geomB = nullptr;
    ske_SkVertex* _reference_vertexA = nullptr;
    ske_SkVertex* _reference_vertexB = nullptr;

protected:
    unsigned int _id = 0;
    int _color = 0;
    DimDrawType _draw_type = NORMAL_DIM;
    cls_Uid m_Uid;
};
