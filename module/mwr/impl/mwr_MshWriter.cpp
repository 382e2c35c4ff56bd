#include <algorithm>
#include <array>
#include <map>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_ExportMesh.h"
#include "mwr/impl/mwr_OutputFile.h"
#include "mwr/impl/mwr_Writers.h"

namespace {

// Writes the sections in text or binary: in binary, counts are 8-byte and tags 4-byte
// integers, coordinates doubles, and a section's data ends with a line break.
class Out {
public:
    Out(mwr_OutputFile& file, bool binary) : f(file), bin(binary) {}
    void Size(std::size_t v, char end = ' ') {
        if (bin) f.Binary(static_cast<std::uint64_t>(v));
        else f.Int(static_cast<long long>(v)).Char(end);
    }
    void Tag(int v, char end = ' ') {
        if (bin) f.Binary(static_cast<std::int32_t>(v));
        else f.Int(v).Char(end);
    }
    void Real(double v, char end = ' ') {
        if (bin) f.Binary(v);
        else f.Real(v).Char(end);
    }
    // A node coordinate: the record's float, in text as the float's shortest form.
    void Coord(float v, char end = ' ') {
        if (bin) f.Binary(double(v));
        else f.Real(v).Char(end);
    }
    void EndData() {
        if (bin) f.Char('\n');
    }
    mwr_OutputFile& f;
    bool bin;
};

struct Box {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    void Add(const float* p) {
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], double(p[k])), hi[k] = std::max(hi[k], double(p[k]));
    }
    bool Empty() const { return lo[0] > hi[0]; }
};

}  // namespace

void mwr_WriteMsh(const mwr_ExportMesh& mesh, const std::string& path, bool binary, std::vector<std::string>& notes) {
    mwr_CheckKinds(mesh, "MSH");
    const bme_ElementData& elements = mesh.Record().GetElementData();
    const std::vector<mwr_Entity>& entities = mesh.Entities();
    const std::size_t numEntities = entities.size();
    const unsigned numNodes = mesh.NumNodes(), numElements = mesh.NumElements();

    // Physical groups: each set or surface made of whole part entities, one group per dimension
    // it spans. A set of some of an entity's elements or nodes has no place among them: the file
    // holds each element and node on one entity only, so an entity of the set's own would take
    // them off the part's face or cell that readers find them on, and a copy of them would be
    // more mesh.
    struct Group {
        int dim, tag;
        std::string name;
    };
    std::vector<Group> groups;
    std::vector<std::vector<int>> physicalOf(numEntities);
    std::map<mwr_Entity, int> indexOf;
    for (std::size_t i = 0; i < numEntities; ++i) indexOf[entities[i]] = static_cast<int>(i);
    auto addGroup = [&](const std::string& name, const std::vector<mwr_Entity>& members, const char* what) {
        if (members.empty()) {
            notes.push_back(std::string(what) + " " + name +
                            " is not made of whole faces or cells of the part: left out of the physical groups of " + path);
            return;
        }
        std::map<int, int> tagOfDim;
        for (const mwr_Entity& e : members) {
            auto it = indexOf.find(e);
            if (it == indexOf.end()) {
                notes.push_back(std::string(what) + " " + name + " names an entity of no mesh: left out of " + path);
                return;
            }
        }
        for (const mwr_Entity& e : members) {
            auto [at, fresh] = tagOfDim.emplace(e.dim, static_cast<int>(groups.size()) + 1);
            if (fresh) groups.push_back({e.dim, at->second, name});
            physicalOf[static_cast<std::size_t>(indexOf[e])].push_back(at->second);
        }
    };
    for (const mwr_Set& s : mesh.Sets()) addGroup(s.name, s.entities, "set");
    for (const mwr_Surface& s : mesh.Surfaces()) addGroup(s.name, s.entities, "surface");
    // Readers that keep physical groups as data of every element block want every block in one:
    // once there are groups, an entity with elements and none gets one named after it.
    if (!groups.empty()) {
        std::vector<char> holds(numEntities, 0);
        for (unsigned e = 0; e < numElements; ++e) holds[static_cast<std::size_t>(mesh.ElementEntity(e))] = 1;
        for (std::size_t i = 0; i < numEntities; ++i) {
            if (!holds[i] || !physicalOf[i].empty()) continue;
            static const char* const kinds[4] = {"VERTEX", "EDGE", "FACE", "CELL"};
            groups.push_back({entities[i].dim, static_cast<int>(groups.size()) + 1,
                              kinds[entities[i].dim] + std::to_string(entities[i].tag)});
            physicalOf[i].push_back(groups.back().tag);
        }
    }

    // Nodes by entity, elements by entity and class.
    std::vector<std::vector<int>> nodesOf(numEntities);
    for (unsigned n = 0; n < numNodes; ++n) nodesOf[static_cast<std::size_t>(mesh.NodeEntity(n))].push_back(static_cast<int>(n));
    std::vector<Box> boxes(numEntities);
    for (std::size_t i = 0; i < numEntities; ++i)
        for (int n : nodesOf[i]) boxes[i].Add(mesh.Coord(unsigned(n)));
    struct Block {
        int entity;
        unsigned cls;
        std::vector<unsigned> members;  // indices within the class
    };
    std::map<std::pair<int, unsigned>, Block> blocks;
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const unsigned per = cls->NumNodesPerElem();
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int e = mesh.ElementEntity(cls->GetFirstElemIndex() + i);
            Block& b = blocks[{e, c}];
            b.entity = e;
            b.cls = c;
            b.members.push_back(i);
            const int* row = cls->GetElemConnectivity(i);
            for (unsigned k = 0; k < per; ++k) boxes[static_cast<std::size_t>(e)].Add(mesh.Coord(unsigned(row[k])));
        }
    }

    mwr_OutputFile file(path);
    Out out(file, binary);
    file.Text(binary ? "$MeshFormat\n4.1 1 8\n" : "$MeshFormat\n4.1 0 8\n");
    if (binary) {
        file.Binary(std::int32_t{1});
        file.Char('\n');
    }
    file.Text("$EndMeshFormat\n");
    if (!groups.empty()) {
        file.Text("$PhysicalNames\n").Int(static_cast<long long>(groups.size())).Char('\n');
        for (const Group& g : groups) file.Int(g.dim).Char(' ').Int(g.tag).Text(" \"").Text(mwr_SafeName(g.name)).Text("\"\n");
        file.Text("$EndPhysicalNames\n");
    }
    file.Text("$Entities\n");
    std::size_t byDim[4] = {0, 0, 0, 0};
    for (const mwr_Entity& e : entities) ++byDim[e.dim];
    for (int d = 0; d < 4; ++d) out.Size(byDim[d], d == 3 ? '\n' : ' ');
    for (std::size_t i = 0; i < numEntities; ++i) {
        const mwr_Entity& e = entities[i];
        Box box = boxes[i];
        if (box.Empty()) box.lo[0] = box.lo[1] = box.lo[2] = box.hi[0] = box.hi[1] = box.hi[2] = 0.0;
        out.Tag(e.tag);
        for (int k = 0; k < (e.dim == 0 ? 3 : 6); ++k) out.Real(k < 3 ? box.lo[k] : box.hi[k - 3]);
        out.Size(physicalOf[i].size(), e.dim == 0 && physicalOf[i].empty() ? '\n' : ' ');
        for (std::size_t k = 0; k < physicalOf[i].size(); ++k)
            out.Tag(physicalOf[i][k], e.dim == 0 && k + 1 == physicalOf[i].size() ? '\n' : ' ');
        if (e.dim > 0) out.Size(0, '\n');  // no bounding entities: the mesh does not hold them
    }
    out.EndData();
    file.Text("$EndEntities\n$Nodes\n");
    std::size_t nodeBlocks = 0;
    for (const auto& list : nodesOf) nodeBlocks += list.empty() ? 0 : 1;
    out.Size(nodeBlocks);
    out.Size(numNodes);
    out.Size(numNodes ? 1 : 0);
    out.Size(numNodes, '\n');
    for (std::size_t i = 0; i < numEntities; ++i) {
        if (nodesOf[i].empty()) continue;
        out.Tag(entities[i].dim);
        out.Tag(entities[i].tag);
        out.Tag(0);
        out.Size(nodesOf[i].size(), '\n');
        for (int n : nodesOf[i]) out.Size(static_cast<std::size_t>(n) + 1, '\n');
        for (int n : nodesOf[i]) {
            const float* p = mesh.Coord(unsigned(n));
            out.Coord(p[0]);
            out.Coord(p[1]);
            out.Coord(p[2], '\n');
        }
    }
    out.EndData();
    file.Text("$EndNodes\n$Elements\n");
    out.Size(blocks.size());
    out.Size(numElements);
    out.Size(numElements ? 1 : 0);
    out.Size(numElements, '\n');
    for (const auto& [key, b] : blocks) {
        const bme_ElementClass* cls = elements.GetClass(b.cls);
        const mwr_Kind* kind = mwr_KindOf(*cls);
        out.Tag(entities[static_cast<std::size_t>(b.entity)].dim);
        out.Tag(entities[static_cast<std::size_t>(b.entity)].tag);
        out.Tag(kind->gmsh);
        out.Size(b.members.size(), '\n');
        for (unsigned i : b.members) {
            const int* row = cls->GetElemConnectivity(i);
            out.Size(std::size_t(cls->GetFirstElemIndex()) + i + 1);
            for (int k = 0; k < kind->nodes; ++k)
                out.Size(static_cast<std::size_t>(row[kind->gmshOrder[k]]) + 1, k + 1 == kind->nodes ? '\n' : ' ');
        }
    }
    out.EndData();
    file.Text("$EndElements\n");
    file.Commit();
}
