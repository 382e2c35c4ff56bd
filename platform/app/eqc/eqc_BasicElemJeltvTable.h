#pragma once
// The analysis solver's element-type table: every element type name the shape dictionary knows,
// with its element record (eqc_JeltvArray). The record's fourth word is the element code; the
// codes below 1000 that the geometric check does not judge are
//   101 rigid surfaces            102 rigid lines             103 connectors and joints
//   104 line gaskets              105 acoustic interface lines
//   412 acoustic interface surfaces and solids                 424 cohesive elements
// and every other type carries 10 * shape kind + interpolation order (200 more for gaskets).
#include <cstdint>

#include "app/cow/cow_String.h"

class shp_Topology;

struct eqc_JeltvArray {
    static constexpr int kWords = 6;
    // node count, shape kind (2 line .. 7 wedge), interpolation order, element code,
    // dimension kind (1 line, 2 surface, 3 solid), gasket flag
    std::int32_t words[kWords] = {0, 0, 0, 0, 0, 0};
    int NumNodes() const { return words[0]; }
    int ShapeKind() const { return words[1]; }
    int Order() const { return words[2]; }
    int ElementCode() const { return words[3]; }
    int DimensionKind() const { return words[4]; }
    bool IsGasket() const { return words[5] != 0; }
};

class eqc_BasicElemJeltvTable {
public:
    static eqc_BasicElemJeltvTable& Instance();
    // The record of a type name, false (out untouched) for a name the table does not know.
    bool GetJeltv(const char* typeName, eqc_JeltvArray& out) const;
    bool GetJeltv(const cow_String& typeName, eqc_JeltvArray& out) const { return GetJeltv(typeName.c_str(), out); }
    // The element code of a shape as the table gives it.
    static int ElementCode(const shp_Topology& shape);

private:
    eqc_BasicElemJeltvTable() = default;
};
