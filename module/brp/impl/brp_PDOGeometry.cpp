/*
 * Reads faces and coedges off their display meshes into flat x, y, z lists, bounds such a list
 * with a sphere, and decides which components a page shows. Triangles and edge chains both reach
 * the mesh through one helper, which may facet the face on first use, so a const face can still
 * gain a mesh here. The shown sets are built once from the display object and then handed to the
 * virtual edge test, whose result the virtual vertex test needs in turn.
 */
#include "brp/impl/brp_PDOGeometry.h"

#include <algorithm>
#include <cmath>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_PDO.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"

namespace {
// The face's display mesh: the one it keeps, read without a kernel call (every draw and pick
// reads it), else faceted now (faceting on first use is part of showing a face; the mesh stays
// the face's).
const cax_DisplayMesh* FaceMesh(const gml_FaceGI* face) {
    if (!face) return nullptr;
    if (const cax_DisplayMesh* kept = face->GetDisplayMesh()) return kept;
    return const_cast<gml_FaceGI*>(face)->GetFacets(false, nullptr);
}
}  // namespace

std::vector<double> brp_PDOGeometry::FaceTriangles(const gml_FaceGI* face) {
    std::vector<double> out;
    const cax_DisplayMesh* mesh = FaceMesh(face);
    if (!mesh || mesh->elementCount <= 0 || !mesh->elements || !mesh->positions) return out;
    out.reserve(static_cast<std::size_t>(mesh->elementCount) * 9);
    for (int t = 0; t < mesh->elementCount; ++t)
        for (int k = 0; k < 3; ++k) {
            const int n = mesh->elements[3 * t + k];
            if (n < 0 || n >= mesh->nodeCount) {
                // A facet with a bad node is dropped whole: at k = 2 the six doubles of its first
                // two corners are taken back, so the list stays a multiple of nine.
                out.resize(out.size() - static_cast<std::size_t>(k) * 3);
                break;
            }
            for (int c = 0; c < 3; ++c) out.push_back(mesh->positions[3 * n + c]);
        }
    return out;
}

std::vector<double> brp_PDOGeometry::EdgePoints(const gml_CoedgeGI* coedge, const gml_FaceGI* face) {
    std::vector<double> out;
    if (!coedge) return out;
    if (face) {
        const cax_DisplayMesh* mesh = FaceMesh(face);
        const cax_ENTITY entity = coedge->CaxRepresentation();
        cax_IntArray nodes{0, nullptr};
        if (mesh && entity.entity) cax_DisplayMesh_GetEdgeNodes(mesh, entity.entity, &nodes);
        // Without a mesh or an entity the array is still empty here, and the coedge's own facets
        // below take over.
        if (nodes.count >= 2 && nodes.items) {
            for (int i = 0; i < nodes.count; ++i) {
                const int n = nodes.items[i];
                if (n < 0 || n >= mesh->nodeCount) continue;
                for (int c = 0; c < 3; ++c) out.push_back(mesh->positions[3 * n + c]);
            }
            // Six doubles are two points, the least that make a segment; a shorter remnant is
            // cleared so that the fallback does not append to it.
            if (out.size() >= 6) return out;
            out.clear();
        }
    }
    cls_xo1DArrayList<gsl_Point> points;
    // The value passed follows the edge length: 50 gives 0.5, and a zero length still gives 1e-6.
    coedge->GetFacets(std::max(coedge->EdgeLength() * 0.01, 1e-6), points);
    for (const gsl_Point& p : points.Items()) out.insert(out.end(), {p.X(), p.Y(), p.Z()});
    return out;
}

void brp_PDOGeometry::BoundingSphere(const std::vector<double>& xyz, double sphere[4]) {
    sphere[0] = sphere[1] = sphere[2] = 0.0;
    sphere[3] = -1.0;
    if (xyz.size() < 3) return;
    double lo[3] = {xyz[0], xyz[1], xyz[2]}, hi[3] = {xyz[0], xyz[1], xyz[2]};
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], xyz[i + k]);
            hi[k] = std::max(hi[k], xyz[i + k]);
        }
    for (int k = 0; k < 3; ++k) sphere[k] = 0.5 * (lo[k] + hi[k]);
    // The radius is measured from the points, not the box corners: (0,1,0), (2,1,0), (1,0,0) and
    // (1,2,0) give centre (1,1,0) and radius 1, where the box's half diagonal is 1.41.
    double r2 = 0.0;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        const double dx = xyz[i] - sphere[0], dy = xyz[i + 1] - sphere[1], dz = xyz[i + 2] - sphere[2];
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    sphere[3] = std::sqrt(r2);
}

// A null body leaves the sets empty and both flags false.
brp_PDOShown::brp_PDOShown(const brp_PDO& pdo) {
    const brp_Body* body = pdo.GetBody();
    if (!body) return;
    const gdy_CompositeEditor* editor = pdo.GetEditor();
    hasGroup = editor && editor->HasDisplayGroup(pdo.GetPage());
    if (!hasGroup) {
        body->GetAllVertices(vertices);
        body->GetEdges(edges, 0);
        body->GetFaces(faces, 0);
        body->GetCells(cells);
        return;
    }
    const gdy_DisplayGroup& group = editor->ConstGetDisplayGroup(pdo.GetPage());
    for (int e : group.edges) edges.Set(e);
    for (int f : group.faces) faces.Set(f);
    for (int c : group.cells) cells.Set(c);
    for (int v : group.vertices) vertices.Set(v);
    omi_BlkBitVect all;
    body->GetFaces(all, 0);
    edges &= [&] { omi_BlkBitVect b; body->GetEdges(b, 0); return b; }();
    faces &= all;
    // This count holds only after the cut above: with six faces in the body, a group of 1 to 5 and
    // a foreign 9 would also count six and mask the hidden face.
    hidesFaces = faces.Count() < all.Count();
}

// With a display group, a virtual edge needs a coedge whose face is shown; one without a coedge or
// face is dropped.
omi_BlkBitVect brp_PDO::ShownVirtualEdges(const brp_PDOShown& shown) const {
    omi_BlkBitVect edges;
    m_Body->GetVirtualEdges(edges, 0);
    if (!shown.hasGroup) return edges;
    omi_BlkBitVect onShownFaces;
    for (omi_BlkBitVectTrav t(edges); t; ++t) {
        const gml_CoedgeGI* coedge = m_Body->SoftCoedgeOf(*t);
        const gml_FaceGI* face = coedge ? coedge->GetFacePtr() : nullptr;
        if (face && shown.faces.Test(face->GetGCIndex())) onShownFaces.Set(*t);
    }
    return onShownFaces;
}

// Matches by position, not by number, against the end vertices of the edges from
// ShownVirtualEdges. The tolerance grows with the body: size 500 allows 5e-4, and a size below 1
// still allows 1e-6.
bool brp_PDO::VirtualVertexShown(const brp_PDOShown& shown, const omi_BlkBitVect& shownEdges, const float xyz[3]) const {
    if (!shown.hasGroup) return true;
    // A hidden vertex is shown with a shown virtual edge it ends.
    const double tol = 1e-6 * std::max(1.0, m_Body->BBox().Size());
    for (omi_BlkBitVectTrav t(shownEdges); t; ++t) {
        const gml_CoedgeGI* coedge = m_Body->SoftCoedgeOf(*t);
        if (!coedge) continue;
        for (const gml_VertexGI* v : {coedge->StartVertex(), coedge->EndVertex()}) {
            gsl_Point at;
            if (!v) continue;
            v->GetCoords(at);
            if (at.GetDistance(gsl_Point(xyz[0], xyz[1], xyz[2])) <= tol) return true;
        }
    }
    return false;
}
