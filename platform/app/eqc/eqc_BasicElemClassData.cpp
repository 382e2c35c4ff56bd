/*
 * Picks the shape that interpolates an element type's nodes and creates its nodal Jacobians on
 * demand. An unknown type name leaves the shape null, which yields an empty array with zero nodes.
 */
#include "app/eqc/eqc_BasicElemClassData.h"

#include "app/shp/shp_ElementInversion.h"
#include "app/shp/shp_Topology.h"

int eqc_InterpolatorArray::NumNodes() const { return m_Shape ? m_Shape->NumNodes() : 0; }

const shp_NodalJacobians* eqc_InterpolatorArray::Jacobians() const {
    // Copies made after this share the result; a copy made earlier builds its own.
    if (!m_Jacobians && m_Shape) m_Jacobians = std::make_shared<const shp_NodalJacobians>(*m_Shape);
    return m_Jacobians.get();
}

eqc_BasicElemClassData::eqc_BasicElemClassData(const cow_String& typeName)
    : m_Shape(shp_ShapeDictionary::Instance().GetShape(typeName)) {}

eqc_InterpolatorArray eqc_BasicElemClassData::InitializeInterpolators() const {
    if (!m_Shape) return eqc_InterpolatorArray();
    if (!m_Shape->IsGasket()) return eqc_InterpolatorArray(m_Shape);
    // First-order primitive of the gasket's shape (codes of the first-order shapes are odd ones
    // below their second-order forms: 2 -> 1, 6 -> 5, 9 -> 8, 11 -> 10).
    int p = m_Shape->Primitive();
    // Other primitives pass unchanged, being first-order already or not listed.
    if (p == shp_LINE3 || p == shp_TRI6 || p == shp_QUAD8 || p == shp_HEX20 || p == shp_WEDGE15 || p == shp_TET10) --p;
    return eqc_InterpolatorArray(shp_Topology::Standard(p));
}
