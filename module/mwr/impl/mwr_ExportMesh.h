#pragma once
// What the mesh writers write: a mesh record (nodes, element classes named in the library's
// element vocabulary) with, for each node and element, the part entity it lies on (a vertex,
// edge, face or cell of the part), the quality of each element, and the named sets and surfaces
// of the part's regions. The record is referred to, not copied: a mesh of millions of elements is
// written without a second copy of its connectivity.
//
// Nodes and elements keep their 0-based indices of the record; every file numbers them from 1
// in that order, so node n of the record is node n + 1 of every format.
#include <string>
#include <utility>
#include <vector>

class bme_Mesh;
class bme_ElementClass;
class msh_Mesh;

// A part entity: dimension 0 vertex, 1 edge, 2 face, 3 cell, and its number in the part.
struct mwr_Entity {
    int dim = 3;
    int tag = 1;
    bool operator<(const mwr_Entity& o) const { return dim != o.dim ? dim < o.dim : tag < o.tag; }
    bool operator==(const mwr_Entity& o) const { return dim == o.dim && tag == o.tag; }
};

// A named set: its nodes and elements (0-based), and, for a set of part entities (a geometry
// set), those entities (the physical groups of the formats that group entities).
struct mwr_Set {
    std::string name;
    std::vector<int> nodes;
    std::vector<int> elements;
    std::vector<mwr_Entity> entities;
};

// A named surface: element faces as (element, face) with the face in the library's element
// face numbering (shp_Topology: a tetrahedron's faces 0..3 are its corners {0,2,1}, {0,1,3},
// {1,2,3}, {2,0,3}); for a surface of part faces, those faces.
struct mwr_Surface {
    std::string name;
    std::vector<std::pair<int, int>> faces;
    std::vector<mwr_Entity> entities;
};

class mwr_ExportMesh {
public:
    // Every element and node on no entity of the part (the writers then put them on one cell).
    explicit mwr_ExportMesh(const bme_Mesh& record);
    // From the mesh associated with the part: its discrete vertices, coedges, faces and cells
    // give the entities, a node goes to the lowest-dimensional entity that lists it, and a node
    // no entity lists (the mid-side nodes a conversion added) to the lowest-dimensional entity
    // of the elements that use it.
    static mwr_ExportMesh FromAssociated(const msh_Mesh& mesh);

    const bme_Mesh& Record() const { return *m_Record; }
    unsigned NumNodes() const;
    unsigned NumElements() const;
    const float* Coord(unsigned node) const;

    // The part's entities, sorted by dimension and number.
    const std::vector<mwr_Entity>& Entities() const { return m_Entities; }
    // Index into Entities() of a node's and an element's entity.
    int NodeEntity(unsigned node) const { return m_NodeEntity[node]; }
    int ElementEntity(unsigned element) const { return m_ElementEntity[element]; }
    // Entities sorted by dimension and number; an index per node and per element. A node given
    // -1 goes to the lowest-dimensional entity of its elements. mwr_Error when an element has no
    // entity or the arrays do not match the record.
    void SetEntities(std::vector<mwr_Entity> entities, std::vector<int> nodeEntity, std::vector<int> elementEntity);

    // One value per element; computed on first use when not given (mwr_Quality.h).
    const std::vector<float>& Quality() const;
    void SetQuality(std::vector<float> quality) { m_Quality = std::move(quality); }

    std::vector<mwr_Set>& Sets() { return m_Sets; }
    const std::vector<mwr_Set>& Sets() const { return m_Sets; }
    std::vector<mwr_Surface>& Surfaces() { return m_Surfaces; }
    const std::vector<mwr_Surface>& Surfaces() const { return m_Surfaces; }

    // The highest element dimension present (3 when any solid, 2 for a shell mesh, 0 empty).
    int TopDimension() const;

private:
    const bme_Mesh* m_Record;
    std::vector<mwr_Entity> m_Entities;
    std::vector<int> m_NodeEntity, m_ElementEntity;
    mutable std::vector<float> m_Quality;
    std::vector<mwr_Set> m_Sets;
    std::vector<mwr_Surface> m_Surfaces;
};
