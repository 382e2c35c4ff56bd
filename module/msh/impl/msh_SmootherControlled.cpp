// Quality-controlled smoothing of faces: every move tested, retried shorter or undone; nodes
// frozen after quiet visits; edge nodes of locked seeds relaxed toward their seeds first.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_LabelMap.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"
#include "msh/impl/msh_SmootherChains.h"

namespace {

// Works in double and narrows at the end. Nothing here takes a square root: largestMove,
// freeMoveLimit and m_Tolerance are all compared with squared lengths, so any new threshold must
// be a squared length too.
float SquaredDistance(const float* a, const gsl_Point& b) {
    const double dx = a[0] - b.X(), dy = a[1] - b.Y(), dz = a[2] - b.Z();
    return static_cast<float>(dx * dx + dy * dy + dz * dz);
}

// Moves the node in the working coordinates, which every later evaluation of the pass reads. The
// mesh gets its nodes when WriteBackFace runs at the end of ControlledSmoothing.
void SetCoord(msh_NodeData& work, unsigned node, const gsl_Point& p) {
    work.SetNodalCoord(node, static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
}

// A coedge is locked when its density carries user-fixed or system-fixed seeds. A null coedge, one
// without geometry or one without a density counts as unlocked, so callers need no checks of their
// own.
bool IsLockedCoedge(const msh_DiscreteCoedge* coedge) {
    const dns_EdgeDensity* density = coedge && coedge->GCoedge() ? dns_GetDensity(coedge->GCoedge()) : nullptr;
    return density && (density->EDStatus() == SEED_FIXED || density->SystemFixed());
}

// What a refused relaxation pass puts back, per node of the face.
struct RelaxSnapshot {
    // Held in float, as the working coordinates are, so that putting a node back reproduces its
    // coordinates exactly.
    float position[3];
    float param[2];
    float edgeParam;
    // Restored with the position: a refused step must not count toward the m_FreezeCount steps
    // that bring the node onto its seed.
    int relaxSteps;
    bool moved;
};

}  // namespace

// Tells whether a visit can skip the node. Nodes without neighbours, or a missing connectivity,
// count as frozen. Otherwise the node needs m_FreezeCount quiet visits, and with lookAtNeighbours
// it stays awake while a neighbour is still active, since that neighbour's moves shift the
// position the node should take.
bool msh_Smoother::IsFrozen(unsigned node, bool lookAtNeighbours) const {
    const unsigned* counts = m_Connectivity.NeighbourCounts();
    if (!counts || counts[node] == 0) return true;
    if (m_Nodes[node].quietVisits < m_FreezeCount) return false;
    if (!lookAtNeighbours) return true;
    const int* neighbours = m_Connectivity.Neighbours() + m_Connectivity.NeighbourOffsets()[node];
    for (unsigned k = 0; k < counts[node]; ++k) {
        // Entries outside the node range are passed over and cannot keep the node awake.
        const int other = neighbours[k];
        if (other >= 0 && static_cast<unsigned>(other) < m_NodeCount && m_Nodes[other].active) return false;
    }
    return true;
}

// Prepares the relaxation of locked coedges. It marks the elements along them by kind of seed and
// gives each inner corner node its current edge parameter, the seed parameter to reach and the
// constant step that RelaxAlongEdge adds per pass. ControlledSmoothing must size m_ElementEdgeKind
// first, or no element is marked.
void msh_Smoother::SetSeedTargets(const msh_NodeData& work, msh_FaceData& record) {
    for (msh_DiscreteCoedge* coedge : record.coedges) {
        const gml_CoedgeGI* g = coedge->GCoedge();
        dns_EdgeDensity* density = g ? dns_GetDensity(g) : nullptr;
        if (!density) continue;
        // User seeds win over system seeds when a density has both. The choice also decides which
        // parameter array and which element count are read below, so the three must stay in step.
        const bool user = density->EDStatus() == SEED_FIXED;
        if (!user && !density->SystemFixed()) continue;
        const int kind = user ? 0 : 1;
        const double* targets = user ? density->GetUserSeedParams() : density->GetIntproSeedParams();
        // A coedge with N elements has N + 1 seeds, both ends included.
        const int seedCount = (user ? density->NumElem() : density->IntproNumElem()) + 1;
        for (unsigned k = 0; k < coedge->NumElements(); ++k) {
            const unsigned e = coedge->ElementsIndices()[k];
            if (e < m_ElementEdgeKind.size()) m_ElementEdgeKind[e] = kind;
        }
        // Elements are marked even when no parameters are stored; the nodes then get no target
        // from this coedge.
        if (!targets) continue;
        const unsigned n = msh_ChainCorners(*coedge);
        // Seeds are read backwards when the coedge runs against increasing parameter. An edge
        // whose start and end vertex coincide is read forwards whatever its direction.
        const bool reversed = g->StartVertex() != g->EndVertex() && !g->IncreasingParameter();
        // The first and last corners sit on vertices and get no target, and mid-side nodes lie
        // beyond the corner count. With 5 corners k runs from 1 to 3, and a reversed coedge pairs
        // node 1 with seed 3.
        for (unsigned k = 1; k + 1 < n; ++k) {
            const unsigned node = coedge->NodesIndices()[k];
            const unsigned index = reversed ? n - 1 - k : k;
            // A chain with more corners than seeds leaves its surplus nodes without a target
            // instead of reading past the seed array.
            if (node >= m_NodeCount || static_cast<int>(index) >= seedCount) continue;
            msh_SmoothNode& rec = m_Nodes[node];
            float xyz[3] = {0, 0, 0};
            work.GetNodalCoord(node, xyz);
            rec.edgeParam = static_cast<float>(g->EvaluateParameter(gsl_Point(xyz[0], xyz[1], xyz[2])));
            rec.previousEdgeParam = rec.edgeParam;
            rec.targetParam = static_cast<float>(targets[index]);
            // Splits the way to the seed into m_FreezeCount equal steps. From 0.2 to 0.6 with a
            // count of 4 each step is 0.1, so four accepted passes land on the seed.
            rec.edgeStep = (rec.targetParam - rec.edgeParam) / static_cast<float>(m_FreezeCount);
        }
    }
}

// Runs the passes over all faces until no face moves enough or m_MaxPasses is reached. The setup
// gives nodes their face parameters, smoothing rule and free-move limit, and seed targets where
// needed. In each pass a face with locked seeds first goes through relaxation, judged as a whole,
// and later through ordinary smoothing, judged node by node. Moves live in work and m_Nodes, and
// WriteBackFace runs once the loop has ended without an exception.
void msh_Smoother::ControlledSmoothing(const msh_Mesh* mesh, msh_NodeData& work, msh_FaceData* records,
                                       unsigned recordCount, gme_MeshQualityEvaluator& evaluator, float* aspects,
                                       float* deviations) {
    const atr_String progress = msh_LabelMap::LabelString("msh_SmoothProgress");
    const atr_String units = msh_LabelMap::LabelString("msh_SmoothUnits");
    const bme_ElementData& elements = mesh->GetElementData();
    for (unsigned r = 0; r < recordCount; ++r)
        SetFaceNodeParams(mesh, work, records[r].face, records[r].surface.inPlaneXY);
    SetNodesForAreaSmoothing(mesh, records, recordCount);
    // Kind 2 stands for elements on no locked coedge; SetSeedTargets overwrites it with 0 for user
    // seeds or 1 for system seeds. This has to come before the face loop that calls it.
    m_ElementEdgeKind.assign(elements.GetNumElems(), 2);

    bool relaxation = false;
    const float* shortest = evaluator.ShortestElemEdge();
    const std::size_t shortestCount = evaluator.MetricSize(MQM_SHORTEST_EDGE);
    for (unsigned r = 0; r < recordCount; ++r) {
        msh_FaceData& record = records[r];
        const msh_DiscreteFace* face = record.face;
        for (unsigned k = 0; k < face->NumNodes(); ++k) {
            const unsigned n = face->NodesIndices()[k];
            if (n >= m_NodeCount) continue;
            // A negative s means no edge length found yet. If it stays so, because there are no
            // metrics or no valid elements, the limit below becomes 0 and every move of the node
            // is tested.
            float s = -1;
            const int* row = nullptr;
            const unsigned rowCount = shortest ? ElementRow(n, row) : 0;
            for (unsigned j = 0; j < rowCount; ++j) {
                    const int e = row[j];
                    if (e >= 0 && static_cast<std::size_t>(e) < shortestCount && (s < 0 || shortest[e] < s))
                        s = shortest[e];
                }
            // The limit is the square of a twentieth of the shortest edge around the node. With a
            // shortest edge of 2 it is 4 / 400 = 0.01, so a first move shorter than 0.1 stands
            // without a quality test. The limit is taken once, before the passes, and does not
            // follow the edges as they change.
            m_Nodes[n].freeMoveLimit = s > 0 ? s * s / 400.0f : 0.0f;
            // Sums squared moves over all passes and is not reset in them, so many small free
            // moves still end up being tested.
            m_Nodes[n].accumulatedMove = 0;
        }
        if (m_MoveAlongEdges && record.hasLockedSeeds) {
            SetSeedTargets(work, record);
            // One slot per element of the face, so the list of elements from a relaxation pass can
            // hold the whole face.
            record.listedElements.assign(face->NumElements(), 0u);
            record.listedCount = 0;
            relaxation = true;
        }
    }
    std::vector<float> referenceAspects, referenceDeviations;
    if (relaxation) {
        // Copies are needed because relaxation writes new measures into the evaluator through
        // StoreNodeMeasures. The relaxation test has to compare against the values from before the
        // first pass, not against drifted ones.
        const float* a = evaluator.AspectRatio();
        const float* d = evaluator.AngularDeviation();
        if (a) referenceAspects.assign(a, a + evaluator.MetricSize(MQM_ASPECT_RATIO));
        if (d) referenceDeviations.assign(d, d + evaluator.MetricSize(MQM_ANGULAR_DEVIATION));
    }
    // Vertex swaps change the mesh's discrete arrays and density counts at once: an interrupt
    // (or any failure) puts them back as they were before the call, since nothing is written.
    DiscreteCopies copies = TakeDiscreteCopies(mesh);
    // Makes ControlledSmoothing2DAlongEdges take its edge candidates in space instead of in face
    // parameters. Both ways out of the passes must clear it again, because it is a member and
    // would outlive the call.
    m_EdgeMovesIn3D = true;
    try {
        const int freeze = static_cast<int>(m_FreezeCount);
        for (unsigned pass = 0; pass < m_MaxPasses; ++pass) {
            PollInterrupt();
            // Shared by all faces of the pass: one face still moving keeps every face in the loop,
            // as moves of shared boundary nodes affect its neighbours.
            bool moving = false;
            for (unsigned r = 0; r < recordCount; ++r) {
                msh_FaceData& record = records[r];
                // The node visits below read the tolerance from this member, so it must be set
                // before each face is smoothed.
                m_Tolerance = static_cast<float>(record.faceTolerance);
                // A node has one record however many faces share it. Its parameters may belong to
                // the face treated before, or be stale after a move there, so boundary nodes are
                // put into this face's parameters first.
                RefreshBoundaryParams(work, record);
                if (m_MoveVertices)
                    for (const msh_VertexCoedges& vc : record.vertexCoedges) {
                        // The vertex's node is looked up again in each pass because a swap can
                        // hand the vertex to another node. The two coedges are those of the
                        // current face, which differ from one face to the next at a shared vertex.
                        const unsigned n = vc.vertex->NodeIndex();
                        if (n >= m_NodeCount) continue;
                        m_Nodes[n].role = msh_SmoothNode::kVertex;
                        m_Nodes[n].anchor = vc.vertex;
                        m_Nodes[n].coedge1 = vc.coedge1;
                        m_Nodes[n].coedge2 = vc.coedge2;
                    }
                float largest = 0;
                // relaxRounds counts refused passes, so the difference counts accepted ones. With
                // a freeze count of 5 and no refusal, passes 0 to 4 relax; one refusal extends
                // this to pass 5. Nodes thus still get their full number of steps to the seeds.
                const int sinceRefused = static_cast<int>(pass) - static_cast<int>(record.relaxRounds);
                if (record.relaxRounds < 3 && sinceRefused < freeze && relaxation && record.hasLockedSeeds) {
                    record.listedCount = 0;
                    bool accepted = false;
                    DoControlledSmoothing2DRelaxEdges(mesh, record, work, elements, evaluator, aspects, deviations,
                                                      referenceAspects.empty() ? nullptr : referenceAspects.data(),
                                                      referenceDeviations.empty() ? nullptr
                                                                                  : referenceDeviations.data(),
                                                      pass, largest, accepted);
                    // After the third refusal the face gives up relaxation for good. Its nodes are
                    // thawed because refusals froze those of the listed elements, which ordinary
                    // smoothing must be able to visit again.
                    if (record.relaxRounds >= 3) {
                        record.hasLockedSeeds = false;
                        SetFaceQuiet(record.face, 0);
                    } else if (static_cast<int>(pass) - static_cast<int>(record.relaxRounds) == freeze - 1) {
                        SetFaceQuiet(record.face, 0);
                    }
                    // An accepted relaxation keeps the loop running on far smaller moves, since
                    // its steps are small by design and must not end it before the seeds are
                    // reached. The factor 100 applies to squared lengths, so it is a factor of 10
                    // in distance.
                    if (largest > (accepted ? m_Tolerance / 100.0f : m_Tolerance)) moving = true;
                } else {
                    DoControlledSmoothing2D(mesh, record, work, elements, evaluator, aspects, deviations, pass,
                                            largest);
                    if (largest > m_Tolerance) moving = true;
                }
            }
            cmdC_WIP::Get().Milestone(progress, units, static_cast<int>(pass + 1), static_cast<int>(m_MaxPasses));
            if (!moving) break;
        }
    } catch (...) {
        // The flag and the discrete arrays are put back before the exception travels on, so the
        // caller finds the mesh's topology as it was before the call.
        m_EdgeMovesIn3D = false;
        RestoreDiscreteCopies(mesh, copies);
        throw;
    }
    DropDiscreteCopies(copies);
    m_EdgeMovesIn3D = false;
    // Comes after the loop has succeeded: an interrupt leaves through the handler above and skips
    // it.
    for (unsigned r = 0; r < recordCount; ++r) WriteBackFace(mesh, work, records[r].face);
}

// Recomputes the face parameters of all coedge nodes, mid-side nodes included, from their working
// coordinates. It also makes the present place the saved one, so an undo cannot return to
// parameters of another face.
void msh_Smoother::RefreshBoundaryParams(const msh_NodeData& work, msh_FaceData& record) {
    const gml_FaceGI* gface = record.face->GFace();
    const bool inPlaneXY = record.surface.inPlaneXY;
    for (const msh_DiscreteCoedge* coedge : record.coedges) {
        for (unsigned k = 0; k < coedge->NumNodes(); ++k) {
            const unsigned n = coedge->NodesIndices()[k];
            if (n >= m_NodeCount) continue;
            msh_SmoothNode& rec = m_Nodes[n];
            float xyz[3] = {0, 0, 0};
            work.GetNodalCoord(n, xyz);
            // On a face lying in the XY plane x and y serve directly as parameters, which spares
            // the projection onto the surface.
            if (inPlaneXY) {
                rec.param[0] = xyz[0];
                rec.param[1] = xyz[1];
            } else {
                ParamsOfPoint(gface, false, gsl_Point(xyz[0], xyz[1], xyz[2]), rec.param[0], rec.param[1]);
            }
            rec.param[2] = 0;
            rec.savedParam[0] = rec.param[0];
            rec.savedParam[1] = rec.param[1];
            rec.position[0] = xyz[0];
            rec.position[1] = xyz[1];
            rec.position[2] = xyz[2];
        }
    }
}

// With 0 this wakes the nodes of the face; with m_FreezeCount or more it would make them
// candidates for freezing. The active flags are left alone.
void msh_Smoother::SetFaceQuiet(const msh_DiscreteFace* face, unsigned visits) {
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = face->NodesIndices()[k];
        if (n < m_NodeCount) m_Nodes[n].quietVisits = visits;
    }
}

// One ordinary pass over a face: vertices, then edges, then the interior. The order matters
// because all stages share the working coordinates, so inner nodes are smoothed against a boundary
// that has already moved in this pass.
void msh_Smoother::DoControlledSmoothing2D(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                           const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                           float* aspects, float* deviations, unsigned pass, float& largestMove) {
    if (m_MoveVertices)
        ControlledSmoothing2DFromVertices(mesh, record, work, elements, evaluator, aspects, deviations, largestMove);
    if (m_MoveAlongEdges)
        ControlledSmoothing2DAlongEdges(record, work, elements, evaluator, aspects, deviations, false, pass,
                                        largestMove);
    ControlledSmoothing2DFree(record, work, elements, evaluator, aspects, deviations, false, largestMove);
}

// One relaxation pass. Edge nodes on locked coedges step toward their seeds without a test of
// their own, the interior follows, and RelaxationTest then accepts or refuses the result for the
// whole face. Vertices stay put, because a swap would change the chains to which the seed targets
// were matched.
void msh_Smoother::DoControlledSmoothing2DRelaxEdges(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                                     const bme_ElementData& elements,
                                                     gme_MeshQualityEvaluator& evaluator, float* aspects,
                                                     float* deviations, const float* referenceAspects,
                                                     const float* referenceDeviations, unsigned pass,
                                                     float& largestMove, bool& accepted) {
    (void)mesh;
    // The whole pass is undone when refused: each node of the face goes back to where it stood at
    // the start of this pass (not to where its last move in an earlier pass began).
    const msh_DiscreteFace* face = record.face;
    // Indexed by position in the face's node list, not by node number, so the restoring loop has
    // to walk the same list in the same order.
    std::vector<RelaxSnapshot> before(face->NumNodes());
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = face->NodesIndices()[k];
        if (n >= m_NodeCount) continue;
        const msh_SmoothNode& rec = m_Nodes[n];
        RelaxSnapshot& s = before[k];
        work.GetNodalCoord(n, s.position);
        s.param[0] = rec.param[0];
        s.param[1] = rec.param[1];
        s.edgeParam = rec.edgeParam;
        s.relaxSteps = rec.relaxSteps;
        s.moved = rec.moved;
    }
    if (m_MoveAlongEdges)
        ControlledSmoothing2DAlongEdges(record, work, elements, evaluator, aspects, deviations, true, pass,
                                        largestMove);
    ControlledSmoothing2DFree(record, work, elements, evaluator, aspects, deviations, true, largestMove);
    accepted = RelaxationTest(work, elements, record, evaluator, referenceAspects, referenceDeviations);
    if (accepted) return;
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = face->NodesIndices()[k];
        if (n >= m_NodeCount) continue;
        msh_SmoothNode& rec = m_Nodes[n];
        const RelaxSnapshot& s = before[k];
        // Current and saved values both return to the start of the pass, so no later undo can
        // bring back part of the refused move.
        rec.savedParam[0] = rec.param[0] = s.param[0];
        rec.savedParam[1] = rec.param[1] = s.param[1];
        rec.previousEdgeParam = rec.edgeParam = s.edgeParam;
        rec.relaxSteps = s.relaxSteps;
        rec.moved = s.moved;
        std::copy(s.position, s.position + 3, rec.position);
        work.SetNodalCoord(n, s.position[0], s.position[1], s.position[2]);
    }
    // The nodes of the elements listed in this pass are frozen, so the next attempt steps the
    // remaining edge nodes without those. Clearing active as well lets their neighbours settle.
    // The list is emptied by ControlledSmoothing before each relaxation pass.
    for (unsigned i = 0; i < record.listedCount && i < record.listedElements.size(); ++i) {
        const unsigned e = record.listedElements[i];
        if (e >= elements.GetNumElems()) continue;
        const int* nodes = elements.GetElemConnectivity(e);
        const unsigned count = elements.GetElemClass(e)->NumNodesPerElem();
        for (unsigned c = 0; nodes && c < count; ++c) {
            const int n = nodes[c];
            if (n < 0 || static_cast<unsigned>(n) >= m_NodeCount) continue;
            m_Nodes[n].quietVisits = m_FreezeCount;
            m_Nodes[n].active = false;
        }
    }
    // Raised by refusals alone. ControlledSmoothing uses it both to stop after three and to
    // lengthen the relaxation window by one pass per refusal.
    ++record.relaxRounds;
}

// Chooses the kind of move per coedge. While relaxing, locked coedges take the fixed step to their
// seeds, and the other coedges of the same face still make ordinary tested moves.
void msh_Smoother::ControlledSmoothing2DAlongEdges(msh_FaceData& record, msh_NodeData& work,
                                                   const bme_ElementData& elements,
                                                   gme_MeshQualityEvaluator& evaluator, float* aspects,
                                                   float* deviations, bool relaxing, unsigned pass,
                                                   float& largestMove) {
    for (msh_DiscreteCoedge* coedge : record.coedges) {
        if (relaxing && IsLockedCoedge(coedge))
            RelaxAlongEdge(record, coedge, work, elements, evaluator, pass, largestMove);
        else if (m_EdgeMovesIn3D)
            ControlledSmoothing3DAlongEdge(record, coedge, work, elements, evaluator, aspects, deviations, relaxing,
                                           largestMove);
        else
            ControlledSmoothing2DAlongEdge(record, coedge, work, elements, evaluator, aspects, deviations, relaxing,
                                           largestMove);
    }
}

// Advances each inner corner node of a locked coedge by its constant parameter step. No quality
// test is made here, because a node on its way to a seed may have to pass through worse shapes;
// the caller judges the face afterwards and can undo the whole pass.
void msh_Smoother::RelaxAlongEdge(msh_FaceData& record, msh_DiscreteCoedge* coedge, msh_NodeData& work,
                                  const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                  unsigned pass, float& largestMove) {
    const gml_CoedgeGI* g = coedge->GCoedge();
    if (!g) return;
    const gml_FaceGI* gface = record.face->GFace();
    const unsigned corners = msh_ChainCorners(*coedge);
    for (unsigned k = 1; k + 1 < corners; ++k) {
        const unsigned n = coedge->NodesIndices()[k];
        if (n >= m_NodeCount) continue;
        msh_SmoothNode& rec = m_Nodes[n];
        // relaxSteps counts the steps that stood. Once it equals m_FreezeCount the node has
        // covered the whole way and a further step would overshoot the seed. Neighbours are not
        // consulted, so nodes frozen by a refusal stay where they are.
        if (rec.relaxSteps == static_cast<int>(m_FreezeCount) || IsFrozen(n, false)) continue;
        float old[3] = {0, 0, 0};
        work.GetNodalCoord(n, old);
        std::copy(old, old + 3, rec.position);
        rec.savedParam[0] = rec.param[0];
        rec.savedParam[1] = rec.param[1];
        // The first pass takes the parameter from the node's position; later ones continue from
        // the stored parameter, so projection errors do not add up over the steps.
        const double from =
            pass == 0 ? g->EvaluateParameter(gsl_Point(old[0], old[1], old[2])) : static_cast<double>(rec.edgeParam);
        const double t = from + rec.edgeStep;
        gsl_Point p;
        g->EvaluatePosition(p, t);
        ParamsOfPoint(gface, record.surface.inPlaneXY, p, rec.param[0], rec.param[1]);
        rec.moved = true;
        rec.previousEdgeParam = rec.edgeParam;
        rec.edgeParam = static_cast<float>(t);
        ++rec.relaxSteps;
        SetCoord(work, n, p);
        const float moved = SquaredDistance(old, p);
        if (moved > largestMove) largestMove = moved;
        // Must follow SetCoord, since the measures are evaluated from the working coordinates.
        StoreNodeMeasures(work, elements, n, evaluator);
    }
}

// Re-evaluates the elements around a node at their present shape and overwrites their aspect ratio
// and angular deviation in the evaluator, whether better or worse. Nothing is decided here.
void msh_Smoother::StoreNodeMeasures(const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                                     gme_MeshQualityEvaluator& evaluator) {
    const int* row = nullptr;
    const unsigned count = ElementRow(node, row);
    for (unsigned j = 0; j < count; ++j) {
        const int e = row[j];
        float angle = 0;
        // Elements for which no normaliser is found are passed over and keep their stored
        // measures.
        if (e < 0 || !ElementNormaliser(elements, static_cast<unsigned>(e), angle)) continue;
        evaluator.SetAspectRatio(static_cast<unsigned>(e),
                                 evaluator.EvaluateAspectRatio(static_cast<unsigned>(e), work, 3));
        float out[5] = {0, 0, 0, 0, 0};
        // The normaliser doubles as the shape switch: 60 degrees is the corner angle of an
        // equilateral triangle, and any other value is evaluated as a quadrilateral.
        if (angle == 60.0f)
            evaluator.EvaluateAngDevAtNodesTri(static_cast<unsigned>(e), node, work, out);
        else
            evaluator.EvaluateAngDevAtNodesQuad(static_cast<unsigned>(e), node, work, out);
        evaluator.SetAngularDeviation(static_cast<unsigned>(e), out[0]);
        evaluator.SetNodalAngDev(static_cast<unsigned>(e), 1, out);
    }
}

// Keeps a node of a locked edge between its present parameter and its seed. With current 0.2 and
// target 0.6, t = 0.1 is refused, t = 0.4 passes unchanged, and t = 0.7 is cut to 0.6 with foot
// evaluated anew so that point and parameter agree. The signs of the products make this work for a
// falling parameter too.
bool msh_Smoother::SeedWindow(const msh_SmoothNode& rec, const gml_CoedgeGI* coedge, double& t, gsl_Point& foot) {
    const double target = rec.targetParam, current = rec.edgeParam;
    if ((t - current) * (target - current) < 0) return false;  // away from the seed
    if ((t - target) * (target - current) > 0) {              // past the seed: stop on it
        t = target;
        coedge->EvaluatePosition(foot, t);
    }
    return true;
}

void msh_Smoother::ControlledSmoothing2DAlongEdge(msh_FaceData& record, msh_DiscreteCoedge* coedge,
                                                  msh_NodeData& work, const bme_ElementData& elements,
                                                  gme_MeshQualityEvaluator& evaluator, float* aspects,
                                                  float* deviations, bool relaxing, float& largestMove) {
    EdgeMoves(record, coedge, work, elements, evaluator, aspects, deviations, relaxing, false, largestMove);
}

void msh_Smoother::ControlledSmoothing3DAlongEdge(msh_FaceData& record, msh_DiscreteCoedge* coedge,
                                                  msh_NodeData& work, const bme_ElementData& elements,
                                                  gme_MeshQualityEvaluator& evaluator, float* aspects,
                                                  float* deviations, bool relaxing, float& largestMove) {
    EdgeMoves(record, coedge, work, elements, evaluator, aspects, deviations, relaxing, true, largestMove);
}

// Smooths the inner corner nodes of one coedge. Each candidate is projected back onto the edge and
// tried at full length, then at about a third, and otherwise undone. The two callers differ in
// whether the candidate is found in space or in face parameters; testing, seed limits and quiet
// counting are common to both.
void msh_Smoother::EdgeMoves(msh_FaceData& record, msh_DiscreteCoedge* coedge, msh_NodeData& work,
                             const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator, float* aspects,
                             float* deviations, bool relaxing, bool in3D, float& largestMove) {
    const gml_CoedgeGI* g = coedge->GCoedge();
    if (!g) return;
    const gml_FaceGI* gface = record.face->GFace();
    const bool inPlaneXY = record.surface.inPlaneXY;
    bool biased = false;
    const double ratio = BiasRatio(g, biased);
    const double step = StepLimit(g);
    const bool locked = IsLockedCoedge(coedge);
    const unsigned corners = msh_ChainCorners(*coedge);
    const unsigned* chain = coedge->NodesIndices();
    for (unsigned k = 1; k + 1 < corners; ++k) {
        const unsigned n = chain[k];
        // On a locked edge a quiet node freezes whatever its neighbours do. On other edges an
        // active neighbour keeps it awake.
        if (n >= m_NodeCount || IsFrozen(n, !locked)) continue;
        msh_SmoothNode& rec = m_Nodes[n];
        if (rec.role != msh_SmoothNode::kEdge) continue;
        // The foot is sought on the coedge to which the node is anchored, with the coedge being
        // walked as the fallback.
        const gml_CoedgeGI* anchor = rec.AnchorCoedge() && rec.AnchorCoedge()->GCoedge()
                                         ? rec.AnchorCoedge()->GCoedge()
                                         : g;
        float old[3] = {0, 0, 0};
        work.GetNodalCoord(n, old);
        const float oldU = rec.param[0], oldV = rec.param[1];
        // The candidate: parameters (u, v) on the face, or a point in space.
        float u = oldU, v = oldV;
        double x = old[0], y = old[1], z = old[2];
        const bool haveCandidate =
            in3D ? EvaluateSmoothedPos3DAtEdge(work, g, biased, ratio, n, chain[k - 1], chain[k + 1], x, y, z)
                 : EvaluateSmoothedPos2DAtEdge(record.face, g, inPlaneXY, biased, ratio, n, chain[k - 1],
                                               chain[k + 1], record.surface, u, v);
        // Scales the move by f before projecting: f = 1 is the full candidate, f = 0.33 a third of
        // the way from the old place. Without a candidate both lengths fail, and the visit ends as
        // a quiet one.
        const auto project = [&](double f, gsl_Point& foot, double& t) {
            if (!haveCandidate) return false;
            if (in3D)
                return ProjectOntoEdge3D(work, anchor, n, old[0] + f * (x - old[0]), old[1] + f * (y - old[1]),
                                         old[2] + f * (z - old[2]), step, foot, t);
            return ProjectOntoEdge(gface, anchor, inPlaneXY, n, oldU + static_cast<float>(f) * (u - oldU),
                                   oldV + static_cast<float>(f) * (v - oldV), step, foot, t);
        };
        // Only the coordinates need to go back, because parameters are not written until a move
        // stands. The flag decides whether the node still keeps its neighbours awake.
        const auto restore = [&](bool active) {
            ++rec.quietVisits;
            rec.active = active;
            work.SetNodalCoord(n, old[0], old[1], old[2]);
        };
        // Records a move that stands. The old values must be saved before the new parameters
        // overwrite them, and edgeParam has to follow t, since SeedWindow measures the next move
        // from it.
        const auto stand = [&](const gsl_Point& foot, double t) {
            if (relaxing) {
                std::copy(old, old + 3, rec.position);
                rec.savedParam[0] = oldU;
                rec.savedParam[1] = oldV;
                rec.previousEdgeParam = rec.edgeParam;
            }
            ParamsOfPoint(gface, inPlaneXY, foot, rec.param[0], rec.param[1]);
            rec.edgeParam = static_cast<float>(t);
            rec.moved = true;
        };
        gsl_Point foot;
        double t = 0;
        bool fullTried = false, standing = false;
        float moveAmount = 0;
        // SeedWindow may pull foot back onto the seed, so the length is measured after it.
        if (project(1.0, foot, t) && (!locked || SeedWindow(rec, g, t, foot))) {
            fullTried = true;
            const float m = SquaredDistance(old, foot);
            // Added before the test, so refused attempts use up the free allowance as well.
            rec.accumulatedMove += m;
            SetCoord(work, n, foot);
            // While the sum is below the limit the move stands untested, and the element bounds
            // are left as they are.
            if (rec.accumulatedMove < rec.freeMoveLimit) {
                standing = true;
            } else if (NodeMoveTest(work, elements, n, evaluator, aspects, deviations)) {
                LowerElementBounds(n, evaluator);
                standing = true;
            }
            if (standing) {
                stand(foot, t);
                moveAmount = m;
            }
        }
        if (!standing) {
            gsl_Point shortFoot;
            double shortT = 0;
            // The full move was refused or could not be projected. The shorter one is projected
            // anew, as a third of the way in space need not be a third of the way along the curve.
            if (!project(0.33, shortFoot, shortT)) {
                restore(false);
                continue;
            }
            if (locked && !SeedWindow(rec, g, shortT, shortFoot)) {
                // The node stays active here: its move pointed away from the seed, which says
                // nothing about the node having come to rest.
                restore(true);
                continue;
            }
            SetCoord(work, n, shortFoot);
            if (!NodeMoveTest(work, elements, n, evaluator, aspects, deviations)) {
                restore(false);
                continue;
            }
            LowerElementBounds(n, evaluator);
            stand(shortFoot, shortT);
            // 0.33 squared is about 1/9, so the short move is estimated from the full one. If the
            // full projection failed there is no foot to use, and the short move is measured
            // directly.
            moveAmount = fullTried ? SquaredDistance(old, foot) / 9.0f : SquaredDistance(old, shortFoot);
        }
        if (moveAmount > largestMove) largestMove = moveAmount;
        // A small move still stands but counts as a quiet visit. One larger move sets the count
        // back to 0, so freezing takes m_FreezeCount quiet visits in a row.
        if (moveAmount < m_Tolerance) {
            ++rec.quietVisits;
            rec.active = false;
        } else {
            rec.quietVisits = 0;
            rec.active = true;
        }
        // A node that has reached its seed is frozen at once. As locked edges ignore neighbours,
        // it is then skipped until its quiet count is reset.
        if (locked && std::fabs(rec.targetParam - rec.edgeParam) < 1e-6f) rec.quietVisits = m_FreezeCount;
    }
}

// Visits the free nodes of the face. Moves take effect immediately, so a later node in the list
// already sees the new places of earlier ones.
void msh_Smoother::ControlledSmoothing2DFree(msh_FaceData& record, msh_NodeData& work,
                                             const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                             float* aspects, float* deviations, bool relaxing, float& largestMove) {
    const msh_DiscreteFace* face = record.face;
    const unsigned* counts = m_Connectivity.NeighbourCounts();
    for (unsigned k = 0; k < face->NumNodes(); ++k) {
        const unsigned n = face->NodesIndices()[k];
        if (n >= m_NodeCount || !counts || counts[n] == 0) continue;
        msh_SmoothNode& rec = m_Nodes[n];
        if (rec.role != msh_SmoothNode::kFree || IsFrozen(n, true)) continue;
        const bool threeValent = counts[n] == 3;
        // Nodes with three neighbours are tried by the area rule first. The rule is a field of the
        // node record because the evaluation reads it from there, so it is switched before the
        // call and set back after the retry.
        if (threeValent) rec.areaRule = 1;
        if (ControlSmoothing2DIntNode(record, n, work, elements, evaluator, aspects, deviations, relaxing,
                                      largestMove) ||
            !threeValent)
            continue;
        // Refused at both lengths: once more with the neighbour mean.
        rec.areaRule = 0;
        ControlSmoothing2DIntNode(record, n, work, elements, evaluator, aspects, deviations, relaxing, largestMove);
        rec.areaRule = 1;
    }
}

// Tries one interior node at the full move, then at a shortened one. Returns true when a move
// stands, even one small enough to count as quiet, and false when there is no candidate or both
// lengths are refused; the caller uses false to try the other rule.
bool msh_Smoother::ControlSmoothing2DIntNode(msh_FaceData& record, unsigned node, msh_NodeData& work,
                                             const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                             float* aspects, float* deviations, bool relaxing, float& largestMove) {
    msh_SmoothNode& rec = m_Nodes[node];
    const gml_FaceGI* gface = record.face->GFace();
    const bool inPlaneXY = record.surface.inPlaneXY;
    const float oldU = rec.param[0], oldV = rec.param[1];
    float u = oldU, v = oldV;
    float old[3] = {0, 0, 0};
    work.GetNodalCoord(node, old);
    if (!EvaluateSmoothedPos2D(elements, work, node, record.surface, u, v)) {
        ++rec.quietVisits;
        rec.active = false;
        return false;
    }
    gsl_Point p;
    PointAtParams(gface, inPlaneXY, u, v, p);
    const float m = SquaredDistance(old, p);
    rec.accumulatedMove += m;
    SetCoord(work, node, p);
    float moveAmount = m;
    // As on edges, moves stand untested until their squared lengths add up to freeMoveLimit.
    // Because of the short circuit below, the quality test is not run for them.
    bool standing = rec.accumulatedMove < rec.freeMoveLimit;
    if (!standing && NodeMoveTest(work, elements, node, evaluator, aspects, deviations)) {
        LowerElementBounds(node, evaluator);
        standing = true;
    }
    if (standing) {
        if (relaxing) {
            std::copy(old, old + 3, rec.position);
            rec.savedParam[0] = oldU;
            rec.savedParam[1] = oldV;
        }
        rec.param[0] = u;
        rec.param[1] = v;
        rec.moved = true;
    } else {
        // The area rule gets the shorter retry, a sixth of the way against a third for the
        // neighbour mean. The fraction is applied in parameter space, so the shortened point still
        // lies on the surface.
        const float f = rec.areaRule == 1 ? 0.167f : 0.33f;
        const float su = oldU + f * (u - oldU), sv = oldV + f * (v - oldV);
        gsl_Point q;
        PointAtParams(gface, inPlaneXY, su, sv, q);
        SetCoord(work, node, q);
        if (!NodeMoveTest(work, elements, node, evaluator, aspects, deviations)) {
            ++rec.quietVisits;
            rec.active = false;
            // The record still holds the old parameters at this point, so restoring the
            // coordinates completes the undo.
            work.SetNodalCoord(node, old[0], old[1], old[2]);
            return false;
        }
        LowerElementBounds(node, evaluator);
        std::copy(old, old + 3, rec.position);
        rec.savedParam[0] = oldU;
        rec.savedParam[1] = oldV;
        rec.param[0] = su;
        rec.param[1] = sv;
        rec.moved = true;
        moveAmount = m / 9.0f;
    }
    if (moveAmount > largestMove) largestMove = moveAmount;
    if (moveAmount < m_Tolerance) {
        ++rec.quietVisits;
        rec.active = false;
    } else {
        rec.quietVisits = 0;
        rec.active = true;
    }
    return true;
}

// Improves the mesh at a vertex by exchanging roles: the vertex's node slides onto one of its
// edges, and its neighbour on the other edge takes its place at the vertex. The exchange is tried
// on coordinates first and made in the mesh's arrays only after it passes the test.
void msh_Smoother::ControlledSmoothing2DFromVertices(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                                     const bme_ElementData& elements,
                                                     gme_MeshQualityEvaluator& evaluator, float* aspects,
                                                     float* deviations, float& largestMove) {
    const gml_FaceGI* gface = record.face->GFace();
    const bool inPlaneXY = record.surface.inPlaneXY;
    for (msh_DiscreteVertex* dvertex : record.vertices) {
        const unsigned vnode = dvertex->NodeIndex();
        if (vnode >= m_NodeCount || !IsVertexMovable(gface, vnode)) continue;
        msh_SmoothNode& vrec = m_Nodes[vnode];
        float u = vrec.param[0], v = vrec.param[1];
        if (!VertexCandidate(elements, work, vnode, record.surface, u, v)) continue;
        float tu = 0, tv = 0;
        gsl_Point foot;
        int which = 0;
        if (!VertexTarget(gface, inPlaneXY, vnode, u, v, tu, tv, foot, which)) continue;
        const bool two = vrec.coedge2 != nullptr;
        // The gaining coedge is the one on which the foot lies; the other loses a node. With a
        // single coedge both are the same, so no node count shifts between edges and the seed test
        // is skipped.
        msh_DiscreteCoedge* gaining = which == 2 ? vrec.coedge2 : vrec.coedge1;
        msh_DiscreteCoedge* losing = two ? (which == 2 ? vrec.coedge1 : vrec.coedge2) : vrec.coedge1;
        if (two && !SeedTestAllowsSwap(losing, gaining)) continue;
        const unsigned neighbour = SwapNeighbour(vnode, losing, two);
        // Also catches ~0u, the value for no neighbour.
        if (neighbour >= m_NodeCount) continue;
        msh_SmoothNode& nrec = m_Nodes[neighbour];
        float oldV[3] = {0, 0, 0}, oldN[3] = {0, 0, 0};
        work.GetNodalCoord(vnode, oldV);
        work.GetNodalCoord(neighbour, oldN);
        SetCoord(work, vnode, foot);
        // The neighbour lands exactly on the old vertex position, so the corner of the geometry
        // keeps a node.
        work.SetNodalCoord(neighbour, oldV[0], oldV[1], oldV[2]);
        // Until this test passes only two coordinates have changed, so a refusal is undone by
        // writing them back.
        if (!VertexSwapTest(work, elements, vnode, neighbour, evaluator, aspects, deviations)) {
            work.SetNodalCoord(vnode, oldV[0], oldV[1], oldV[2]);
            work.SetNodalCoord(neighbour, oldN[0], oldN[1], oldN[2]);
            continue;
        }
        SwapVertex(mesh, vnode, neighbour, losing, gaining);
        LowerElementBounds(vnode, evaluator);
        LowerElementBounds(neighbour, evaluator);
        // The neighbour must take over the vertex's parameters before the next lines overwrite
        // them with those of the foot.
        nrec.param[0] = vrec.param[0];
        nrec.param[1] = vrec.param[1];
        vrec.param[0] = tu;
        vrec.param[1] = tv;
        vrec.moved = true;
        nrec.moved = true;
        const float moved = SquaredDistance(oldV, foot);
        if (moved > largestMove) largestMove = moved;
    }
}
