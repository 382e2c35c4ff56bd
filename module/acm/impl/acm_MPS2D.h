#pragma once
// acm_MPS2D: splits one face with n corners into n quadrilateral faces around its centre and
// hands them out as one two-dimensional sheet body (neighbouring quadrilaterals share their
// radial edges, the two quadrilaterals of a side share its mid-point vertex). Made on the stack,
// run once with GenerateQuads, destroyed.

#include "acm/impl/acm_MPS.h"

class acm_MPS2D : public acm_MPS {
public:
    acm_MPS2D(FACE* face, VERTEX** corners, int cornerCount, cax_CoedgeMpTable** records, int recordCount);
    ~acm_MPS2D() override;

    // API bracket with update on success. True and the body when the work succeeded; false and
    // no body otherwise (every entity of the run undone).
    bool GenerateQuads(BODY*& body);
    bool BuildResult(BODY*& body) override;
    bool BuildQuadBody(BODY*& body);

    const SPAposition* Centre() const { return m_hasCentre ? &m_centre : nullptr; }

private:
    FACE* m_face = nullptr;
    SPAposition m_centre;
    bool m_hasCentre = false;
};
