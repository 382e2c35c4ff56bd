#pragma once
// The feature kernel's command table (one per session), as far as the mesh tools use it: the
// mesh sets of an instance (the node, element, face and edge sets defined on its mesh) are
// invalidated when the mesh is replaced or deleted. Sets built on a mesh record the generation
// at which they were built; a set whose generation differs from the current one is stale.
#include <map>
#include <utility>

class ftr_FeatureList;

class ftr_CommandTable {
public:
    static ftr_CommandTable& Instance();

    // Marks the mesh sets of the list's instance stale (a new generation).
    void InvalidateMeshSets(const ftr_FeatureList* list, unsigned id);
    // The current generation of the instance's mesh sets (0 until first invalidated).
    unsigned MeshSetGeneration(const ftr_FeatureList* list, unsigned id) const;
    // Forgets every list's generations (a list that goes away).
    void Forget(const ftr_FeatureList* list);

private:
    std::map<std::pair<const ftr_FeatureList*, unsigned>, unsigned> m_Generations;
};
