/*
 * Sizes and fills the per-component arrays of a mask. The constructor takes the counts from the
 * body's model once, so the arrays do not follow later changes to that model. Get by kind hands
 * over to the getter of the matching array, and SetAll overwrites values but keeps the sizes.
 */
#include "brp/impl/brp_Mask.h"

#include <algorithm>

#include "brp/impl/brp_Body.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

brp_Mask::brp_Mask(const brp_Body* body) {
    const gml_GeometricModel* model = body ? body->Model() : nullptr;
    if (!model) return;
    m_Values[kVertices].assign(static_cast<std::size_t>(model->GetComps(VERTEX_TYPE).length()), 0);
    m_Values[kEdges].assign(static_cast<std::size_t>(model->NumberOfEdges()), 0);
    // With 4 faces the entries are 0 to 3, reached from outside as numbers 1 to 4.
    m_Values[kFaces].assign(static_cast<std::size_t>(model->NumberOfFaces()), 0);
    m_Values[kCells].assign(static_cast<std::size_t>(model->GetComps(CELL_TYPE).length()), 0);
    m_Values[kRefPoint].assign(static_cast<std::size_t>(body->RefPointCount()), 0);
    if (model->HasVirtualComps()) {
        const gml_VirtualCompIntegrator* vci = model->GetVirtualCompIntegrator();
        m_Values[kVirtualVertices].assign(static_cast<std::size_t>(vci->VirtualComps(VERTEX_TYPE).length()), 0);
        m_Values[kVirtualEdges].assign(static_cast<std::size_t>(vci->VirtualComps(COEDGE_TYPE).length()), 0);
    }
}

int brp_Mask::Get(brp_HitRecord::brp_CType kind, unsigned n, bool virtualComp) const {
    switch (kind) {
        case brp_HitRecord::VERTEX: return virtualComp ? GetVirtualVertex(n) : GetVertex(n);
        case brp_HitRecord::EDGE: return virtualComp ? GetVirtualEdge(n) : GetEdge(n);
        // Faces and cells have no virtual array, so virtualComp is ignored for them.
        case brp_HitRecord::FACE: return GetFace(n);
        case brp_HitRecord::CELL: return GetCell(n);
        default: return 0;
    }
}

void brp_Mask::ClearAll() { SetAll(0); }

void brp_Mask::SetAll(int v) {
    for (std::vector<int>& a : m_Values) std::fill(a.begin(), a.end(), v);
}
