#include "tri/impl/tri_MeshFromFacets.h"

#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_Mesh.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_Alloc.h"
#include "app/uti/uti_CoordCont3D.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

// Hand-over to the mesh record: the connectivity rows go to bme_ElementClass::ConstructObject,
// which takes them (and releases them, also when it refuses them); the coordinate container
// copies the coordinates, and the element data takes the classes but not the array that lists
// them. So this function owns and releases the coordinate array and the class list, and nothing
// else; a class made before a later step fails is deleted here.

namespace {

using CompList = gml_GeometricModel::CompList;

int NodeCount(const cax_DisplayMesh* m) { return m && m->nodeCount > 0 ? m->nodeCount : 0; }
int TriangleCount(const cax_DisplayMesh* m) { return m && m->elementCount > 0 && m->elements ? m->elementCount : 0; }

// Rows allocated for ConstructObject: the row array and each row from mem_Malloc. Released here
// only when they never reached ConstructObject.
class Rows {
public:
    Rows(int count, int width) : m_Count(count) {
        if (count <= 0) return;
        m_Rows = static_cast<int**>(mem_Calloc(static_cast<std::size_t>(count), sizeof(int*)));
        for (int i = 0; i < count; ++i)
            m_Rows[i] = static_cast<int*>(mem_Malloc(sizeof(int) * static_cast<std::size_t>(width)));
    }
    ~Rows() {
        if (!m_Rows) return;
        for (int i = 0; i < m_Count; ++i) mem_Free(m_Rows[i]);
        mem_Free(m_Rows);
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    int* operator[](int i) const { return m_Rows[i]; }
    int** Release() {
        int** rows = m_Rows;
        m_Rows = nullptr;
        return rows;
    }

private:
    int m_Count;
    int** m_Rows = nullptr;
};

}  // namespace

bme_Mesh* tri_MeshFromFacets::CreateMesh(const gml_GeometricModel* model, int value) {
    const CompList& faces = model->GetComps(FACE_TYPE);
    CompList wires;
    model->GetWireCoedges(wires);

    // 1. Count.
    int nodes = 0, triangles = 0, beams = 0;
    for (int i = 0; i < faces.length(); ++i) {
        const cax_DisplayMesh* m = faces.at(i)->GetDisplayMesh();
        nodes += NodeCount(m);
        triangles += TriangleCount(m);
    }
    for (int i = 0; i < wires.length(); ++i) {
        const int n = NodeCount(wires.at(i)->GetDisplayMesh());
        nodes += n;
        if (n > 1) beams += n - 1;
    }

    // 2-4. Coordinates and connectivity, faces first, then wires, with running node offsets.
    std::vector<float> coords(static_cast<std::size_t>(nodes) * 3);
    Rows shells(triangles, 3), lines(beams, 2);
    int offset = 0, triangle = 0, beam = 0;
    auto copyNodes = [&](const cax_DisplayMesh* m) {
        const int n = NodeCount(m);
        if (n && m->positions)
            std::copy(m->positions, m->positions + 3 * n, coords.begin() + 3 * static_cast<std::ptrdiff_t>(offset));
    };
    for (int i = 0; i < faces.length(); ++i) {
        const cax_DisplayMesh* m = faces.at(i)->GetDisplayMesh();
        copyNodes(m);
        for (int t = 0; t < TriangleCount(m); ++t, ++triangle)
            for (int k = 0; k < 3; ++k) shells[triangle][k] = m->elements[3 * t + k] + offset;
        offset += NodeCount(m);
    }
    for (int i = 0; i < wires.length(); ++i) {
        const cax_DisplayMesh* m = wires.at(i)->GetDisplayMesh();
        copyNodes(m);
        const int n = NodeCount(m);
        for (int s = 0; s + 1 < n; ++s, ++beam) {
            lines[beam][0] = offset + s;
            lines[beam][1] = offset + s + 1;
        }
        offset += n;
    }

    // 5. The container, the classes in order "S3", "B31", and the record.
    uti_CoordCont3D container(coords.data(), 3 * nodes, 3);
    std::vector<std::unique_ptr<bme_ElementClass>> classes;
    if (triangles > 0)
        classes.emplace_back(bme_ElementClass::ConstructObject(triangles, cow_String("S3"), shells.Release()));
    if (beams > 0)
        classes.emplace_back(bme_ElementClass::ConstructObject(beams, cow_String("B31"), lines.Release()));
    std::vector<bme_ElementClass*> list;
    for (auto& c : classes) list.push_back(c.get());
    // The record takes the classes (and deletes them itself when it refuses them).
    for (auto& c : classes) (void)c.release();
    return new bme_Mesh(static_cast<unsigned>(value), static_cast<unsigned>(nodes), container,
                        static_cast<unsigned>(list.size()), list.empty() ? nullptr : list.data(),
                        bme_MESH_ORPHAN, 3u, nullptr);
}
