#pragma once
// The mesh undo stack (singleton). Here: the cache of meshes held per feature list and mesh
// index, which a mesh clears when it goes.
#include <vector>

#include "app/omi/omi_Singleton.h"

class gme_Mesh;

class gme_MeshUndoStack : public omi_SingletonBase<gme_MeshUndoStack> {
public:
    static gme_MeshUndoStack& Instance() { return omi_Singleton<gme_MeshUndoStack>::Instance(); }
    static void Destroy() { omi_Singleton<gme_MeshUndoStack>::DestroyInstance(); }

    // Records a cached mesh of a feature list's mesh index.
    void CacheMesh(const void* featureList, unsigned meshIndex, const gme_Mesh* mesh);
    // Finds the first cached entry of the mesh and drops every entry of that entry's feature
    // list and mesh index; nothing when the mesh is not cached.
    void ClearCache(const gme_Mesh* mesh);
    bool IsCached(const gme_Mesh* mesh) const;
    std::size_t CacheSize() const { return m_Entries.size(); }

private:
    friend class omi_Singleton<gme_MeshUndoStack>;
    gme_MeshUndoStack() = default;
    struct Entry {
        const void* featureList;
        unsigned meshIndex;
        const gme_Mesh* mesh;
    };
    std::vector<Entry> m_Entries;
};
