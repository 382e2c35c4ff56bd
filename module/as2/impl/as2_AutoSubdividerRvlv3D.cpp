// The subdivider of parts of revolution: the strip along the axis is cut off every face that
// touches the axis before the planar subdivision runs on the rest.
#include "as2/impl/as2_AutoSubdividerRvlv3D.h"

#include <cmath>
#include <memory>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Functions.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr const char* kSource = "as2/impl/as2_AutoSubdividerRvlv3D";

const char* const kTexts[] = {
    "Auto-partitioning faces; setting data...",
    "Finished auto-partition face",
    "faces",
    "Error: failed to auto-partition",
};

// The caller passes its own line number, since __LINE__ taken here would name this helper for
// every failure. Control does not come back, so callers need no return after it.
[[noreturn]] void FailToPartition(int line) {
    mut_MesException(atr_String(kTexts[3]), false).Throw(kSource, line);
}

// Releases an array of pointers through mem_Free. Only the array is freed; the faces, coedges or
// vertices it points to stay alive.
template <class T>
struct FreeArray {
    void operator()(T* p) const { mem_Free(p); }
};
template <class T>
using Array = std::unique_ptr<T*, FreeArray<T*>>;

// A face without a model gives 0.
double ModelSize(const gml_FaceGI* face) { return face->Model() ? face->Model()->GetBBox().Size() : 0.0; }

}  // namespace

// A null argument leaves the member at its default value. The distances and the split line below
// work with the normalised direction.
as2_AutoSubdividerRvlv3D::as2_AutoSubdividerRvlv3D(const gsl_Vector* axisDirection, const gsl_Point* axisPoint) {
    if (axisDirection) m_AxisDirection = *axisDirection;
    if (axisPoint) m_AxisPoint = *axisPoint;
    m_AxisDirection.Normalize();
}

as2_AutoSubdividerRvlv3D::~as2_AutoSubdividerRvlv3D() = default;

// The try block encloses the whole loop, so a failure in one face also ends the faces after it. A
// negative count is treated as 0, and a null array makes each face null.
void as2_AutoSubdividerRvlv3D::ApplyAutoPartition(const gml_FaceGI* const* faces, int count, int splitLimit) {
    cmdC_WIP::Get().Milestone(atr_String(kTexts[0]));
    if (count < 0) count = 0;
    try {
        BeginPartitionCall(count, splitLimit);
        for (int i = 0; i < count; ++i) {
            m_Depth = 0;
            PartitionRevolvedFace(faces ? faces[i] : nullptr, count, i + 1);
            cmdC_WIP::Get().Milestone(atr_String(kTexts[1]), atr_String(kTexts[2]), i + 1, count);
        }
    } catch (...) {
        AbandonPartitionCall(kSource, __LINE__);
    }
}

// PrepareFace may hand back several faces for one input face, and each of them gets its own cut
// along the axis. The number passed on is the 1-based position of the input face, so all its
// pieces share it.
void as2_AutoSubdividerRvlv3D::PartitionRevolvedFace(const gml_FaceGI* face, int count, int number) {
    m_Depth = 1;
    int n = 0;
    Array<const gml_FaceGI> prepared(PrepareFace(face, n));
    for (int i = 0; i < n; ++i) {
        // The strip is cut off even when m_SubdivideRest is false; the flag only governs the
        // subdivision of what remains.
        const std::vector<const gml_FaceGI*> rest = SplitAlongAxis(prepared.get()[i]);
        if (m_SubdivideRest)
            for (const gml_FaceGI* piece : rest) SubdivideFace(piece, count, number);
    }
    --m_Depth;
}

// Finds a point beside the axis from the face's medial axis, splits the face through it parallel
// to the axis, then collects the pieces by their original and sorts them by whether they touch the
// axis. A face clear of the axis comes back unsplit and is not counted in m_NumSplits.
std::vector<const gml_FaceGI*> as2_AutoSubdividerRvlv3D::SplitAlongAxis(const gml_FaceGI* face) {
    if (!face) return {};
    if (!TouchesAxis(face)) return {face};
    gsl_Point cut;
    {
        // The triangle found below is reached through this medial axis and must not be used after
        // the block; only the point in cut is carried out of it.
        std::unique_ptr<max_MedialAxis> axis;
        try {
            axis = std::make_unique<max_MedialAxis>(*face);
            axis->ComputeMAT();
        } catch (const mut_MesException&) {
            // Only message exceptions are turned into the partition failure; others pass through
            // to the driver unchanged.
            FailToPartition(__LINE__);
        }
        double d = 0.0;
        dtr_DelTri* strip = AxisStripTriangle(face, *axis, d);
        if (!strip) FailToPartition(__LINE__);
        const gsl_Point& uv = strip->CCentre(face);
        // The circumcentre is in the face's parameter plane, while the split and the axis distance
        // need a point in space.
        face->EvaluatePositionAtUV(cut, uv.X(), uv.Y());
        SnapToVertexNearAxisDistance(face, cut, d);
    }
    // The pieces of the split are found as the faces that name the face as their original; they
    // are given the face's own ancestor again afterwards.
    gml_GeometricComponent* ancestor = face->PtrOriginalGC();
    gml_GeometricComponent* self = const_cast<gml_FaceGI*>(face);
    // Read before the split, because the lookup afterwards goes through this entity to the
    // component that then stands for it.
    const cax_ENTITY entity = face->CaxRepresentation();
    self->SetOriginalGC(self, true);
    try {
        SplitParallelToAxis(face, cut);
    } catch (...) {
        // Without this a failed split would leave the face naming itself as its original.
        self->SetOriginalGC(ancestor, true);
        throw;
    }
    ++m_NumSplits;

    gml_GeometricComponent* current = gml_GeometricComponent::GetFromBackPointer(entity, false);
    int n = 0;
    gml_GeometricComponent** pieces = nullptr;
    gml_GetSplitGCs(current ? current : self, &n, &pieces);
    Array<gml_GeometricComponent> keep(pieces);
    if (n == 0 && current) current->SetOriginalGC(ancestor, true);
    std::vector<const gml_FaceGI*> rest;
    for (int i = 0; i < n; ++i) {
        if (!pieces[i]) continue;
        // Done before the type test, so that pieces which are not faces get the ancestor back as
        // well.
        pieces[i]->SetOriginalGC(ancestor, true);
        if (pieces[i]->CompType() != FACE_TYPE) continue;
        const auto* piece = static_cast<const gml_FaceGI*>(pieces[i]);
        if (TouchesAxis(piece))
            AddNoTransitionFace(piece);
        else
            rest.push_back(piece);
    }
    return rest;
}

// Compares circumcentres by their distance in space from the axis. Triangles of the chains beside
// the axis coedges and those of junctions next to them compete for the smallest distance; only
// when neither group offers one does the search turn to all domain triangles.
dtr_DelTri* as2_AutoSubdividerRvlv3D::AxisStripTriangle(const gml_FaceGI* face, const max_MedialAxis& axis,
                                                        double& distance) {
    int n = 0;
    Array<const gml_CoedgeGI> coedges(gml_GetFaceCoedges(face, n));
    std::vector<const gml_CoedgeGI*> onAxis;
    for (int i = 0; i < n; ++i)
        if (coedges.get()[i]->IsAlongStrLine(m_AxisDirection, m_AxisPoint)) onAxis.push_back(coedges.get()[i]);
    // TouchesAxis is satisfied by a single vertex on the axis, so a face can get this far without
    // a coedge along it. There is then no strip to cut.
    if (onAxis.empty()) FailToPartition(__LINE__);

    auto centreDistance = [&](const dtr_DelTri* t) {
        const gsl_Point& uv = const_cast<dtr_DelTri*>(t)->CCentre(face);
        gsl_Point p;
        face->EvaluatePositionAtUV(p, uv.X(), uv.Y());
        return AxisDistance(p);
    };
    dtr_DelTri* best = nullptr;
    distance = ModelSize(face);
    auto consider = [&](const dtr_DelTri* t) {
        const double d = centreDistance(t);
        // The first triangle is taken whatever its distance, and on a tie the earlier one stays.
        if (!best || d < distance) {
            best = const_cast<dtr_DelTri*>(t);
            distance = d;
        }
    };

    // Along each axis coedge, the chain of the medial axis beside it without its corner ends.
    std::vector<const max_MedialAxisEdge*> chain(axis.NumMAEdges() + 1);
    for (const gml_CoedgeGI* coedge : onAxis) {
        int count = 0;
        if (!axis.GetChainAlongEdge(coedge, chain.data(), count, false)) continue;
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < chain[k]->NumTriangles(); ++i) consider(chain[k]->GetTriangle(i));
    }
    // Junctions beside the axis.
    for (const max_MedialAxisNode* node : axis.MANodes()) {
        if (node->NumEdges() != 3 || !node->Triangle()) continue;
        for (const gml_CoedgeGI* coedge : onAxis)
            if (node->AssociatedWithCoedge(*coedge)) {
                consider(node->Triangle());
                // One match is enough: considering the same triangle again for a second axis
                // coedge could not change the result.
                break;
            }
    }
    if (best) return best;

    // Nothing beside the axis: the triangle halfway out to the farthest centre.
    const std::vector<dtr_DelTri*>& domain = axis.GetDomainTriangles();
    std::vector<double> away(domain.size());
    double farthest = 0.0;
    for (size_t i = 0; i < domain.size(); ++i) {
        away[i] = centreDistance(domain[i]);
        if (away[i] > farthest) farthest = away[i];
    }
    // Either there are no domain triangles or every centre lies on the axis, so no line could be
    // set off from it. The caller reports the null as a failure.
    if (farthest <= 0.0) return nullptr;
    double nearest = 0.0;
    for (size_t i = 0; i < domain.size(); ++i) {
        // With centres at distances 1, 4 and 10 the target is 5, the offsets are 4, 1 and 5, and
        // the triangle at 4 is chosen.
        const double off = std::fabs(away[i] - farthest / 2);
        if (!best || off < nearest) {
            best = domain[i];
            nearest = off;
        }
    }
    return best;
}

// Running the cut through an existing vertex avoids a line that passes close beside it. With d =
// 10 the accepted distances lie between 5 and 13.3: of vertices at 4, 8 and 12.5 the first is out
// of range, and 8 wins with an offset of 2 against 2.5.
void as2_AutoSubdividerRvlv3D::SnapToVertexNearAxisDistance(const gml_FaceGI* face, gsl_Point& point,
                                                            double d) const {
    int n = 0;
    Array<const gml_VertexGI> vertices(gml_GetFaceVertices(face, n));
    bool found = false;
    double nearest = 0.0;
    gsl_Point snapped;
    for (int i = 0; i < n; ++i) {
        gsl_Point p;
        vertices.get()[i]->GetCoords(p);
        const double r = AxisDistance(p);
        // For a positive d the lower bound also rejects vertices on the axis itself, which would
        // put the cut on the axis.
        if (r <= 0.5 * d || r >= 1.33 * d) continue;
        if (!found || std::fabs(r - d) < nearest) {
            found = true;
            nearest = std::fabs(r - d);
            snapped = p;
        }
    }
    if (found) point.Set(snapped.X(), snapped.Y(), snapped.Z());
}

void as2_AutoSubdividerRvlv3D::SplitParallelToAxis(const gml_FaceGI* face, const gsl_Point& point) {
    const double s = ModelSize(face);
    // The direction in Cartesian form: each stored component over the vector's fourth value.
    const gsl_Vector e(m_AxisDirection.GetX(), m_AxisDirection.GetY(), m_AxisDirection.GetZ());
    SplitFaceBetweenPoints(face, point + e * s, point - e * s, false);
}

// Tests vertices only. SplitAlongAxis uses it twice, to decide whether a face needs the cut and
// then to tell the strip from the remaining pieces.
bool as2_AutoSubdividerRvlv3D::TouchesAxis(const gml_FaceGI* face) const {
    int n = 0;
    Array<const gml_VertexGI> vertices(gml_GetFaceVertices(face, n));
    for (int i = 0; i < n; ++i) {
        gsl_Point p;
        vertices.get()[i]->GetCoords(p);
        // The distance is a computed value, so it is compared through gsl_RealEqual and not with
        // ==.
        if (gsl_RealEqual(AxisDistance(p), 0.0)) return true;
    }
    return false;
}

double as2_AutoSubdividerRvlv3D::AxisDistance(const gsl_Point& p) const {
    return gml_GetDistanceToStrLine(m_AxisDirection, m_AxisPoint, p);
}
