#include "pmj/impl/pmj_AssociatedMesh.h"

#include <array>
#include <cmath>
#include "gml/impl/gml_CoedgeGI.h"
#include <map>
#include <set>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityBuilder.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "pmj/impl/pmj_PartJob.h"

namespace {

// Node data of the given positions, every node INTERNAL until the entities say otherwise.
msh_NodeData* NodesOf(const std::vector<float>& xyz) {
    const unsigned n = static_cast<unsigned>(xyz.size() / 3);
    auto* nodes = new msh_NodeData(n, 2.0);
    for (unsigned i = 0; i < n; ++i) nodes->Append(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], INTERNAL);
    return nodes;
}

struct ElementSet {
    const std::vector<int>* cells;
    int nodesPerCell;
    const char* type;
};

// Element data of the sets that are not empty, one class each, in the order given.
bme_ElementData* ElementsOf(const std::vector<ElementSet>& sets) {
    std::vector<bme_ElementClass*> classes;
    for (const ElementSet& set : sets)
        if (!set.cells->empty())
            classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(set.cells->size()) / set.nodesPerCell,
                                                                set.type, set.cells->data(), set.nodesPerCell));
    return new bme_ElementData(static_cast<unsigned>(classes.size()), classes.data());
}

// Whether some coedge of the coedge's edge has a discrete coedge.
bool EdgeAssociated(const msh_Mesh& mesh, const gml_CoedgeGI* coedge) {
    if (!mesh.Dcel()) return false;
    const gml_CoedgeGI* c = coedge;
    for (int guard = 0; c && guard < 64; ++guard) {
        if (mesh.Dcel()->GetDiscreteCoedge(c)) return true;
        c = c->NextOnEdge();
        if (c == coedge) break;
    }
    return false;
}

// The surface nodes at the edge's seeds, in seed order (end seeds included); a seed without a
// node within the tolerance is skipped.
std::vector<unsigned> SeedNodes(const gml_CoedgeGI& coedge, const SurfaceMesh& surface, double tolerance) {
    std::vector<double> seeds;
    std::vector<unsigned> nodes;
    if (!EdgeSeeds(coedge, seeds)) return nodes;
    for (std::size_t k = 0; k + 2 < seeds.size(); k += 3) {
        int best = -1;
        double bestSquared = tolerance * tolerance;
        for (int n = 0; n < surface.Nodes(); ++n) {
            double d2 = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double d = surface.xyz[3 * static_cast<std::size_t>(n) + c] - seeds[k + c];
                d2 += d * d;
            }
            if (d2 <= bestSquared) {
                bestSquared = d2;
                best = n;
            }
        }
        if (best >= 0 && (nodes.empty() || nodes.back() != static_cast<unsigned>(best)))
            nodes.push_back(static_cast<unsigned>(best));
    }
    return nodes;
}

// The builder's face boundaries leave an edge without a discrete coedge when its walk over the
// face's boundary nodes fails. Such an edge is associated in the coedge form from what the job
// knows: the surface nodes stand at the edge's seeds, and the element edges on it join two
// consecutive seeds within an element of the coedge's face.
// Returns how many edges were so associated.
int AssociateMissedEdges(const gml_GeometricModel& model, const SurfaceMesh& surface, msh_Mesh& mesh) {
    int associated = 0;
    std::map<const gml_FaceGI*, int> faceIndex;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) faceIndex[model.GetFace(f)] = f;
    double shortest = 0.0;
    for (int t = 0; t < surface.Triangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            const float* a = &surface.xyz[3 * static_cast<std::size_t>(surface.triangles[3 * t + k])];
            const float* b = &surface.xyz[3 * static_cast<std::size_t>(surface.triangles[3 * t + (k + 1) % 3])];
            const double d = std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1]) +
                                       double(a[2] - b[2]) * (a[2] - b[2]));
            if (d > 0 && (shortest == 0.0 || d < shortest)) shortest = d;
        }
    const double tolerance = 0.01 * (shortest > 0 ? shortest : 1.0);
    gml_GeometricModel::CompList edges;
    const int count = model.GetEdgeCoedges(edges);
    msh_DiscreteEntityBuilder builder(&mesh);
    for (int i = 0; i < count; ++i) {
        const auto* coedge = static_cast<const gml_CoedgeGI*>(edges[i]);
        if (EdgeAssociated(mesh, coedge) || !coedge->GetFacePtr()) continue;
        const std::vector<unsigned> chain = SeedNodes(*coedge, surface, tolerance);
        if (chain.size() < 2) continue;
        std::map<std::pair<unsigned, unsigned>, bool> step;  // consecutive seed nodes, either way
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            step[{chain[k], chain[k + 1]}] = true;
            step[{chain[k + 1], chain[k]}] = true;
        }
        const int face = faceIndex.count(coedge->GetFacePtr()) ? faceIndex[coedge->GetFacePtr()] : 0;
        bme_FEMEdgeList list(&mesh);
        auto add = [&](const std::vector<int>& cells, const std::vector<int>& faceOf, int per, unsigned first) {
            for (std::size_t e = 0; e < faceOf.size(); ++e) {
                if (faceOf[e] != face) continue;
                const int* conn = &cells[per * e];
                for (int k = 0; k < per; ++k)
                    if (step.count({static_cast<unsigned>(conn[k]), static_cast<unsigned>(conn[(k + 1) % per])}))
                        list.Set(bme_EncodedEdge(first + static_cast<unsigned>(e), 0, static_cast<unsigned>(k)).Code());
            }
        };
        add(surface.triangles, surface.faceOfTriangle, 3, 0u);
        add(surface.quads, surface.faceOfQuad, 4, static_cast<unsigned>(surface.Triangles()));
        omu_ObjVarray<gml_GeometricComponent> touched;
        builder.BuildDiscreteCoedge(coedge, list, touched, true);
        if (EdgeAssociated(mesh, coedge)) ++associated;
    }
    return associated;
}

// The surface elements alone on the surface nodes, associated face by face: the builder makes
// the discrete face of each model face and walks the coedges and vertices of its boundary.
// Surface element e of the result is triangle e, then quad e - triangles.
std::unique_ptr<msh_Mesh2D> AssociatedSurface(const gml_GeometricModel& model, const gml_CellGI* cell,
                                              const SurfaceMesh& surface, int& edgesFromSeeds) {
    auto mesh = std::make_unique<msh_Mesh2D>(
        1u, NodesOf(surface.xyz), ElementsOf({{&surface.triangles, 3, "S3"}, {&surface.quads, 4, "S4"}}), nullptr, 3);
    mesh->SetDfl(new msh_DiscreteFaceArray(static_cast<unsigned>(model.NumberOfFaces())));
    // Element faces (element * 8 + side, the shell's own side) of each model face.
    std::map<int, std::vector<unsigned>> byFace;
    for (int t = 0; t < surface.Triangles(); ++t) byFace[surface.faceOfTriangle[t]].push_back(static_cast<unsigned>(t));
    for (int q = 0; q < surface.Quads(); ++q)
        byFace[surface.faceOfQuad[q]].push_back(static_cast<unsigned>(surface.Triangles() + q));
    msh_DiscreteEntityBuilder builder(mesh.get());
    for (const auto& [f, elements] : byFace) {
        if (f < 1 || f > model.NumberOfFaces())
            throw JobError("surface elements lie on face " + std::to_string(f) + ", which the part does not have");
        bme_FEMFaceList faces(mesh.get());
        for (unsigned e : elements) faces.Set(e * 8u);
        omu_ObjVarray<gml_GeometricComponent> touched;
        builder.BuildDiscreteFace(model.GetFace(f), cell, faces, touched, true);
    }
    edgesFromSeeds = AssociateMissedEdges(model, surface, *mesh);
    return mesh;
}


}  // namespace

struct SurfaceAssociation {
    std::unique_ptr<msh_Mesh2D> mesh;
    int edgesFromSeeds = 0;
};

namespace {

// The cell the discrete faces stand on; null for a sheet, whose faces bound no cell.
const gml_CellGI* FirstCell(const gml_GeometricModel& model) {
    const gml_CellGI* cell = model.GetCell(1);
    gml_GeometricModel::CompList solids;
    if (!cell && model.GetSolidCells(solids) > 0) throw JobError("the part has no cell to associate the tetrahedra with");
    return cell;
}

}  // namespace

std::shared_ptr<const SurfaceAssociation> AssociateSurface(const gml_GeometricModel& model, const SurfaceMesh& surface) {
    auto out = std::make_shared<SurfaceAssociation>();
    out->mesh = AssociatedSurface(model, FirstCell(model), surface, out->edgesFromSeeds);
    // Its inverse connectivity, built to walk the boundaries, would stand beside the tetrahedra
    // until the store: only its entities are taken from it.
    out->mesh->InvalidateMeshData();
    return out;
}

std::unique_ptr<msh_Mesh3D> BuildAssociatedMesh(const gml_GeometricModel& model, const SurfaceMesh& surface,
                                                const VolumeMesh& volume, int* edgesFromSeeds,
                                                const SurfaceAssociation* ahead) {
    const gml_CellGI* cell = FirstCell(model);
    // The tetrahedra's nodes found among the surface nodes by position; the others follow them.
    const int surfaceNodes = surface.Nodes();
    std::map<std::array<float, 3>, int> surfaceAt;
    for (int i = 0; i < surfaceNodes; ++i)
        surfaceAt.emplace(std::array<float, 3>{surface.xyz[3 * i], surface.xyz[3 * i + 1], surface.xyz[3 * i + 2]}, i);
    std::vector<float> xyz(surface.xyz);
    std::vector<int> toCombined(static_cast<std::size_t>(volume.Nodes()));
    std::vector<char> surfaceHeld(static_cast<std::size_t>(surfaceNodes), 0);
    for (int i = 0; i < volume.Nodes(); ++i) {
        const std::array<float, 3> p{volume.xyz[3 * i], volume.xyz[3 * i + 1], volume.xyz[3 * i + 2]};
        auto found = surfaceAt.find(p);
        if (found != surfaceAt.end()) {
            toCombined[i] = found->second;
            surfaceHeld[found->second] = 1;
        } else {
            toCombined[i] = static_cast<int>(xyz.size() / 3);
            xyz.insert(xyz.end(), p.begin(), p.end());
        }
    }
    // A sheet's mesh is its surface alone.
    for (int i = 0; i < surfaceNodes && volume.Tets() > 0; ++i)
        if (!surfaceHeld[i])
            throw JobError("surface node " + std::to_string(i + 1) + " is not a node of the tetrahedra");
    std::vector<int> tets(volume.tets.size());
    for (std::size_t k = 0; k < tets.size(); ++k) tets[k] = toCombined[static_cast<std::size_t>(volume.tets[k])];

    int fromSeeds = ahead ? ahead->edgesFromSeeds : 0;
    std::unique_ptr<msh_Mesh2D> built = ahead ? nullptr : AssociatedSurface(model, cell, surface, fromSeeds);
    const msh_Mesh2D* associated = ahead ? ahead->mesh.get() : built.get();
    if (edgesFromSeeds) *edgesFromSeeds = fromSeeds;
    auto mesh = std::make_unique<msh_Mesh3D>(
        1u, NodesOf(xyz),
        ElementsOf({{&surface.triangles, 3, "S3"}, {&surface.quads, 4, "S4"}, {&tets, 4, "C3D4"}}), nullptr);
    // The surface's entities hold the same node and element indices in the whole mesh.
    if (associated->Dvl()) mesh->SetDvl(new msh_DiscreteVertexArray(*associated->Dvl()));
    if (associated->Dcel()) mesh->SetDcel(new msh_DiscreteCoedgeArray(*associated->Dcel()));
    if (associated->Dfl()) mesh->SetDfl(new msh_DiscreteFaceArray(*associated->Dfl()));
    // The cell: every tetrahedron (they follow the surface elements) and the nodes they hold; a
    // part of several cells has one discrete cell for each, its tetrahedra in the order they were
    // made (volume.cells) and the nodes they hold.
    const unsigned firstTet = static_cast<unsigned>(surface.Triangles() + surface.Quads());
    gml_GeometricModel::CompList solids;
    model.GetSolidCells(solids);
    std::vector<std::pair<const gml_CellGI*, int>> shares;   // cell, tetrahedra
    if (volume.cells.size() > 1 && static_cast<int>(volume.cells.size()) == solids.length()) {
        for (const CellFill& c : volume.cells)
            shares.push_back({static_cast<const gml_CellGI*>(solids[c.cell - 1]), c.tets});
    } else {
        shares.push_back({cell, volume.Tets()});
    }
    if (volume.Tets() == 0) shares.clear();
    auto* cells = new msh_DiscreteCellArray();
    unsigned next = 0;
    for (const auto& [owner, count] : shares) {
        std::vector<unsigned> elements(static_cast<std::size_t>(count));
        for (std::size_t t = 0; t < elements.size(); ++t) elements[t] = firstTet + next + static_cast<unsigned>(t);
        // One cell holds every node of the mesh (as before); several hold the nodes of their own.
        std::vector<unsigned> nodes;
        if (shares.size() == 1) {
            for (std::size_t n = 0; n < xyz.size() / 3; ++n) nodes.push_back(static_cast<unsigned>(n));
        } else {
            std::set<unsigned> held;
            for (std::size_t k = 4 * static_cast<std::size_t>(next); k < 4 * (static_cast<std::size_t>(next) + elements.size()); ++k)
                held.insert(static_cast<unsigned>(tets[k]));
            nodes.assign(held.begin(), held.end());
        }
        next += static_cast<unsigned>(count);
        auto* dc = new msh_DiscreteCell();
        dc->SetDataMembers(owner, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                           msh_CopyIndices(nodes.data(), static_cast<unsigned>(nodes.size())),
                           msh_CopyIndices(elements.data(), static_cast<unsigned>(elements.size())));
        cells->Append(dc);
    }
    mesh->SetDcl(cells);
    mesh->SetNodesTypesFromDGCs();
    return mesh;
}

AssociationFacts DescribeAssociation(const msh_Mesh& mesh, int surfaceNodes) {
    AssociationFacts facts;
    facts.vertices = mesh.Dvl() ? static_cast<int>(mesh.Dvl()->NumDEntities()) : 0;
    facts.coedges = mesh.Dcel() ? static_cast<int>(mesh.Dcel()->NumDEntities()) : 0;
    facts.faces = mesh.Dfl() ? static_cast<int>(mesh.Dfl()->NumDEntities()) : 0;
    facts.cells = mesh.Dcl() ? static_cast<int>(mesh.Dcl()->NumDEntities()) : 0;
    if (mesh.Dcel())
        for (unsigned i = 0; i < mesh.Dcel()->NumDEntities(); ++i)
            if (msh_DiscreteCoedge* dc = mesh.Dcel()->GetDiscreteCoedge(i); dc && !dc->IsOrdered(&mesh))
                ++facts.unorderedCoedges;
    const msh_NodeData* nodes = mesh.MshNodeData();
    if (!nodes) return facts;
    for (int i = 0; i < nodes->NumNodeRecords(); ++i) {
        switch (nodes->GetNodeType(static_cast<unsigned>(i))) {
        case ON_VERTEX: ++facts.onVertex; break;
        case ON_EDGE: ++facts.onEdge; break;
        case ON_FACE: ++facts.onFace; break;
        default:
            ++facts.inside;
            if (i < surfaceNodes) ++facts.surfaceNodesInside;
            break;
        }
    }
    return facts;
}

namespace {

bool SameEntities(const msh_DiscreteEntityArray* a, const msh_DiscreteEntityArray* b, const char* kind,
                  std::string& why) {
    const unsigned na = a ? a->NumDEntities() : 0, nb = b ? b->NumDEntities() : 0;
    if (na != nb) {
        why = std::string("the counts of discrete ") + kind + " differ";
        return false;
    }
    for (unsigned i = 0; i < na; ++i) {
        const msh_DiscreteEntity* x = a->DEntity(i);
        const msh_DiscreteEntity* y = b->DEntity(i);
        bool same = x && y && x->DynTypeId() == y->DynTypeId() && x->GCId() == y->GCId() && *x == *y;
        if (same && x->ElementCodes() && y->ElementCodes())
            for (unsigned k = 0; k < x->NumElements() && same; ++k) same = x->ElementCodes()[k] == y->ElementCodes()[k];
        else if (same)
            same = !x->ElementCodes() == !y->ElementCodes();
        if (!same) {
            why = std::string("discrete ") + kind + " " + std::to_string(i + 1) + " differs";
            return false;
        }
    }
    return true;
}

}  // namespace

bool SameAssociation(const msh_Mesh& a, const msh_Mesh& b, std::string& why) {
    if (!SameEntities(a.Dvl(), b.Dvl(), "vertices", why) || !SameEntities(a.Dcel(), b.Dcel(), "coedges", why) ||
        !SameEntities(a.Dfl(), b.Dfl(), "faces", why) || !SameEntities(a.Dcl(), b.Dcl(), "cells", why))
        return false;
    const msh_NodeData* na = a.MshNodeData();
    const msh_NodeData* nb = b.MshNodeData();
    if (!na || !nb || *na != *nb) {
        why = "the node kinds differ";
        return false;
    }
    return true;
}
