/*
 * Cuts the quadrilateral classes of a mesh into triangles. SplitQuads walks the classes in order,
 * measures the corner angles, picks a diagonal for each element and builds one triangle class per
 * quadrilateral class, while recording where each old element ends up. The new classes are
 * collected first and swapped in together at the end, because the loop still reads the old ones.
 * Middle nodes for eight-node elements are appended to the mesh's node data along the way.
 */
#include "gme/impl/gme_QuadTriMeshConvertor.h"

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/gsl/gsl_Vector.h"
#include "gme/impl/gme_Mesh.h"

namespace {

// A quadrilateral with a corner above this angle is always cut through that corner.
constexpr double kOwnDiagonalAngle = 2.6179938779914944;  // 150 degrees

// Widened to double before subtracting, so that close float coordinates are not rounded again in
// the difference.
gsl_Vector Between(const float* from, const float* to) {
    return gsl_Vector(double(to[0]) - from[0], double(to[1]) - from[1], double(to[2]) - from[2]);
}

// Diagonal 1-3 when the largest angle is at corner 1 or 3.
bool OddDiagonal(unsigned corner) { return (corner & 1u) != 0; }

}  // namespace

void gme_GetLargestQuadCornerAngle(const bme_NodeData& nodes, const int* quad, unsigned& corner, double& angle) {
    const float* p[4];
    for (int i = 0; i < 4; ++i) p[i] = nodes.Coord(static_cast<unsigned>(quad[i]));
    corner = 0;
    angle = 0.0;
    for (unsigned i = 0; i < 4; ++i) {
        // The angle lies between the edges to the next and the previous corner; for corner 0 these
        // are corners 1 and 3.
        const double a = Between(p[i], p[(i + 1) % 4]).AngleWith(Between(p[i], p[(i + 3) % 4]));
        if (a > angle) {
            angle = a;
            corner = i;
        }
    }
}

gme_QuadTriMeshConvertor::gme_QuadTriMeshConvertor(bool eachOwnDiagonal) : m_eachOwnDiagonal(eachOwnDiagonal) {}

bool gme_QuadTriMeshConvertor::SplitQuads(gme_Mesh* mesh) {
    bme_NodeData& nodes = mesh->GetNodeDataToModify();
    const bme_ElementData& elems = mesh->GetElementData();
    const unsigned numElems = elems.GetNumElems();
    // Elements start out marked as split; the flag is cleared for the classes that are passed
    // over.
    m_split.assign(numElems, 1);
    m_elemIndexMap.assign(numElems, 0);

    bme_ClassReplacementMap replacements;
    // Runs through the new numbering: a kept element takes one index, a split one two. Three
    // triangles followed by two quadrilaterals map to 0, 1, 2, 3 and 5.
    int next = 0;
    for (unsigned c = 0; c < elems.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elems.GetClass(c);
        const unsigned first = cls->GetFirstElemIndex();
        const unsigned count = cls->GetNumElems();
        const unsigned n = cls->NumNodesPerElem();
        const shp_Topology* shape = cls->GetShape();
        const bool quad = shape && shape->GetNumFaces() == 1 && shape->NumFaceEdges(0) == 4 && (n == 4 || n == 8);
        if (!quad) {
            // Copied unchanged, quadrilateral classes of other node counts included.
            for (unsigned k = 0; k < count; ++k) {
                m_split[first + k] = 0;
                m_elemIndexMap[first + k] = next++;
            }
            continue;
        }
        // The diagonal of each quadrilateral: its own, or the class's reference choice.
        std::vector<unsigned> corners(count);
        std::vector<double> angles(count);
        unsigned reference = 0;
        for (unsigned k = 0; k < count; ++k) {
            gme_GetLargestQuadCornerAngle(nodes, cls->GetElemConnectivity(k), corners[k], angles[k]);
            if (angles[k] > angles[reference]) reference = k;
        }
        const bool second = n == 8;
        std::vector<int> tris;
        tris.reserve(static_cast<std::size_t>(count) * (second ? 12u : 6u));
        for (unsigned k = 0; k < count; ++k) {
            const int* q = cls->GetElemConnectivity(k);
            // A very wide corner overrides the shared choice, because a cut along the other
            // diagonal would leave that angle whole in one triangle. With 160 degrees at corner 1,
            // diagonal 1-3 is used even if the reference corner is 0.
            const bool own = m_eachOwnDiagonal || angles[k] > kOwnDiagonalAngle;
            const bool odd = OddDiagonal(own ? corners[k] : corners[reference]);
            int d = -1;
            if (second) {
                // The coordinate pointers are fetched anew for each element and read before
                // AppendNode runs, so none is used after the node data has grown.
                const float* a = nodes.Coord(static_cast<unsigned>(odd ? q[1] : q[0]));
                const float* b = nodes.Coord(static_cast<unsigned>(odd ? q[3] : q[2]));
                d = static_cast<int>(nodes.AppendNode((a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f));
            }
            // Both triangles keep the turning sense of the quadrilateral. Mid-side nodes follow
            // the corners in edge order: for corners 0, 1, 3 they are q[4] on 0-1, d on the
            // diagonal and q[7] on 3-0.
            if (odd) {
                tris.insert(tris.end(), {q[0], q[1], q[3]});
                if (second) tris.insert(tris.end(), {q[4], d, q[7]});
                tris.insert(tris.end(), {q[1], q[2], q[3]});
                if (second) tris.insert(tris.end(), {q[5], q[6], d});
            } else {
                tris.insert(tris.end(), {q[0], q[1], q[2]});
                if (second) tris.insert(tris.end(), {q[4], q[5], d});
                tris.insert(tris.end(), {q[2], q[3], q[0]});
                if (second) tris.insert(tris.end(), {q[6], q[7], d});
            }
            m_elemIndexMap[first + k] = next;
            next += 2;
        }
        bme_ElementClass* split =
            bme_ElementClass::ConstructObject(static_cast<int>(2 * count), "S3", tris.data(), second ? 6u : 3u);
        // "S3" names the three-node shape; the six-node class gets its shape explicitly.
        if (second) split->SetShape(shp_Topology::Standard(shp_TRI6));
        replacements[static_cast<int>(c)].push_back(split);
    }
    // A mesh without quadrilaterals to split keeps its element classes; otherwise its derived data
    // is invalidated once the classes have been replaced.
    if (!replacements.empty()) {
        mesh->GetElementDataToModify().ReplaceElemClasses(replacements);
        mesh->InvalidateMeshData();
    }
    return true;
}
