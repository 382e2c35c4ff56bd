/*
 * Answers neighbour queries on a model by checking the entity number, walking from one interface
 * object to the next, and setting bits in the caller's set. Bits are added and not cleared, so one
 * set can gather the answers to several queries. Where a walk yields coedges, a shared helper
 * turns them into edge numbers, so the coedges of one edge set the same bit. Wider questions are
 * composed from narrower ones: a cell's vertices come from its faces, and a face's vertices
 * largely from its edges.
 */
#include "gml/impl/gml_TopologyQuery.h"

#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

int Count(const gml_GeometricModel* model, gml_CompType kind) { return model ? model->GetComps(kind).length() : 0; }

// Numbers start at 1: in a model with 6 faces, 1 and 6 pass while 0 and 7 fail.
bool InRange(const gml_GeometricModel* model, gml_CompType kind, unsigned n) {
    return n >= 1 && static_cast<int>(n) <= Count(model, kind);
}

// Sets the edge number of each coedge of the array and frees the array.
void SetEdges(const gml_GeometricModel* model, const gml_CoedgeGI** coedges, int n, omi_BlkBitVect& edges) {
    for (int i = 0; i < n; ++i)
        if (coedges[i]) {
            // A result of 0 or less names no edge and must not become a bit.
            const int edge = model->CoedgeToEdge(static_cast<unsigned>(coedges[i]->GetGCIndex()));
            if (edge > 0) edges.Set(edge);
        }
    mem_Free(coedges);
}

// Sets each item's own component number and frees the array, which the caller must not use
// afterwards. Coedges go through SetEdges instead, because a coedge's number is not its edge's
// number.
template <class T>
void SetIndices(const T** items, int n, omi_BlkBitVect& set) {
    for (int i = 0; i < n; ++i)
        if (items[i]) set.Set(items[i]->GetGCIndex());
    mem_Free(items);
}

}  // namespace

void gml_TopologyQuery::CoedgeVertices(unsigned coedge, omi_BlkBitVect& vertices) const {
    if (!InRange(m_Model, COEDGE_TYPE, coedge)) return;
    // An edge number of 0 needs no test here, as EdgeVertices turns it away.
    EdgeVertices(static_cast<unsigned>(m_Model->CoedgeToEdge(coedge)), vertices);
}

void gml_TopologyQuery::CoedgeFaces(unsigned coedge, omi_BlkBitVect& faces) const {
    if (!InRange(m_Model, COEDGE_TYPE, coedge)) return;
    // The faces of the coedges of the coedge's edge.
    const int edge = m_Model->CoedgeToEdge(coedge);
    const omu_Varray<int>* ring = edge > 0 ? m_Model->EdgeCoedgeList(static_cast<unsigned>(edge)) : nullptr;
    if (!ring) return;
    // The walk does not skip the given coedge, so its own face is in the answer beside those of
    // its partners.
    for (int i = 0; i < ring->length(); ++i) {
        const gml_CoedgeGI* c = m_Model->GetCoedge((*ring)[i]);
        const gml_FaceGI* face = c ? c->GetFacePtr() : nullptr;
        if (face) faces.Set(face->GetGCIndex());
    }
}

void gml_TopologyQuery::EdgeVertices(unsigned edge, omi_BlkBitVect& vertices) const {
    // Edges have no gml_CompType of their own, so the range comes from NumberOfEdges instead of
    // InRange.
    if (!m_Model || edge < 1 || static_cast<int>(edge) > m_Model->NumberOfEdges()) return;
    m_Model->EdgeVertices(edge, vertices);
}

void gml_TopologyQuery::FaceEdges(unsigned face, omi_BlkBitVect& edges) const {
    if (!InRange(m_Model, FACE_TYPE, face)) return;
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(m_Model->GetFace(static_cast<int>(face)), n);
    SetEdges(m_Model, coedges, n, edges);
}

void gml_TopologyQuery::FaceVertices(unsigned face, omi_BlkBitVect& vertices) const {
    if (!InRange(m_Model, FACE_TYPE, face)) return;
    // The ends of the face's edges, and the vertices of its vertex loops.
    omi_BlkBitVect edges;
    FaceEdges(face, edges);
    EdgeVertices(edges, vertices);
    int n = 0;
    SetIndices(gml_GetFaceVertices(m_Model->GetFace(static_cast<int>(face)), n), n, vertices);
}

void gml_TopologyQuery::FaceCells(unsigned face, omi_BlkBitVect& cells) const {
    if (!InRange(m_Model, FACE_TYPE, face)) return;
    const gml_FaceGI* f = m_Model->GetFace(static_cast<int>(face));
    // Either side may have no cell; the same cell on both sides just sets one bit twice.
    for (const gml_CellGI* cell : {f->PtrFrontCell(), f->PtrBackCell()})
        if (cell) cells.Set(cell->GetGCIndex());
}

void gml_TopologyQuery::CellFaces(unsigned cell, omi_BlkBitVect& faces) const {
    if (!InRange(m_Model, CELL_TYPE, cell)) return;
    omu_Varray<int> numbers;
    m_Model->CellFaces(cell, numbers);
    for (int i = 0; i < numbers.length(); ++i)
        if (numbers[i] > 0) faces.Set(numbers[i]);
}

void gml_TopologyQuery::CellEdges(unsigned cell, omi_BlkBitVect& edges) const {
    if (!InRange(m_Model, CELL_TYPE, cell)) return;
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetCellEdges(m_Model->GetCell(static_cast<int>(cell)), n);
    SetEdges(m_Model, coedges, n, edges);
}

void gml_TopologyQuery::CellVertices(unsigned cell, omi_BlkBitVect& vertices) const {
    // The local set keeps the cell's faces apart from the caller's set, which receives vertex
    // numbers only. It stays empty for a cell number CellFaces turns away, and then nothing is
    // added.
    omi_BlkBitVect faces;
    CellFaces(cell, faces);
    FaceVertices(faces, vertices);
}

void gml_TopologyQuery::VertexEdges(unsigned vertex, omi_BlkBitVect& edges) const {
    if (!InRange(m_Model, VERTEX_TYPE, vertex)) return;
    int n = 0;
    const gml_CoedgeGI** coedges = m_Model->GetVertex(static_cast<int>(vertex))->Coedges(n);
    SetEdges(m_Model, coedges, n, edges);
}

void gml_TopologyQuery::EdgeVertices(const omi_BlkBitVect& edges, omi_BlkBitVect& vertices) const {
    const int n = m_Model ? m_Model->NumberOfEdges() : 0;
    // Bits beyond the model's edge count are ignored. If edges 2 and 5 share a vertex, its bit is
    // set twice and the vertex still counts once.
    for (int e = 1; e <= n; ++e)
        if (edges.Test(e)) EdgeVertices(static_cast<unsigned>(e), vertices);
}

void gml_TopologyQuery::FaceVertices(const omi_BlkBitVect& faces, omi_BlkBitVect& vertices) const {
    const int n = Count(m_Model, FACE_TYPE);
    for (int f = 1; f <= n; ++f)
        if (faces.Test(f)) FaceVertices(static_cast<unsigned>(f), vertices);
}
