#include "tet/impl/tet_Mesher.h"

#include <utility>

#include "app/omi/omi_BlkBitVect.h"
#include "app/typ/typ_DebugFlags.h"
#include "tetkit/tetkit_Engine.h"

tet_WhileMeshing::tet_WhileMeshing(std::function<void()> work) { tetkit::SetWhileMeshing(std::move(work)); }

tet_WhileMeshing::~tet_WhileMeshing() { tetkit::SetWhileMeshing(nullptr); }

tet_Mesher::tet_Mesher() : m_DebugLevel(typ_DebugFlags::GetDebugFlags(825)) {}

tet_Mesher::~tet_Mesher() = default;

int tet_Mesher::GetFailedBoundaryNodes(int*& nodes) const {
    nodes = nullptr;
    return 0;
}

int tet_Mesher::GetFailedBoundaryElements(int*& triangles) const {
    triangles = nullptr;
    return 0;
}

int tet_Mesher::MarkUnusedNodes(const bme_Mesh& mesh, omi_BlkBitVect& unused) {
    unused.Clear();
    if (mesh.GetMeshType() != 0) return 0;
    const int n = static_cast<int>(mesh.GetNumNodes());
    if (n > 0) unused.SetRange(0, n - 1);
    ForEachTriangle(mesh, [&](unsigned, const int* nodes, unsigned count) {
        for (unsigned k = 0; k < count; ++k) unused.Reset(nodes[k]);
    });
    return unused.Count();
}
