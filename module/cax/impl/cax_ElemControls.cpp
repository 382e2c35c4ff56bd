/*
 * Holds one parameter record per element family and answers for all three together: a setting is
 * reported only if the families that have one agree, and 0 stands for both unset and mixed.
 */
#include "cax/impl/cax_ElemControls.h"

namespace {
// The one non-zero value the three families share; 0 when they disagree or none has one.
int CommonValue(int a, int b, int c) {
    // Folds b into a, then compares c with the result: (0, 2, 2) gives 2, (1, 0, 2) gives 0.
    if (b != 0) {
        if (a != 0 && a != b) return 0;
        a = b;
    }
    if (c == 0) return a;
    if (a == 0) return c;
    return a == c ? a : 0;
}
}  // namespace

cax_ElemControls::cax_ElemControls(const cax_ElemCtrlParams& lineQuadHex, const cax_ElemCtrlParams& triWedge,
                                   const cax_ElemCtrlParams& tet)
    : m_lineQuadHexParams(lineQuadHex), m_triWedgeParams(triWedge), m_tetParams(tet) {}

cax_ElemLibrary cax_ElemControls::GetElemLibrary() const {
    return static_cast<cax_ElemLibrary>(
        CommonValue(m_lineQuadHexParams.m_elemLibrary, m_triWedgeParams.m_elemLibrary, m_tetParams.m_elemLibrary));
}

cax_GeomOrder cax_ElemControls::GetGeomOrder() const {
    return static_cast<cax_GeomOrder>(
        CommonValue(m_lineQuadHexParams.m_geomOrder, m_triWedgeParams.m_geomOrder, m_tetParams.m_geomOrder));
}

// Compares the full records, so equal common values alone are not enough.
bool cax_ElemControls::operator==(const cax_ElemControls& o) const {
    return m_lineQuadHexParams == o.m_lineQuadHexParams && m_triWedgeParams == o.m_triWedgeParams &&
           m_tetParams == o.m_tetParams;
}
