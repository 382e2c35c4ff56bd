#pragma once
// skc_DisplayOptions: how one sketch is shown and edited: its square sheet, the grid over it and
// the size and precision of dimension texts, with an optional background picture (never
// stored). A copy has an identity of its own; an assignment keeps the target's.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gdr/gdr_Image.h"
#include "app/mem/mem_AllocationOperators.h"

class cls_ReadVisitor;
class cls_WriteVisitor;

class skc_DisplayOptions : public mem_AllocationOperators {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520002u; }
    // The stored record (skc_SketchStore.cpp).
    explicit skc_DisplayOptions(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const;

    skc_DisplayOptions();
    // Every option and the picture; a fresh persistent id.
    skc_DisplayOptions(const skc_DisplayOptions& other);
    // Every option and the picture; the persistent id stays.
    skc_DisplayOptions& operator=(const skc_DisplayOptions& other);
    virtual ~skc_DisplayOptions();
    virtual std::uint32_t DynTypeId() const { return TypeId(); }

    // Stores the size; a negative one is replaced by the automatic choice for the sheet: the
    // first of 0.00001, 0.00002, 0.00005, 0.0001 ... (steps 2, 2.5, 2) of which the sheet holds
    // at most 60.
    void SetGridSize(double size);

    const cls_Uid& Uid() const { return m_Uid; }

    bool _showGrid = true;
    bool _showMinorGrid = true;
    double _gridSize = 5.0;
    double _sheetSize = 200.0;
    bool _sheetAuto = true;
    bool _gridAuto = true;
    int _gridFrequency = 1;
    int _minNumMinorGridLines = 1;
    int _maxNumMinorGridLines = 4;
    double _dimensionTextHeight = 12.0;
    int _dimensionPrecision = 2;
    gdr_Image _backgroundImage;

private:
    cls_Uid m_Uid;
};
