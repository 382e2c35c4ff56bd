/*
 * Supplies target sizes along geometric edges and on faces for remeshing. An edge request is
 * answered from the corner nodes of its discrete coedge when the size field is uniform or shares
 * the mesh's node numbering; otherwise the edge is sampled, with the spacing led by the actual
 * size and the target size reported. A face request builds a first-order surface mesh and adds
 * sizes only under shared numbering. Both find their discrete entity through index maps that are
 * built on first use, kept for the object's life and freed in the destructor.
 */
#include "msh/impl/msh_AdaptiveSize.h"

#include <algorithm>
#include <cmath>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mes/impl/mes_MeshAccess.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_MeshBuilder.h"

namespace {

// The sampling of an edge stops once the remaining parameter range is below this share of the
// whole range.
constexpr double kRemainingRange = 1e-9;
// Samples allowed beyond four per smallest actual size met along the edge, and at most.
constexpr double kExtraSamples = 16.0;
constexpr int kMaxSamples = 1000000;
// Bounds the walk round a coedge ring that neither ends in null nor comes back to its start.
constexpr int kMaxRingWalk = 100000;

gsl_Point Coords(const bme_Mesh& mesh, unsigned node) {
    float x = 0, y = 0, z = 0;
    mesh.GetNodeData().GetNodalCoord(node, x, y, z);
    return gsl_Point(x, y, z);
}

// Three floats per point against one size, so the point list must stay three times as long as the
// size list.
void AppendPoint(cow_List<float>& points, const gsl_Point& p) {
    points.Append(float(p.X()));
    points.Append(float(p.Y()));
    points.Append(float(p.Z()));
}

}  // namespace

// The shared-numbering flag stays false here, so the uniform case has to be asked for separately
// through UniformWithMesh.
msh_AdaptiveSize::msh_AdaptiveSize(const gml_GeometricModel* model, const msh_Mesh* mesh, float size)
    : bgm_AdaptiveSize(size), m_Model(model), m_MshMesh(mesh) {}

msh_AdaptiveSize::msh_AdaptiveSize(const bme_Mesh* sizeMesh, const msh_Mesh* mesh, const gsl_Matrix& transform,
                                   const gml_GeometricModel* model)
    : bgm_AdaptiveSize(sizeMesh, transform), m_Model(model), m_MshMesh(mesh) {
    // Equal counts are taken as one numbering. The flag can be true only with a part mesh present,
    // which HasSizesInRegion relies on when it uses m_MshMesh without a test.
    m_SameNumbering = sizeMesh && mesh && sizeMesh->GetNumNodes() == mesh->GetNumNodes() &&
                      sizeMesh->GetNumElems() == mesh->GetNumElems();
}

msh_AdaptiveSize::~msh_AdaptiveSize() {
    mem_Free(m_FaceMap);
    mem_Free(m_CoedgeMap);
}

bool msh_AdaptiveSize::UniformWithMesh() const { return !Mesh() && m_MshMesh; }

// Builds the map from component index to discrete coedge on the first call. If none can be had,
// null is returned and a later call tries again.
const int* msh_AdaptiveSize::CoedgeMap() const {
    if (!m_CoedgeMap && m_MshMesh && m_MshMesh->Dcel()) {
        const msh_DiscreteCoedgeArray& dcel = *m_MshMesh->Dcel();
        m_CoedgeMap = dcel.GetMapGCIndexToDE();
        // The map spans the components of the model of the array's first entity.
        const msh_DiscreteCoedge* first = dcel.GetDiscreteCoedge(0u);
        const gml_GeometricModel* model = first && first->GCoedge() ? first->GCoedge()->Model() : nullptr;
        // One more than the component count, so that an index equal to the count is still in
        // range: 12 coedges accept up to index 12. Without a model the size is 0 and lookups
        // reject all indices.
        m_CoedgeMapSize = m_CoedgeMap && model ? model->GetComps(COEDGE_TYPE).length() + 1 : 0;
    }
    return m_CoedgeMap;
}

// Works as CoedgeMap does, for faces; map and size are set together and must be used together.
const int* msh_AdaptiveSize::FaceMap() const {
    if (!m_FaceMap && m_MshMesh && m_MshMesh->Dfl()) {
        const msh_DiscreteFaceArray& dfl = *m_MshMesh->Dfl();
        m_FaceMap = dfl.GetMapGCIndexToDE();
        const msh_DiscreteFace* first = dfl.GetDiscreteFace(0u);
        const gml_GeometricModel* model = first && first->GFace() ? first->GFace()->Model() : nullptr;
        m_FaceMapSize = m_FaceMap && model ? model->GetComps(FACE_TYPE).length() + 1 : 0;
    }
    return m_FaceMap;
}

// Needs a part mesh, so callers test for one first. The list is kept because marking the corners
// covers the whole mesh, while the queries come edge by edge.
const bme_FEMNodeList& msh_AdaptiveSize::Corners() const {
    if (!m_Corners) {
        m_Corners = std::make_unique<bme_FEMNodeList>(m_MshMesh);
        mes_GetCornerNodeIds(*m_Corners);
    }
    return *m_Corners;
}

bool msh_AdaptiveSize::HasSizesInRegion(const gml_GeometricComponent* component) const {
    if (SetCount() <= 0) return false;
    if (!m_SameNumbering) return true;
    const msh_DiscreteEntity* entity = m_MshMesh->GetDiscreteEntity(component, false);
    if (!entity) return false;
    for (unsigned i = 0; i < entity->NumNodes(); ++i)
        if (TargetSizeAtNode(entity->NodesIndices()[i]) > 0.0f) return true;
    return false;
}

// Tries the coedge's own discrete entity, then those of its partners on the same edge, and falls
// back to sampling where a size mesh exists. Both lists are emptied first, so results do not pile
// up across calls.
bool msh_AdaptiveSize::GetSizesOnEdge(unsigned coedge, cow_List<float>& points, cow_List<float>& sizes) {
    points.Clear();
    sizes.Clear();
    const bool uniform = UniformWithMesh();
    const gml_CoedgeGI* gc = m_Model ? m_Model->GetCoedge(static_cast<int>(coedge)) : nullptr;
    if (!m_SameNumbering && !uniform) return GetSizesOnEdgeAtSamplePts(gc, points, sizes);
    const msh_DiscreteCoedgeArray* dcel = m_MshMesh ? m_MshMesh->Dcel() : nullptr;
    const int* map = CoedgeMap();
    if (!dcel || !map) return false;
    const auto lookup = [&](const gml_CoedgeGI* c) -> const msh_DiscreteCoedge* {
        if (!c) return nullptr;
        const int index = c->GetGCIndex();
        // A negative map entry means that the component has no discrete coedge; the bounds test
        // must come before the map is read.
        if (index < 0 || index >= m_CoedgeMapSize || map[index] < 0) return nullptr;
        return dcel->GetDiscreteCoedge(static_cast<unsigned>(map[index]));
    };
    const msh_DiscreteCoedge* dce = lookup(gc);
    int guard = 0;
    for (const gml_CoedgeGI* c = gc ? gc->NextOnEdge() : nullptr; !dce && c && c != gc && guard < kMaxRingWalk;
         c = c->NextOnEdge(), ++guard)
        dce = lookup(c);
    // Sampling needs actual sizes from a size field, so the uniform form gives up here.
    if (!dce) return uniform ? false : GetSizesOnEdgeAtSamplePts(gc, points, sizes);
    if (dce->NumNodes() == 0) return false;
    const bme_FEMNodeList& corners = Corners();
    const float uniformSize = uniform ? TargetSizeAtNode(0) : 0.0f;
    for (unsigned i = 0; i < dce->NumNodes(); ++i) {
        const unsigned node = dce->NodesIndices()[i];
        // Nodes that are not corners are left out: an edge with five nodes, three of them corners,
        // yields nine floats and three sizes.
        if (!corners.Test(node)) continue;
        AppendPoint(points, Coords(*m_MshMesh, node));
        sizes.Append(uniform ? uniformSize : TargetSizeAtNode(node));
    }
    return true;
}

// The sampler reads sizes through these two virtuals while NodeSize calls the base directly, so an
// override changes edge samples but not node sizes.
bool msh_AdaptiveSize::ActualAt(const gsl_Point& p, float& size) const { return ActualSizeAtCoord(p, size); }
bool msh_AdaptiveSize::TargetAt(const gsl_Point& p, float& size) const { return TargetSizeAtCoord(p, size); }

bool msh_AdaptiveSize::GetSizesOnEdgeAtSamplePts(const gml_CoedgeGI* coedge, cow_List<float>& points,
                                                 cow_List<float>& sizes) const {
    if (!coedge) return false;
    gsl_Point start, end, range;
    coedge->StartPoint(start);
    coedge->EndPoint(end);
    coedge->ParameterRange(range);
    double t0 = range.X(), t1 = range.Y();
    // With a reversed range the end points are swapped along with the parameters, so that start
    // still belongs to t0. The samples then run in rising parameter order.
    if (t1 < t0) {
        std::swap(t0, t1);
        std::swap(start, end);
    }
    float actual = 0.0f, target = 0.0f;
    // A size of no extent would ask for infinitely many samples: taken as unavailable.
    if (!ActualAt(start, actual) || !TargetAt(start, target) || !(actual > 0.0f)) return false;
    AppendPoint(points, start);
    sizes.Append(target);
    const double total = coedge->EdgeLength();
    double remaining = total;
    double t = t0;
    gsl_Point current = start;
    float smallest = actual;
    int taken = 0;
    for (;;) {
        // About four samples per actual size: a straight, evenly parametrised edge of length 10
        // with size 1 starts with 40 steps, moves 0.25, then has 39 left, so the spacing stays
        // even.
        const double steps = 4.0 * remaining / actual;
        // Chords are shorter than the arc, so on a curved edge the remaining length can stay too
        // large while t only creeps towards t1. These limits end the loop then.
        const bool exhausted = (t1 - t) <= kRemainingRange * (t1 - t0) ||
                               taken >= 4.0 * total / smallest + kExtraSamples || taken >= kMaxSamples;
        if (steps < 2.0 || exhausted) {
            float endTarget = 0.0f;
            if (!TargetAt(end, endTarget)) return false;
            AppendPoint(points, end);
            sizes.Append(endTarget);
            return true;
        }
        // At least 2 here, so a step takes at most half of the remaining range and the end point
        // is left to the branch above.
        const double n = std::floor(steps);
        t += (t1 - t) / n;
        gsl_Point p;
        coedge->EvaluatePosition(p, t);
        // Written as a negated comparison so that a NaN size fails too. Points gathered so far
        // stay in the lists, so the caller must go by the result.
        if (!ActualAt(p, actual) || !TargetAt(p, target) || !(actual > 0.0f)) return false;
        AppendPoint(points, p);
        sizes.Append(target);
        smallest = std::min(smallest, actual);
        remaining -= p.GetDistance(current);
        current = p;
        ++taken;
    }
}

// Null means that there is no mesh for the face. A mesh with an empty size list is a normal result
// when the numberings are not shared, the uniform form included.
msh_Mesh2D* msh_AdaptiveSize::GetMeshOnFace(const gml_FaceGI* face, cow_List<float>& sizes) {
    sizes.Clear();
    if (!face || !m_MshMesh || !m_MshMesh->Dfl()) return nullptr;
    const int* map = FaceMap();
    const int index = face->GetGCIndex();
    if (!map || index < 0 || index >= m_FaceMapSize || map[index] < 0) return nullptr;
    const msh_DiscreteFace* df = m_MshMesh->Dfl()->GetDiscreteFace(static_cast<unsigned>(map[index]));
    if (!df) return nullptr;
    msh_MeshBuilder builder;
    msh_Mesh2D* mesh = builder.BuildBoundaryMesh1stOrder(*m_MshMesh, face, df->GCell());
    if (!mesh || !m_SameNumbering) return mesh;
    const bme_FEMNodeList& corners = Corners();
    // Sizes are added in the discrete face's node order with non-corner nodes skipped, to go with
    // the first-order mesh built above.
    for (unsigned i = 0; i < df->NumNodes(); ++i) {
        const unsigned node = df->NodesIndices()[i];
        if (corners.Test(node)) sizes.Append(TargetSizeAtNode(node));
    }
    return mesh;
}

// Reads by node number under shared numbering, otherwise by the node's position in the size field.
// The range test comes first because Coords does not check the node.
float msh_AdaptiveSize::NodeSize(unsigned node, bool target) const {
    if (!m_MshMesh || node >= m_MshMesh->GetNumNodes()) return -1.0f;
    if (m_SameNumbering) return target ? TargetSizeAtNode(node) : ActualSizeAtNode(node);
    float size = -1.0f;
    const gsl_Point p = Coords(*m_MshMesh, node);
    if (!(target ? TargetSizeAtCoord(p, size) : ActualSizeAtCoord(p, size))) return -1.0f;
    return size;
}

float msh_AdaptiveSize::TargetSizeAtMdbNode(unsigned node) const { return NodeSize(node, true); }
float msh_AdaptiveSize::ActualSizeAtMdbNode(unsigned node) const { return NodeSize(node, false); }
