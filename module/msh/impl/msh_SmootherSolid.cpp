// Smoothing of solid meshes: the nodes on their geometric faces face by face, then the interior
// nodes in three dimensions.
#include <algorithm>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"

namespace {

// Frees the packed element faces on every way out.
struct PackedFaces {
    // Owned by this object from the moment PackFaces returns, so the struct must not be copied:
    // two copies would hand the same block to FreeRecords twice.
    int* records = nullptr;
    ~PackedFaces() { msh_NodeConnectivity::FreeRecords(records); }
};

// A null record set, or a node index at or past the number of records, counts as not internal. The
// interior passes rely on this, because such a node is then held fixed instead of being read out
// of range.
bool IsInternalNode(const msh_NodeData* records, unsigned node) {
    return records && static_cast<int>(node) < records->NumNodeRecords() && records->GetNode(node).nodeType == INTERNAL;
}

}  // namespace

// ------------------------------------------------------------------------------ tolerances

double msh_Smoother::CellTolerance(const gml_CellGI* cell) {
    // The edge array belongs to this method once the call returns, so both the normal path and the
    // handler below have to release it with mem_Free.
    int count = 0;
    const gml_CoedgeGI** edges = gml_GetCellEdges(cell, count);
    double tolerance = 0;
    try {
        tolerance = EdgesTolerance(edges, count);
    } catch (...) {
        // EdgesTolerance may throw while the array is still held; it is released here and the
        // exception goes on to the caller unchanged.
        if (edges) mem_Free(edges);
        throw;
    }
    if (edges) mem_Free(edges);
    return tolerance;
}

// Takes the smallest tolerance over the discrete cells that have a geometric cell, so the finest
// cell sets the stopping limit for the whole solid. Cells giving 0.4, 0.1 and 0.3 yield 0.1. When
// no cell qualifies it returns false and leaves the argument untouched, so callers must test the
// result before using the value.
bool msh_Smoother::SolidTolerance(const msh_Mesh* mesh, double& tolerance) {
    const msh_DiscreteCellArray* cells = mesh ? mesh->Dcl() : nullptr;
    bool found = false;
    for (unsigned i = 0; cells && i < cells->NumDEntities(); ++i) {
        const msh_DiscreteCell* cell = cells->GetDiscreteCell(i);
        if (!cell || !cell->GCell()) continue;
        const double t = CellTolerance(cell->GCell());
        // The found flag lets the first cell's value in whatever the caller had stored in the
        // argument; after that a value replaces it by being smaller.
        if (!found || t < tolerance) tolerance = t;
        found = true;
    }
    return found;
}

// ------------------------------------------------------------------------------ face pass

void msh_Smoother::SetSolidFaceNodeParams(const msh_Mesh* mesh, const msh_NodeData& work,
                                          const msh_DiscreteFace* face, bool inPlaneXY) {
    (void)mesh;
    // Node types and stored parameters are read from the same object as the coordinates, so one
    // set of records describes the node throughout.
    const msh_NodeData* records = &work;  // the mesh's node records as the call found them
    const gml_FaceGI* gface = face->GFace();
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = face->NodesIndices()[k];
        if (n >= m_NodeCount) continue;
        // The records are shared by all faces and by the interior pass, so a node's parameters are
        // overwritten here for the face at hand. They must be set again before each face is
        // smoothed.
        msh_SmoothNode& rec = m_Nodes[n];
        float xyz[3] = {0, 0, 0};
        work.GetNodalCoord(n, xyz);
        const msh_Node* record =
            records && static_cast<int>(n) < records->NumNodeRecords() ? &records->GetNode(n) : nullptr;
        const bool onFace = record && record->nodeType == ON_FACE;
        // On a face lying in the XY plane the coordinates serve directly as parameters: a node at
        // (2, 5, 0) gets the parameters 2 and 5. No projection is needed, and z is forced to 0 so
        // the stored position lies exactly in the plane.
        if (inPlaneXY) {
            rec.param[0] = xyz[0];
            rec.param[1] = xyz[1];
            xyz[2] = 0;
            if (onFace) {
                rec.role = msh_SmoothNode::kFree;
                rec.nodeType = ON_FACE;
            }
        } else if (onFace && record->paramSet) {
            rec.param[0] = record->paramX;
            rec.param[1] = record->paramY;
            rec.role = msh_SmoothNode::kFree;
            rec.nodeType = ON_FACE;
        } else {
            // The remaining nodes get parameters computed from their coordinates, so that they can
            // act as neighbours of the moving ones. Their role is left as it stood.
            ParamsOfPoint(gface, false, gsl_Point(xyz[0], xyz[1], xyz[2]), rec.param[0], rec.param[1]);
        }
        rec.param[2] = 0;
        // Keeps the starting parameters beside the working ones, which change as the node is
        // moved.
        rec.savedParam[0] = rec.param[0];
        rec.savedParam[1] = rec.param[1];
        std::copy(xyz, xyz + 3, rec.position);
    }
}

void msh_Smoother::BasicSmoothingOnFaces(const msh_Mesh3D* mesh, msh_NodeData& work) {
    if (!m_SmoothSolidFaces) return;
    const msh_DiscreteFaceArray* array = mesh->Dfl();
    if (!array) return;
    // Without a restriction the mesh's whole face array is processed in one go; otherwise the two
    // lists below decide which faces are smoothed and how freely.
    if (!m_RestrictFaces) {
        BasicSmoothingOnFaces(mesh, work, array->DFaces(), array->NumDEntities());
        return;
    }
    // Turns a list of geometric faces into the mesh's discrete faces, keeping their order. A null
    // list gives an empty result, and a face with no discrete counterpart in this mesh is dropped.
    const auto listed = [&](const gml_FaceList* list) {
        std::vector<msh_DiscreteFace*> faces;
        for (int i = 0; list && i < list->NumFaces(); ++i)
            if (msh_DiscreteFace* f = array->FindDFace(list->GetFace(i))) faces.push_back(f);
        return faces;
    };
    const std::vector<msh_DiscreteFace*> all = listed(m_AllMovesFaces);
    BasicSmoothingOnFaces(mesh, work, all.data(), static_cast<unsigned>(all.size()));
    const std::vector<msh_DiscreteFace*> freeOnly = listed(m_FreeOnlyFaces);
    // The second list is smoothed with vertex moves and moves along edges switched off. Both flags
    // are members that outlast this call, so the caller's values are saved first and put back on
    // the normal path as well as when smoothing throws.
    const bool vertices = m_MoveVertices, edges = m_MoveAlongEdges;
    m_MoveVertices = false;
    m_MoveAlongEdges = false;
    try {
        BasicSmoothingOnFaces(mesh, work, freeOnly.data(), static_cast<unsigned>(freeOnly.size()));
    } catch (...) {
        m_MoveVertices = vertices;
        m_MoveAlongEdges = edges;
        throw;
    }
    m_MoveVertices = vertices;
    m_MoveAlongEdges = edges;
}

// Smooths one face at a time as a trial: measure the elements, copy the discrete data, smooth,
// then either write the face back or undo it. Each face is judged separately, so a refusal does
// not cancel faces accepted earlier.
void msh_Smoother::BasicSmoothingOnFaces(const msh_Mesh* mesh, msh_NodeData& work, msh_DiscreteFace* const* faces,
                                         unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        msh_DiscreteFace* face = faces[i];
        if (IsFaceSkipped(face)) continue;
        // The neighbour tables are rebuilt per face and have to describe this face before its node
        // parameters are set and it is smoothed.
        m_Connectivity.BuildFaceNeighbours(mesh, face);
        // Holds for the current face alone: false on a boundary face, true on others. It is put
        // back to true after the loop and when the smoothing throws.
        m_FallbackToArea = !face->IsBoundary();
        const bool inPlaneXY = IsFaceIn2DSpace(face->GFace());
        SetSolidFaceNodeParams(mesh, work, face, inPlaneXY);
        PackedFaces packed;
        packed.records = msh_NodeConnectivity::PackFaces(mesh, face);
        const unsigned records = face->NumElements();
        // Holds the aspect ratio and angular deviation of the face's elements before any node
        // moves. It must be filled ahead of DoBasicSmoothing2D, since SolidFaceTest is given these
        // values to judge the smoothed nodes against.
        gme_MeshQualityEvaluator local(mesh->GetElementData());
        local.UpdateQualityMetrics(packed.records, records, work, MQM_ASPECT_RATIO, 3);
        local.UpdateQualityMetrics(packed.records, records, work, MQM_ANGULAR_DEVIATION, 3);
        // Taken before smoothing so the discrete data can be put back. From the smoothing on, each
        // outcome settles the copies once: restored on an exception or a refusal, dropped on
        // acceptance.
        DiscreteCopies copies = TakeDiscreteCopies(mesh);
        // The node records as they stand after the parameters were set; ResetFaceNodes needs them
        // if the result is refused.
        const std::vector<SavedRole> before = SaveFaceRecords(face);
        try {
            DoBasicSmoothing2D(mesh, face, inPlaneXY, work);
        } catch (...) {
            m_FallbackToArea = true;
            RestoreDiscreteCopies(mesh, copies);
            throw;
        }
        if (SolidFaceTest(work, packed.records, records, local)) {
            WriteBackFace(mesh, work, face);
            DropDiscreteCopies(copies);
        } else {
            // The node records go back first, then the discrete copies, so the next face starts
            // from the state this one found.
            ResetFaceNodes(mesh, work, face, before);
            RestoreDiscreteCopies(mesh, copies);
        }
    }
    m_FallbackToArea = true;
}

// Selects the discrete faces whose cell is among the given ones and passes them to the overload
// above. Walking the mesh's array instead of the cell list keeps the faces in mesh order and takes
// a face once even if its cell is listed twice.
void msh_Smoother::BasicSmoothingOnFaces(const msh_Mesh* mesh, msh_NodeData& work, const gml_CellGI* const* cells,
                                         unsigned count) {
    const msh_DiscreteFaceArray* array = mesh->Dfl();
    if (!array) return;
    std::vector<msh_DiscreteFace*> faces;
    for (unsigned i = 0; i < array->NumDEntities(); ++i) {
        msh_DiscreteFace* face = array->GetDiscreteFace(i);
        if (face && std::find(cells, cells + count, face->GCell()) != cells + count) faces.push_back(face);
    }
    BasicSmoothingOnFaces(mesh, work, faces.data(), static_cast<unsigned>(faces.size()));
}

// Unlike the basic pass, there is no trial and undo of a whole face here. Moves are decided during
// the passes with the caller's evaluator and limits, and afterwards the nodes marked as moved are
// written to the mesh.
void msh_Smoother::ControlledSmoothingOnFaces(const msh_Mesh3D* mesh, msh_NodeData& work,
                                              const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                              float* aspects, float* deviations) {
    if (!m_SmoothSolidFaces) return;
    const msh_DiscreteFaceArray* array = mesh->Dfl();
    for (unsigned i = 0; array && i < array->NumDEntities(); ++i) {
        msh_DiscreteFace* face = array->GetDiscreteFace(i);
        if (IsFaceSkipped(face)) continue;
        m_Connectivity.BuildFaceNeighbours(mesh, face);
        const bool inPlaneXY = IsFaceIn2DSpace(face->GFace());
        SetSolidFaceNodeParams(mesh, work, face, inPlaneXY);
        ControlledSmoothing(mesh, face, work, elements, evaluator, aspects, deviations);
        // Fetched at the first moved node, so a face on which nothing moved never asks for
        // modifiable node data.
        bme_NodeData* target = nullptr;
        for (unsigned k = 0; k < face->NumNodes(); ++k) {
            const unsigned n = face->NodesIndices()[k];
            if (n >= m_NodeCount || !m_Nodes[n].moved) continue;
            if (!target) target = &NodeDataToModify(mesh);
            const msh_SmoothNode& rec = m_Nodes[n];
            gsl_Point p;
            // Smoothing worked in parameters, so the point written to the mesh is evaluated from
            // them on the face. The parameters are stored with it, which keeps the two in
            // agreement.
            PointAtParams(face->GFace(), inPlaneXY, rec.param[0], rec.param[1], p);
            WriteMeshNode(*target, n, p.X(), p.Y(), p.Z(), rec.param);
        }
    }
}

void msh_Smoother::ControlledSmoothing(const msh_Mesh* mesh, msh_DiscreteFace* face, msh_NodeData& work,
                                       const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                       float* aspects, float* deviations) {
    if (IsFaceSkipped(face)) return;
    m_FallbackToArea = !face->IsBoundary();
    msh_FaceData record;
    try {
        // Built once and reused by all passes over this face; it also carries the tolerance that
        // ends them.
        BuildFaceRecord(mesh, face, record);
        for (unsigned pass = 0; pass < m_MaxPasses; ++pass) {
            float largest = 0;
            DoControlledSmoothing2D(mesh, record, work, elements, evaluator, aspects, deviations, pass, largest);
            // Stops as soon as a pass reports a largest move below the face's own tolerance;
            // m_MaxPasses bounds the work when that does not happen.
            if (largest < record.faceTolerance) break;
        }
    } catch (...) {
        m_FallbackToArea = true;
        throw;
    }
    m_FallbackToArea = true;
}

// ------------------------------------------------------------------------------ interior pass

void msh_Smoother::SetInteriorPositions(const msh_Mesh* mesh, const msh_NodeData& work) {
    (void)mesh;
    const msh_NodeData* records = &work;  // the mesh's node records as the call found them
    for (unsigned n = 0; n < m_NodeCount; ++n) {
        msh_SmoothNode& rec = m_Nodes[n];
        float xyz[3] = {0, 0, 0};
        work.GetNodalCoord(n, xyz);
        std::copy(xyz, xyz + 3, rec.param);
        std::copy(xyz, xyz + 3, rec.position);
        rec.role = IsInternalNode(records, n) ? msh_SmoothNode::kFree : msh_SmoothNode::kFixed;
    }
}

// Moves each free node to the mean of its neighbours, pass after pass. With a null node list, the
// indices 0 to count - 1 are taken. The coordinates change in the node records alone; the callers
// copy them to the working data and the mesh.
void msh_Smoother::BasicSmoothing3D(const unsigned* nodes, unsigned count) {
    const unsigned* counts = m_Connectivity.NeighbourCounts();
    const int* offsets = m_Connectivity.NeighbourOffsets();
    const int* neighbours = m_Connectivity.Neighbours();
    if (!counts || !offsets || !neighbours) return;
    for (unsigned pass = 0; pass < m_MaxPasses; ++pass) {
        PollInterrupt();
        float largest = 0;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned n = nodes ? nodes[i] : i;
            // The node records and the neighbour tables have separate sizes, and an index must lie
            // inside both.
            if (n >= m_NodeCount || n >= m_Connectivity.NodeCount()) continue;
            msh_SmoothNode& rec = m_Nodes[n];
            // Fixed nodes are not moved but still count in their neighbours' means, which is what
            // holds the interior to its boundary. A node without neighbours is passed over, which
            // also avoids dividing by zero.
            if (rec.role != msh_SmoothNode::kFree || counts[n] == 0) continue;
            double sum[3] = {0, 0, 0};
            // The neighbours of node n are the counts[n] entries starting at offsets[n] in one
            // flat array.
            const int* around = neighbours + offsets[n];
            for (unsigned k = 0; k < counts[n]; ++k)
                for (int c = 0; c < 3; ++c) sum[c] += m_Nodes[around[k]].param[c];
            float moved = 0;
            for (int c = 0; c < 3; ++c) {
                const float value = static_cast<float>(sum[c] / counts[n]);
                // The move is measured as a squared distance. Neighbours at (0,0,0), (2,0,0),
                // (0,2,0) and (2,2,4) have the mean (1,1,1); a node coming from (1,1,0) therefore
                // records 1, and one coming from (1,1,-1) records 4.
                moved += (value - rec.param[c]) * (value - rec.param[c]);
                // Updated in place, so nodes later in the same pass already average over the new
                // position. The result therefore depends on the node order.
                rec.param[c] = value;
            }
            if (moved > largest) largest = moved;
        }
        // The comparison is strict: with a tolerance of zero all m_MaxPasses passes run, even if
        // nothing moves.
        if (largest < m_Tolerance) break;
    }
}

void msh_Smoother::BasicSmoothing3D() { BasicSmoothing3D(nullptr, m_NodeCount); }

// Smooths the interior of the whole solid as one trial, accepted or refused as a unit. The
// qualities are measured before the working coordinates change, because SolidTest needs the
// earlier values.
void msh_Smoother::BasicSmoothingInternalNodes(const msh_Mesh3D* mesh, msh_NodeData& work) {
    if (!m_SmoothInterior) return;
    // The tolerance comes from the cells' seeds: without a discrete cell there is none.
    double tolerance = 0;
    if (!SolidTolerance(mesh, tolerance)) return;
    gme_MeshQualityEvaluator local(mesh->GetElementData());
    local.UpdateQualityMetrics(work, MQM_ASPECT_RATIO, 3);
    local.UpdateQualityMetrics(work, MQM_ANGULAR_DEVIATION, 3);
    m_Connectivity.BuildNeighbours(mesh);
    SetInteriorPositions(mesh, work);
    m_Tolerance = static_cast<float>(tolerance);
    BasicSmoothing3D();
    for (unsigned n = 0; n < m_NodeCount; ++n)
        if (m_Nodes[n].role == msh_SmoothNode::kFree)
            work.SetNodalCoord(n, m_Nodes[n].param[0], m_Nodes[n].param[1], m_Nodes[n].param[2]);
    // A refusal leaves here before modifiable node data is requested, so the mesh keeps its
    // interior coordinates.
    if (!SolidTest(work, local, mesh->GetElementData().GetNumElems())) return;
    bme_NodeData& target = NodeDataToModify(mesh);
    for (unsigned n = 0; n < m_NodeCount; ++n)
        if (IsInternalNode(&work, n))
            WriteMeshNode(target, n, m_Nodes[n].param[0], m_Nodes[n].param[1], m_Nodes[n].param[2], nullptr);
}

// Works cell by cell, each with its own tolerance and its own acceptance test. The neighbour
// tables and starting positions are set up once, so a cell starts from the positions accepted for
// the cells before it.
void msh_Smoother::BasicSmoothingInternalNodes(const msh_Mesh* mesh, msh_NodeData& work,
                                               const gml_CellGI* const* cells, unsigned count) {
    if (!m_SmoothInterior || !mesh->Dcl()) return;
    const bme_ElementData& elements = mesh->GetElementData();
    gme_MeshQualityEvaluator local(elements);
    m_Connectivity.BuildNeighbours(mesh);
    SetInteriorPositions(mesh, work);
    const msh_NodeData* records = &work;
    for (unsigned i = 0; i < count; ++i) {
        const msh_DiscreteCell* cell = mesh->Dcl()->FindDCell(cells[i]);
        if (!cell || cell->NumElements() == 0) continue;
        // The classes of the cell's elements: that of its first element and, when some element
        // lies outside it, that of the first such element.
        unsigned classes[2] = {0, 0};
        unsigned classCount = 0;
        unsigned classIndex = 0, inClass = 0;
        // If the class of the first element cannot be found, the cell is left unsmoothed.
        if (!elements.GetClassAndElemIndex(cell->ElementsIndices()[0], classIndex, inClass)) continue;
        classes[classCount++] = classIndex;
        for (unsigned k = 1; k < cell->NumElements(); ++k) {
            unsigned other = 0;
            // Elements whose class cannot be looked up are passed over. Elements in classes 3, 3
            // and 5 give the pair 3 and 5; elements all in class 3 leave the count at 1.
            if (elements.GetClassAndElemIndex(cell->ElementsIndices()[k], other, inClass) && other != classes[0]) {
                classes[classCount++] = other;
                break;
            }
        }
        const bme_ElementClass* classPtrs[2] = {elements.GetClass(classes[0]),
                                                classCount > 1 ? elements.GetClass(classes[1]) : nullptr};
        // Measured afresh for each cell and before its nodes move, so that CellTest has the state
        // this cell started from.
        local.UpdateQualityMetrics(classPtrs, classCount, work, MQM_ASPECT_RATIO, 3);
        local.UpdateQualityMetrics(classPtrs, classCount, work, MQM_ANGULAR_DEVIATION, 3);
        m_Tolerance = static_cast<float>(CellTolerance(cells[i]));
        BasicSmoothing3D(cell->NodesIndices(), cell->NumNodes());
        for (unsigned k = 0; k < cell->NumNodes(); ++k) {
            const unsigned n = cell->NodesIndices()[k];
            if (n < m_NodeCount && m_Nodes[n].role == msh_SmoothNode::kFree)
                work.SetNodalCoord(n, m_Nodes[n].param[0], m_Nodes[n].param[1], m_Nodes[n].param[2]);
        }
        const bool accepted = CellTest(work, local, elements, classes, classCount);
        // Needed for both outcomes: an accepted cell is written into it, while a refused one reads
        // its old coordinates from it. That works because nothing has been written for this cell
        // yet.
        bme_NodeData& target = NodeDataToModify(mesh);
        for (unsigned k = 0; k < cell->NumNodes(); ++k) {
            const unsigned n = cell->NodesIndices()[k];
            if (n >= m_NodeCount || !IsInternalNode(records, n)) continue;
            msh_SmoothNode& rec = m_Nodes[n];
            if (accepted) {
                WriteMeshNode(target, n, rec.param[0], rec.param[1], rec.param[2], nullptr);
            } else {
                // A refused cell leaves its nodes where the mesh has them, for the cells after it.
                float xyz[3] = {0, 0, 0};
                target.GetNodalCoord(n, xyz);
                work.SetNodalCoord(n, xyz[0], xyz[1], xyz[2]);
                // The node record has to follow the working coordinates, since later cells average
                // over param.
                std::copy(xyz, xyz + 3, rec.param);
            }
        }
    }
}

// The solid-wide tolerance limits the passes, and the quality decision is taken node by node
// inside ControlledSmoothing3D. There is thus no final test here, and the resulting positions go
// straight to the mesh.
void msh_Smoother::ControlledSmoothingInternalNodes(const msh_Mesh3D* mesh, msh_NodeData& work,
                                                    const bme_ElementData& elements,
                                                    gme_MeshQualityEvaluator& evaluator, float* aspects,
                                                    float* deviations) {
    if (!m_SmoothInterior) return;
    double tolerance = 0;
    if (!SolidTolerance(mesh, tolerance)) return;
    m_Connectivity.BuildNeighbours(mesh);
    SetInteriorPositions(mesh, work);
    m_Tolerance = static_cast<float>(tolerance);
    ControlledSmoothing3D(work, elements, evaluator, aspects, deviations);
    bme_NodeData& target = NodeDataToModify(mesh);
    for (unsigned n = 0; n < m_NodeCount; ++n)
        if (IsInternalNode(&work, n))
            WriteMeshNode(target, n, m_Nodes[n].param[0], m_Nodes[n].param[1], m_Nodes[n].param[2], nullptr);
}

// Tries the mean of the neighbours for one node at a time and keeps it if NodeMoveTest agrees.
// Between nodes, param and the working coordinates must match, because a refused move is undone
// from param.
void msh_Smoother::ControlledSmoothing3D(msh_NodeData& work, const bme_ElementData& elements,
                                         gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations) {
    const unsigned* counts = m_Connectivity.NeighbourCounts();
    const int* offsets = m_Connectivity.NeighbourOffsets();
    const int* neighbours = m_Connectivity.Neighbours();
    if (!counts || !offsets || !neighbours) return;
    for (unsigned pass = 0; pass < m_MaxPasses; ++pass) {
        PollInterrupt();
        float largest = 0;
        for (unsigned n = 0; n < m_NodeCount && n < m_Connectivity.NodeCount(); ++n) {
            msh_SmoothNode& rec = m_Nodes[n];
            if (rec.role != msh_SmoothNode::kFree || counts[n] == 0) continue;
            // The stored measures of the node's elements are those of where it stands now.
            const int* row = nullptr;
            // Measures are refreshed just before the trial because an accepted move of a neighbour
            // may have changed the shape of these same elements.
            const unsigned rowCount = ElementRow(n, row);
            for (unsigned j = 0; j < rowCount; ++j) {
                const unsigned e = static_cast<unsigned>(row[j]);
                evaluator.SetAspectRatio(e, evaluator.EvaluateAspectRatio(e, work, 3));
                evaluator.SetAngularDeviation(e, evaluator.EvaluateAngularDeviation(e, work, 3));
            }
            double sum[3] = {0, 0, 0};
            const int* around = neighbours + offsets[n];
            for (unsigned k = 0; k < counts[n]; ++k)
                for (int c = 0; c < 3; ++c) sum[c] += m_Nodes[around[k]].param[c];
            float mean[3];
            for (int c = 0; c < 3; ++c) mean[c] = static_cast<float>(sum[c] / counts[n]);
            // The trial position goes into the working data first, since the test evaluates the
            // elements from there; param keeps the old position until the move is accepted.
            work.SetNodalCoord(n, mean[0], mean[1], mean[2]);
            if (NodeMoveTest(work, elements, n, evaluator, aspects, deviations)) {
                float moved = 0;
                for (int c = 0; c < 3; ++c) {
                    moved += (mean[c] - rec.param[c]) * (mean[c] - rec.param[c]);
                    rec.param[c] = mean[c];
                }
                rec.moved = true;
                if (moved > largest) largest = moved;
            } else {
                // Undoes the trial. A refused move adds nothing to the largest move, so with a
                // positive tolerance a pass in which all moves are refused is the last one.
                work.SetNodalCoord(n, rec.param[0], rec.param[1], rec.param[2]);
            }
        }
        if (largest < m_Tolerance) break;
    }
}

// The faces go first, because the interior pass reads its starting coordinates from the working
// data and holds the nodes on the faces fixed while averaging over them.
void msh_Smoother::BasicSmoothing(const msh_Mesh* mesh, msh_NodeData& work, const gml_CellGI* const* cells,
                                  unsigned count) {
    BasicSmoothingOnFaces(mesh, work, cells, count);
    BasicSmoothingInternalNodes(mesh, work, cells, count);
}
