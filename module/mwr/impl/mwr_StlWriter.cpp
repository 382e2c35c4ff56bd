/*
 * Writes a surface as binary STL. Polygons of three or four corners are gathered first, from the
 * surface elements or, when there are none, from the skin of the solids, because the facet count
 * has to stand before the facets. Each polygon then goes out as one or two triangles, and Commit
 * comes last.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/shp/shp_Topology.h"
#include "mwr/impl/mwr_ElementFaces.h"
#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_ExportMesh.h"
#include "mwr/impl/mwr_OutputFile.h"
#include "mwr/impl/mwr_Writers.h"

namespace {

// Writes one 50-byte record: the unit normal and three corners as twelve floats, then a zero
// 16-bit attribute. The normal follows the right-hand rule over a, b, c; a triangle without area
// gets a zero normal instead of a division by zero.
void Facet(mwr_OutputFile& out, const mwr_ExportMesh& mesh, int a, int b, int c) {
    const float* p[3] = {mesh.Coord(unsigned(a)), mesh.Coord(unsigned(b)), mesh.Coord(unsigned(c))};
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float record[12];
    for (int k = 0; k < 3; ++k) record[k] = len > 0 ? static_cast<float>(n[k] / len) : 0.0f;
    for (int i = 0; i < 3; ++i) std::memcpy(record + 3 + 3 * i, p[i], 12);
    out.Bytes(record, sizeof record);
    out.Binary(std::uint16_t{0});
}

}  // namespace

void mwr_WriteStl(const mwr_ExportMesh& mesh, const std::string& path, std::vector<std::string>&) {
    mwr_CheckKinds(mesh, "STL");
    const bme_ElementData& elements = mesh.Record().GetElementData();
    std::vector<std::array<int, 4>> polygons;  // corners; a triangle's fourth is -1
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        if (cls->GetNumElems() == 0 || cls->GetShape()->GetDimension() != 2) continue;
        const int corners = cls->GetShape()->GetNumCorners();
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int* row = cls->GetElemConnectivity(i);
            // Corners lead each row, so taking the first three or four leaves the mid-side nodes
            // out.
            polygons.push_back({row[0], row[1], row[2], corners == 4 ? row[3] : -1});
        }
    }
    if (polygons.empty())
        for (const auto& [element, face] : mwr_SkinFaces(mesh)) {
            std::array<int, 4> corners{-1, -1, -1, -1};
            mwr_SolidFaceCorners(mesh, unsigned(element), face, corners);
            polygons.push_back(corners);
        }
    std::uint32_t facets = 0;
    // Must agree with the Facet calls below: three triangles and two quads give 7.
    for (const auto& p : polygons) facets += p[3] < 0 ? 1 : 2;
    mwr_OutputFile out(path);
    char header[80] = {};
    std::snprintf(header, sizeof header, "surface of %u facets", facets);
    out.Bytes(header, sizeof header);
    out.Binary(facets);
    for (const auto& p : polygons) {
        Facet(out, mesh, p[0], p[1], p[2]);
        // Both halves start at the same corner and keep the quad's winding.
        if (p[3] >= 0) Facet(out, mesh, p[0], p[2], p[3]);
    }
    out.Commit();
}
