/*
 * Splits one face into quadrilateral sheets and joins them into a single sheet body. GenerateQuads
 * enters the base class's bracket, which calls back through BuildResult into BuildQuadBody. The
 * steps there depend on their order: mid-points feed the centre, the centre feeds the radial
 * edges, and the quadrilaterals come last before stitching.
 */
#include "acm/impl/acm_MPS2D.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

acm_MPS2D::acm_MPS2D(FACE* face, VERTEX** corners, int cornerCount, cax_CoedgeMpTable** records, int recordCount)
    : acm_MPS(records, recordCount, corners, cornerCount) {
    aci_DirectAccess access;
    m_face = face;
    m_hasCentre = false;
}

acm_MPS2D::~acm_MPS2D() = default;

bool acm_MPS2D::GenerateQuads(BODY*& body) {
    return GenerateInBracket(body);
}

bool acm_MPS2D::BuildResult(BODY*& body) { return BuildQuadBody(body); }

bool acm_MPS2D::BuildQuadBody(BODY*& body) {
    aci_EntryHook();
    if (!m_face || !m_face->loop() || !m_face->geometry()) {
        aci_StoreErrorMessage("Error - in acm_MPS2D::BuildQuadBody no face to split");
        return false;
    }
    if (!FillEdgeMidPoints()) return false;
    if (!ComputeFaceMidPt(m_face, m_centre)) return false;
    m_hasCentre = true;
    if (!MkFaceRadialEdges(m_face, m_centre)) return false;
    if (!BuildQuadFaces(m_face, m_centre, false)) return false;
    // Stitch the sheets in loop order from the first corner.
    COEDGE* first = FirstCornerCoedge(m_face);
    if (!first) return false;
    BODY* result = nullptr;
    const int loopLength = m_face->loop()->count_coedges();
    COEDGE* c = first;
    // Goes once round the loop. With four corners and six coedges, the two coedges starting
    // between corners are skipped, the first sheet becomes the result and the other three are
    // merged into it.
    for (int i = 0; i < loopLength; ++i, c = c->next()) {
        if (IsNotCorner(c->start())) continue;
        BODY* sheet = nullptr;
        if (!RetSG(c->start(), m_face, sheet)) return false;
        if (!result)
            result = sheet;
        else if (!MergeSheet(result, sheet))
            return false;
    }
    if (!result || !api_body_to_2d(result).ok()) return false;
    body = result;
    return true;
}
