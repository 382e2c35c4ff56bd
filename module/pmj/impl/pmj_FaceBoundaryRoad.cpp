// A face from its boundary on the surface mesher (pmj_FaceSurfaceMesher.h): the free face
// mesher's triangles (pmj_FreeFaceRoad.h) taken to the refiner at the seeds, swapped and mended,
// then made quad-dominant where asked, and turned the way the face's normals turn.
#include "pmj/impl/pmj_FaceSurfaceMesher.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/uti/uti_InterruptedException.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_FaceGI.h"
#include "pmj/impl/pmj_FaceAngles.h"
#include "pmj/impl/pmj_FreeFaceRoad.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphMesher.h"

FaceSurfaceMesher::State FaceSurfaceMesher::MeshByDelaunay(int f, gml_FaceGI* face, double size, FaceFacets& coarse,
                                                           FaceResult& out, std::string& why, bool swaps) const {
    (void)f;
    out = FaceResult();
    bool planar = face->Type() == 1;
    // The facets' middles and their normals turned as the fit's elements turn (FacetTurn):
    // the way the face's elements must turn. A face the kernel cannot facet takes the
    // face's own normals at its triangles instead (below).
    std::vector<double> at, normals;
    if (const cax_DisplayMesh* facets = coarse.Mesh(planar)) {
        const int facetTurn = FacetTurn(*facets);
        for (int t = 0; t < facets->elementCount; ++t) {
            const float* x[3];
            for (int k = 0; k < 3; ++k) x[k] = &facets->positions[3 * facets->elements[3 * t + k]];
            double a[3], b[3];
            for (int c = 0; c < 3; ++c) {
                a[c] = x[1][c] - x[0][c], b[c] = x[2][c] - x[0][c];
                at.push_back((static_cast<double>(x[0][c]) + x[1][c] + x[2][c]) / 3.0);
            }
            normals.push_back(facetTurn * (a[1] * b[2] - a[2] * b[1]));
            normals.push_back(facetTurn * (a[2] * b[0] - a[0] * b[2]));
            normals.push_back(facetTurn * (a[0] * b[1] - a[1] * b[0]));
        }
    }
    FreeFaceMesh free;
    // On the Delaunay road the thin pieces of faces split along their seams are strips whose
    // fine road's long thin triangles spoil the tetrahedra inside them: the front is tried on
    // any the fine road leaves below the road's good angle. Elsewhere only below 5 degrees:
    // there the fine road's few faces keep their meshes, which gave the better tetrahedra.
    const double frontBelow = m_SeamPieces ? kDelaunayGoodAngle : 5.0;
    if (!MeshFreeFace(*face, size, m_Sag, free, why, SmallestSize(), m_Limit.get(), frontBelow)) return kFailed;
    const bool remeshed = free.remeshed;
    NewRefiner(out);
    out.start = std::move(free.mesh);
    out.remeshed = remeshed;
    tri_MeshRefiner& r = *out.refiner;
    if (!r.Initialize(out.start.get(), planar, face)) {
        why = "the triangle refiner could not start on the face's free mesh";
        out = FaceResult();
        return kFailed;
    }
    // The free mesh's boundary nodes stay where they are (at the seeds); sizes as the free
    // mesher made them: the boundary sides' lengths on the boundary, the element size inside.
    std::vector<double> sum(static_cast<std::size_t>(r.LastNode() + 1), 0.0);
    std::vector<int> sides(sum.size(), 0);
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        for (int k = 0; k < 3; ++k) {
            if (r.BackgroundMesh()->AdjElem(e, k) >= 0) continue;
            const int a = r.ElemNode(e, k), b = r.ElemNode(e, (k + 1) % 3);
            const double len = r.NodeCoord(a).GetDistance(r.NodeCoord(b));
            sum[static_cast<std::size_t>(a)] += len, sum[static_cast<std::size_t>(b)] += len;
            ++sides[static_cast<std::size_t>(a)], ++sides[static_cast<std::size_t>(b)];
        }
    }
    for (int n = 0; n <= r.LastNode(); ++n) {
        if (!r.Node(n)) continue;
        const auto i = static_cast<std::size_t>(n);
        // The free mesher's parameters of the node, so that its normals and feet on the
        // face are read without a search over the whole surface.
        if (i < free.params.size())
            r.KnowParameters(n, free.params[i][0], free.params[i][1], i < free.boundary.size() && !free.boundary[i]);
        if (sides[i] > 0) {
            r.SetNodeType(n, bgm_BOUNDARY_NODE);
            r.SetFixedNode(n, true);
            r.SetElemSize(n, std::min(size, sum[i] / sides[i]));
        } else {
            r.SetElemSize(n, size);
        }
    }
    try {
        // Swaps to Delaunay on the face itself: a triangle the snap of its corners to the
        // seeds left flat along an edge goes, as do triangles the plane's stretch left long
        // on the surface.
        for (int round = 0; swaps && round < 3; ++round)
            if (r.MakeAllNodesOptimal(tri_DELAUNAY) == 0) break;
        // A needle the swaps cannot take (an inner node left on the line of a boundary
        // side) goes by moving its node, and the swaps then take what the moves leave. Not
        // before the QMorph mesher: it pairs the triangles as they came, and the moved
        // nodes' pairs gave quads of sharper halves on the shared parts.
        if (swaps && !m_Quads) {
            const double unmended = SmallestAngle(r);
            if (unmended < kSharpAngle && r.MendNeedles(kSharpAngle) > 0) {
                r.MakeAllNodesOptimal(tri_DELAUNAY);
                out.unmendedAngle = unmended;
            }
        }
        // On the Delaunay road, a swap on a narrow piece of a face split along its seam (a
        // half cylinder of two elements round) can join its two sides by a chord through the
        // part, which the piece on the other side then uses too: the free mesh is kept as it
        // came, unswapped. (On the other roads no face is such a piece; keeping their swapped
        // meshes keeps their surfaces as they were.)
        if (swaps && m_SeamPieces && StrayElements(r) > 0) {
            out = FaceResult();
            return MeshByDelaunay(f, face, size, coarse, out, why, false);
        }
        if (!out.MakeQuads(why, m_Sag < kPartSeedSag)) {
            out = FaceResult();
            return kFailed;
        }
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception& e) {
        why = std::string(out.qmorph ? "the QMorph mesher" : "the triangle refiner") + " failed on the face's free mesh" + (Text(e).empty() ? std::string() : ": " + Text(e));
        out = FaceResult();
        return kFailed;
    }
    // The triangles all turn one way: the facets' normals' way, by majority.
    if (at.empty()) FaceNormalsAt(*face, r, at, normals);
    if (at.empty()) {
        why = "the face could not be faceted and has no normal at its triangles";
        out = FaceResult();
        return kFailed;
    }
    out.turn = TurnAgainst(r, at, normals);
    return out.complete ? kDone : kPartial;
}

void FaceSurfaceMesher::FaceNormalsAt(const gml_FaceGI& face, tri_MeshRefiner& r, std::vector<double>& at,
                                      std::vector<double>& normals) {
    const int every = std::max(1, (r.LastElement() + 1) / 256);
    for (int e = 0; e <= r.LastElement(); e += every) {
        if (!r.Element(e)) continue;
        const gsl_Point &a = r.NodeCoord(r.ElemNode(e, 0)), &b = r.NodeCoord(r.ElemNode(e, 1)),
                        &c = r.NodeCoord(r.ElemNode(e, 2));
        const gsl_Point m((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
        gsl_Vector n;
        if (!face.EvaluateNormal(n, m)) continue;
        at.insert(at.end(), {m.X(), m.Y(), m.Z()});
        normals.insert(normals.end(), {n.StoredX(), n.StoredY(), n.StoredZ()});
    }
}

int FaceSurfaceMesher::TurnAgainst(tri_MeshRefiner& r, const std::vector<double>& at,
                                   const std::vector<double>& normals) {
    double along = 0.0;
    const std::size_t points = at.size() / 3;
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        const gsl_Point &a = r.NodeCoord(r.ElemNode(e, 0)), &b = r.NodeCoord(r.ElemNode(e, 1)),
                        &c = r.NodeCoord(r.ElemNode(e, 2));
        const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
        const double w[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double m[3] = {(a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3};
        std::size_t best = 0;
        double nearest = 1e300;
        for (std::size_t p = 0; p < points; ++p) {
            double d = 0.0;
            for (int k = 0; k < 3; ++k) d += (at[3 * p + k] - m[k]) * (at[3 * p + k] - m[k]);
            if (d < nearest) nearest = d, best = p;
        }
        if (points == 0) break;
        const double dot = n[0] * normals[3 * best] + n[1] * normals[3 * best + 1] + n[2] * normals[3 * best + 2];
        along += dot > 0.0 ? 1.0 : dot < 0.0 ? -1.0 : 0.0;
    }
    return along >= 0.0 ? 1 : -1;
}
