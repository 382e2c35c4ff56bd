/*
 * Raises a mesh to second order and curves its surface onto the part's faces, taking back moves
 * that spoil a tetrahedron. The conversion runs first because the later steps need its new nodes
 * and shapes. A pass over the discrete faces then projects mid-side nodes, and a pass over the
 * ten-node tetrahedra tests the result. The two passes share the moved flags and the saved
 * straight positions, and the projected count is read from the flags still set at the end.
 */
#include "mwr/impl/mwr_SecondOrder.h"

#include <cstring>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_Exception.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_MeshOrderConvertor.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "mwr/impl/mwr_ElementKinds.h"

namespace {

// The Jacobian determinant of a ten-node tetrahedron (library node order) at natural point
// (r, s, t); x holds its ten nodes.
double Jacobian(const float (*x)[3], double r, double s, double t) {
    // u is the fourth barycentric coordinate, 1 at corner 0. It falls as r, s or t grows, which is
    // where the minus signs in the derivatives come from.
    const double u = 1 - r - s - t;
    // dN/dr, dN/ds, dN/dt of the ten shape functions.
    const double dr[10] = {-(4 * u - 1), 4 * r - 1, 0, 0, 4 * (u - r), 4 * s, -4 * s, -4 * t, 4 * t, 0};
    const double ds[10] = {-(4 * u - 1), 0, 4 * s - 1, 0, -4 * r, 4 * r, 4 * (u - s), -4 * t, 0, 4 * t};
    const double dt[10] = {-(4 * u - 1), 0, 0, 4 * t - 1, -4 * r, 0, -4 * s, 4 * (u - t), 4 * r, 4 * s};
    double j[3][3] = {};
    for (int n = 0; n < 10; ++n)
        for (int c = 0; c < 3; ++c) {
            j[0][c] += dr[n] * x[n][c];
            j[1][c] += ds[n] * x[n][c];
            j[2][c] += dt[n] * x[n][c];
        }
    return j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
           j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
}

// Tests the determinant at the ten nodes, not between them. On a straight unit tetrahedron it is 1
// at each of them. Slide node 4 from the middle of its edge to a quarter of the way from corner 0,
// and the r derivative at that corner becomes -1 + 4 * 0.25 = 0, so the element is refused.
bool Valid(const bme_NodeData& nodes, const int* row) {
    float x[10][3];
    for (int n = 0; n < 10; ++n) std::memcpy(x[n], nodes.Coord(unsigned(row[n])), sizeof x[n]);
    static const double points[10][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {.5, 0, 0},
                                         {.5, .5, 0}, {0, .5, 0}, {0, 0, .5}, {.5, 0, .5}, {0, .5, .5}};
    for (const auto& p : points)
        if (Jacobian(x, p[0], p[1], p[2]) <= 0) return false;
    return true;
}

}  // namespace

mwr_SecondOrderFacts mwr_ToSecondOrder(msh_Mesh& mesh, const gml_GeometricModel& model) {
    mwr_SecondOrderFacts facts;
    // Nodes from this index on are taken as the conversion's own: both midNodes and the projection
    // rely on new nodes being appended after the old ones.
    const unsigned before = mesh.GetNumNodes();
    cow_List<int> classes;
    for (unsigned c = 0; c < mesh.GetElementData().GetNumClasses(); ++c) classes.Append(static_cast<int>(c));
    try {
        gme_MeshOrderConvertor(&mesh, classes).ConvertToSecondOrder();
    } catch (const nex_Exception& e) {
        throw mwr_Error(std::string("the second-order conversion failed: ") + e.AsString().CStr());
    }
    facts.midNodes = static_cast<int>(mesh.GetNumNodes() - before);
    bme_ElementData& elements = mesh.GetElementDataToModify();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        bme_ElementClass* cls = elements.GetClassToModify(c);
        if (cls->GetShape() && cls->GetShape()->Primitive() == shp_TET10) cls->SetElemType("C3D10");
    }

    // Straight positions of the nodes moved, to undo a move that turns a tetrahedron.
    bme_NodeData& nodes = mesh.GetNodeDataToModify();
    std::vector<char> moved(mesh.GetNumNodes(), 0);
    std::vector<float> straight;
    std::vector<unsigned> movedList;
    if (const msh_DiscreteFaceArray* faces = mesh.Dfl())
        for (unsigned i = 0; i < faces->NumDEntities(); ++i) {
            const msh_DiscreteEntity* df = faces->DEntity(i);
            const gml_FaceGI* face = df ? model.GetFace(df->GCId()) : nullptr;
            if (!face) continue;
            for (unsigned k = 0; k < df->NumElements(); ++k) {
                const unsigned el = df->ElementsIndices()[k];
                const bme_ElementClass* cls = elements.GetElemClass(el);
                const shp_Topology* shape = cls->GetShape();
                if (!shape || shape->GetDimension() != 2 || shape->GeometricOrder() != 2) continue;
                const int* row = elements.GetElemConnectivity(el);
                for (unsigned m = unsigned(shape->GetNumCorners()); m < cls->NumNodesPerElem(); ++m) {
                    const unsigned n = unsigned(row[m]);
                    // Original nodes stay put. A shared node keeps its first successful
                    // projection, so one on the edge between two faces goes to whichever face
                    // comes first in the array. A failed projection leaves the flag clear, and the
                    // next element holding the node may try again.
                    if (n < before || moved[n]) continue;
                    const float* p = nodes.Coord(n);
                    gsl_Point foot;
                    if (!face->ProjectOntoFace(gsl_Point(p[0], p[1], p[2]), foot)) continue;
                    moved[n] = 1;
                    movedList.push_back(n);
                    // Saved before the write below, which replaces the straight position.
                    straight.insert(straight.end(), p, p + 3);
                    nodes.SetNodalCoord(n, float(foot.X()), float(foot.Y()), float(foot.Z()));
                }
            }
        }
    // Turns a node index into its place in movedList: with movedList {40, 25}, slot[25] is 1 and
    // the node's position is floats 3 to 5 of straight.
    std::vector<int> slot(mesh.GetNumNodes(), -1);
    for (std::size_t i = 0; i < movedList.size(); ++i) slot[movedList[i]] = static_cast<int>(i);
    // Tetrahedra a move turned: their moved nodes go back, once (a node put back is straight).
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        if (!cls->GetShape() || cls->GetShape()->Primitive() != shp_TET10) continue;
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            bool touched = false;
            for (int k = 4; k < 10; ++k) touched = touched || moved[unsigned(row[k])];
            if (!touched || Valid(nodes, row)) continue;
            for (int k = 4; k < 10; ++k) {
                const unsigned n = unsigned(row[k]);
                if (!moved[n]) continue;
                const float* p = &straight[3 * std::size_t(slot[n])];
                nodes.SetNodalCoord(n, p[0], p[1], p[2]);
                // Clearing the flag keeps a neighbour from putting the node back and counting it a
                // second time, and leaves it out of the projected total.
                moved[n] = 0;
                ++facts.keptStraight;
            }
        }
    }
    for (char m : moved) facts.projected += m;
    return facts;
}
