#pragma once
// Interactive editing of the meshes of one feature list's part instances: flipping element
// normals and tangents, the orientation check of shells, the questions the editing dialogs ask,
// the coordinate summary of picked nodes, element creation with default element types, and the
// edits around one mesh edge (split, diagonal swap, two triangles into a quadrilateral, edge
// collapse). Every operation that changes a mesh takes it from the feature list and hands it
// back (SetMesh) before it returns.
#include <memory>

#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "gme/impl/gme_ElementTypeValues.h"

class bdo_Theory;
class bme_ElementClass;
class bme_FEMElemList;
class bme_Mesh;
class bmg_HitRecord;
class dtu_DatumCsys;
class ftr_FeatureList;
class gsl_Matrix;
class gsl_Point;

enum gme_FlipType : int {
    gme_FLIP_NORMALS = 1,
    gme_FLIP_TANGENTS = 2,
};

class gme_MeshEditor {
public:
    explicit gme_MeshEditor(ftr_FeatureList* featureList);
    ~gme_MeshEditor();
    gme_MeshEditor(const gme_MeshEditor&) = delete;
    gme_MeshEditor& operator=(const gme_MeshEditor&) = delete;

    // ---- flip queries
    bool ElementFlippable(const bme_ElementClass& cls, bool axisymmetric, gme_FlipType type) const;
    bool ElementFlippable(const bmg_HitRecord* hit, bool axisymmetric, gme_FlipType type) const;
    bool AnyElementFlippable(bool axisymmetric, gme_FlipType type, bool only2D) const;
    bool AllElementsFlippable(const gdy_CompositeHitSet* hits, bool axisymmetric, gme_FlipType type) const;
    bool IsElement2D(const bmg_HitRecord* hit) const;
    bool AllElements2D(const gdy_CompositeHitSet* hits) const;
    bool Element2DNormalZAxis(const bmg_HitRecord* hit) const;
    bool Has2DElementsNormalZAxis(const gdy_CompositeHitSet* hits) const;

    // ---- flips
    // Inverts every flippable picked element; the number inverted.
    unsigned FlipElements(const gdy_CompositeHitSet* hits, gme_FlipType type);
    // Inverts the picked elements oriented against the reference element (reached through shells
    // that share an edge with exactly one other); the number of picked elements reached.
    unsigned FlipElements(const gdy_CompositeHitSet* hits, const bmg_HitRecord* reference, gme_FlipType type);
    unsigned FlipElementsWithNegativeZ(bme_Mesh* mesh);
    // True when every edge-connected group of the listed shells agrees with its lowest element;
    // the disagreeing elements are added to `opposite`.
    bool ShellsHaveConsistentNormals(const bme_FEMElemList* elements, bme_FEMElemList& opposite);

    // ---- picks
    int GetCoordSummary(const gdy_CompositeHitSet& hits, gsl_Point& common, gsl_Point& minimum, gsl_Point& maximum,
                        int& differing, int& dimensions, const gsl_Matrix* transform, const dtu_DatumCsys* csys);
    int GetUnreferencedNodesAfterNodeDeletion(const gdy_CompositeHitSet& picked, gdy_CompositeHitSet& result);

    // ---- default element types and element creation
    // The default element-type name of a shape in a theory; the text of "Unknown element type."
    // when there is none.
    static cow_String GetDefaultElementType(const gme_ElementType& shape, const bdo_Theory& theory);
    // Whether the theory has a default element type for the shape.
    static bool HasDefaultElementType(const gme_ElementType& shape, const bdo_Theory& theory);
    // The last class of the largest (type name, control parameters) group among the classes of
    // the shape; -1 when none.
    static int GetMostPopularClassIndex(const bme_Mesh* mesh, const gme_ElementType& shape);
    bme_ElementClass* CreateDefaultClass(unsigned instanceId, const gme_ElementType& shape, const cow_List<int>& nodes,
                                         const cow_List<int>& labels) const;
    bme_ElementClass* CreateElemClass(const bme_ElementClass& model, const cow_List<int>& nodes,
                                      const cow_List<int>& labels) const;
    unsigned CreateElement(const gme_ElementType& shape, const cow_List<int>& nodes, int instanceId, int label,
                           bool useLabel, int classIndex, bool checkLabel);
    void GetMidsideNodesOfShellElem(unsigned element, int instanceId, cow_List<int>& out) const;

    // ---- edge operations
    void GetQuadsAndTrisAroundEdge(const bmg_HitRecord* edge, unsigned p, unsigned q, cow_List<int>& quads,
                                   cow_List<int>& tris);
    bool GetShellEdgeMidsideNode(const bmg_HitRecord* edge, unsigned p, unsigned q, unsigned& midside);
    unsigned GetBestSplitNode(const bme_Mesh* mesh, unsigned p, unsigned q, int element, bool triangle,
                              const gsl_Point& splitPoint) const;
    void SplitElementsAroundEdge(const bmg_HitRecord* edge, unsigned p, unsigned q, bool useLabel,
                                 const cow_List<int>& newNodes, const cow_List<int>& classIndices,
                                 const gsl_Point& splitPoint);
    bool GetTriAdjacencyInfo(unsigned tri1, unsigned tri2, int instanceId, unsigned& edge1, unsigned& edge2) const;
    bool TrisHaveInconsistentNormals(unsigned tri1, unsigned tri2, int instanceId) const;
    void SwapDiagonal(const bmg_HitRecord* edge, unsigned p, unsigned q, cow_List<int>& corners, unsigned& firstTri,
                      int& midside);
    void GetQuadNodesBoundingMergedTris(unsigned tri1, unsigned tri2, int instanceId, cow_List<int>& quadNodes,
                                        cow_List<int>& dropped) const;
    void CreateQuadToReplaceTris(unsigned tri1, unsigned tri2, int instanceId, bool useLabel, int classIndex);
    void GetOptimumQuadDiagonalNodes(const bmg_HitRecord* quad, unsigned& first, unsigned& second, unsigned& firstPos,
                                     unsigned& secondPos) const;

    // ---- edge collapse
    void CollapseMeshEdgePrecursor(const bmg_HitRecord* edge, unsigned a, unsigned b, bool toMidpoint,
                                   bool keepAPosition, bool unused, cow_List<int>& quads, cow_List<int>& tris,
                                   cow_List<int>& nodesToDelete, cow_List<int>& movedMidsides);
    void CollapseMeshEdge(const bmg_HitRecord* edge, unsigned a, unsigned b, bool createNewTriangles,
                          const cow_List<int>& quads, const cow_List<int>& tris, const cow_List<int>& classIndices,
                          const cow_List<int>& groupKeys);

    // ---- state
    const atr_String& Message() const { return m_Message; }
    bool IsIncomplete() const { return m_Incomplete; }
    const gdy_CompositeHitSet& HitSet() const { return *m_Hits; }
    bme_Mesh* WorkingMesh() const { return m_WorkMesh; }

private:
    bool IsAxisymmetric(unsigned instanceId) const;
    void Commit(unsigned instanceId, bme_Mesh* mesh);
    unsigned WalkShellOrientation(const bme_FEMElemList& selection, unsigned seed, bool restrict,
                                  bme_FEMElemList& visited, bme_FEMElemList& output);
    bool Element2DNormalZAxis(const bme_Mesh* mesh, unsigned element) const;
    unsigned SplitElementAtEdge(unsigned element, unsigned p, unsigned q, const cow_List<int>& nodes, int instanceId,
                                bool triangle, bool useLabel, int classIndex, const gsl_Point& splitPoint);
    void CollapseEdgeElements(unsigned a, unsigned b, const cow_List<int>& quads, int instanceId, bool createNew,
                              const cow_List<int>& classIndices, const cow_List<int>& groupKeys);
    void AssignTriangleType(const cow_List<int>& elements, int instanceId);

    atr_String m_Message;
    ftr_FeatureList* m_FeatureList;
    std::unique_ptr<gdy_CompositeHitSet> m_Hits;
    bme_Mesh* m_WorkMesh = nullptr;
    bool m_Incomplete = false;
};
