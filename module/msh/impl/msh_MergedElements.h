#pragma once
// The element data of a merged mesh: the inputs' element classes rebuilt over the result node
// numbers, either one result class per input class (optionally leaving out removed elements)
// or one result class per element type name, and the element renumbering that the second form
// and the removal of duplicated elements imply for the result's discrete entities.
//
// Global element index: the inputs' elements numbered in input order; element k of input i has
// global index offsets[i] + k, k counting over the input's classes in class order.
#include <vector>

class bme_ElementClass;
class bme_ElementData;
class gme_Mesh;
class gme_ReinforcementData;
class msh_DiscreteEntityArray;

class msh_MergedElements {
public:
    // One result class per input class, in input and class order; connectivity through
    // nodeMaps[i] (one entry per node of input i). Elements whose global index is in `removed`
    // are left out and a class keeping no element is not made. Throws mut_MesException when a
    // used node has no result number. Null element data of an input contributes nothing.
    static bme_ElementData* PerInputClass(const bme_ElementData* const* inputs, unsigned n,
                                          const int* const* nodeMaps, const unsigned* offsets,
                                          const std::vector<int>* removed = nullptr);
    // One result class per element type name; groups ordered by their first class in input
    // order, each with the type name and control parameters of that class. `renumber` receives
    // for each global element index its index in the result.
    static bme_ElementData* GroupedByType(const bme_ElementData* const* inputs, unsigned n,
                                          const int* const* nodeMaps, const unsigned* offsets,
                                          std::vector<int>& renumber);
    // Replaces every element index of the array's entities by its image under `map`; null
    // arrays are skipped.
    static void Renumber(msh_DiscreteEntityArray* entities, const std::vector<int>& map);
    // The map after removing `removed` (global indices): entries at or above the smallest
    // removed index are lowered by the number of removed indices not above them.
    static void CompactAfterRemoval(std::vector<int>& map, std::vector<int> removed);
    // The inputs' reinforcements in input order, each with its component and key and its element
    // indices shifted by offsets[i]; null when the inputs hold none (null inputs are skipped).
    static gme_ReinforcementData* CopyReinforcements(const gme_Mesh* const* inputs, unsigned n,
                                                     const unsigned* offsets);
    // Whether meshes of these two element classes may be joined node by node across a face:
    // equal basic shapes, a tetrahedron against a triangle, or a wedge on either side. Null
    // classes or classes without a shape never match.
    static bool ShapesMergeAcross(const bme_ElementClass* a, const bme_ElementClass* b);
};
