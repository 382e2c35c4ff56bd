#pragma once
// Element controls of a region: one parameter record per element family.

#include "cax/impl/cax_ElemCtrlParams.h"

class cax_ElemControls {
public:
    cax_ElemControls() = default;
    cax_ElemControls(const cax_ElemCtrlParams& lineQuadHex, const cax_ElemCtrlParams& triWedge,
                     const cax_ElemCtrlParams& tet);
    ~cax_ElemControls() {}

    // Copies of the three groups.
    cax_ElemCtrlParams GetLineQuadHexParams() const { return m_lineQuadHexParams; }
    cax_ElemCtrlParams GetTriWedgeParams() const { return m_triWedgeParams; }
    cax_ElemCtrlParams GetTetParams() const { return m_tetParams; }

    const char* GetLineQuadHexElem() const { return m_lineQuadHexParams.m_elemType; }
    const char* GetTriWedgeElem() const { return m_triWedgeParams.m_elemType; }
    const char* GetTetElem() const { return m_tetParams.m_elemType; }

    // The value shared by every family that has one; 0 when they disagree or none has one.
    cax_ElemLibrary GetElemLibrary() const;
    cax_GeomOrder GetGeomOrder() const;

    bool operator==(const cax_ElemControls& other) const;
    bool operator!=(const cax_ElemControls& other) const { return !(*this == other); }

    cax_ElemCtrlParams m_lineQuadHexParams;  // line, quadrilateral and hexahedral elements
    cax_ElemCtrlParams m_triWedgeParams;     // triangular and wedge elements
    cax_ElemCtrlParams m_tetParams;          // tetrahedral elements
};
