#pragma once
// Interpolation data of one solver element type: the shape whose functions interpolate the node
// coordinates the check receives. A gasket type is checked on its corners, passed in the corner
// order of the regular first-order shape, so its interpolators are that shape's.
#include <memory>

#include "app/cow/cow_String.h"

class shp_NodalJacobians;
class shp_Topology;

class eqc_InterpolatorArray {
public:
    eqc_InterpolatorArray() = default;
    explicit eqc_InterpolatorArray(const shp_Topology* shape) : m_Shape(shape) {}
    // Null for a type without interpolators.
    const shp_Topology* Shape() const { return m_Shape; }
    // Number of node coordinates the check reads.
    int NumNodes() const;
    // The shape's nodal Jacobians, made when first asked for and shared by the copies (one
    // check of a class of elements reads them for each); null without a shape.
    const shp_NodalJacobians* Jacobians() const;

private:
    const shp_Topology* m_Shape = nullptr;
    mutable std::shared_ptr<const shp_NodalJacobians> m_Jacobians;
};

class eqc_BasicElemClassData {
public:
    explicit eqc_BasicElemClassData(const cow_String& typeName);
    explicit eqc_BasicElemClassData(const char* typeName) : eqc_BasicElemClassData(cow_String(typeName ? typeName : "")) {}
    eqc_InterpolatorArray InitializeInterpolators() const;

private:
    const shp_Topology* m_Shape = nullptr;
};
