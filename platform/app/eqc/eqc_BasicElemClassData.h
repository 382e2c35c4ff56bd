#pragma once
// Interpolation data of one solver element type: the shape whose functions interpolate the node
// coordinates the check receives. A gasket type is checked on its corners, passed in the corner
// order of the regular first-order shape, so its interpolators are that shape's.
#include "app/cow/cow_String.h"

class shp_Topology;

class eqc_InterpolatorArray {
public:
    eqc_InterpolatorArray() = default;
    explicit eqc_InterpolatorArray(const shp_Topology* shape) : m_Shape(shape) {}
    // Null for a type without interpolators.
    const shp_Topology* Shape() const { return m_Shape; }
    // Number of node coordinates the check reads.
    int NumNodes() const;

private:
    const shp_Topology* m_Shape = nullptr;
};

class eqc_BasicElemClassData {
public:
    explicit eqc_BasicElemClassData(const cow_String& typeName);
    explicit eqc_BasicElemClassData(const char* typeName) : eqc_BasicElemClassData(cow_String(typeName ? typeName : "")) {}
    eqc_InterpolatorArray InitializeInterpolators() const;

private:
    const shp_Topology* m_Shape = nullptr;
};
