#pragma once
// Where a mesh node lies on the geometry: its kind (interior, on a face, edge, vertex or boundary,
// or unclassified) and, for nodes on a surface, its surface parameters with a flag that says
// whether they are valid. One record per node of msh_NodeData.
#include <cstdint>

#include "app/mem/mem_AllocationOperators.h"
#include "omu_PrimEnum.h"

// Node kinds; stored by these names ("INTERNAL" ...), the values are fixed.
enum msh_MeshNodeType : std::int32_t {
    INTERNAL = 0,
    ON_FACE = 1,
    ON_EDGE = 2,
    ON_VERTEX = 3,
    ON_BOUNDARY = 4,
    NOT_KNOWN = 5,
};

OMU_PRIMENUM_DECLARE_TABLE(msh_MeshNodeType, 1)
extern template class omu_PrimEnum<msh_MeshNodeType, 1>;
using msh_MeshNodeType_Enum = omu_PrimEnum<msh_MeshNodeType, 1>;

class msh_Node : public mem_AllocationOperators {
public:
    // (0, 0), parameters not set, INTERNAL.
    msh_Node() = default;
    // Parameters set.
    msh_Node(float u, float v, msh_MeshNodeType kind) : paramX(u), paramY(v), paramSet(true), nodeType(kind) {}
    msh_Node(const msh_Node&) = default;
    // Copies every field: records that compare equal may still differ in paramSet (and within
    // the comparison's tolerance), and a copy must not lose either.
    msh_Node& operator=(const msh_Node& other) {
        paramX = other.paramX;
        paramY = other.paramY;
        nodeType = other.nodeType;
        paramSet = other.paramSet;
        return *this;
    }
    virtual ~msh_Node() = default;

    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (800u << 16) | 14u; }

    // Sets the parameters (and the kind) and marks them set.
    void SetData(float u, float v);
    void SetData(float u, float v, msh_MeshNodeType kind);
    void GetParams(float& u, float& v) const {
        u = paramX;
        v = paramY;
    }
    void GetData(float& u, float& v, msh_MeshNodeType& kind) const {
        GetParams(u, v);
        kind = nodeType;
    }
    // Same kind and both parameters relatively equal within the tolerance; paramSet plays no
    // part.
    bool IsEqual(const msh_Node& other, float tolerance) const;
    bool operator==(const msh_Node& other) const { return IsEqual(other, 1e-8f); }
    bool operator!=(const msh_Node& other) const { return !(*this == other); }

    float paramX = 0.0f;
    float paramY = 0.0f;
    bool paramSet = false;
    msh_MeshNodeType nodeType = INTERNAL;
};
