#pragma once

// Scratch tables for walking a mesh node by node: the elements that use each node, the nodes
// joined to each node by an element edge, and element-face corners packed into five-int records
// [k, c1..c4]. Never stored, never shared; the owner calls Release on every exit path.

class bme_ElementClass;
class msh_DiscreteFace;
class msh_Mesh;

class msh_NodeConnectivity {
public:
    msh_NodeConnectivity() { Clear(); }
    msh_NodeConnectivity(const msh_NodeConnectivity&) = delete;
    msh_NodeConnectivity& operator=(const msh_NodeConnectivity&) = delete;
    ~msh_NodeConnectivity() = default;  // the owner releases explicitly

    // Zero every member without freeing (the state of a new table).
    void Clear();
    // Free every array the table holds and clear it.
    void Release();

    int** NodeElements() const { return m_Rows; }
    unsigned* NodeElemCounts() const { return m_Counts; }
    int* Neighbours() const { return m_Neighbours; }
    int* NeighbourOffsets() const { return m_Offsets; }
    unsigned* NeighbourCounts() const { return m_NeighbourCounts; }
    unsigned MaxElementsPerNode() const { return m_Max; }
    unsigned NodeCount() const { return m_NodeCount; }

    void BuildNodeElements(const msh_Mesh* mesh);
    void BuildNodeElements(unsigned nodeCount, unsigned classCount, const bme_ElementClass* const* classes);
    void CountNodeElements(unsigned classCount, const bme_ElementClass* const* classes);
    void ComputeMaxNodeElements(unsigned classCount, const bme_ElementClass* const* classes);

    void BuildNeighbours(const msh_Mesh* mesh);
    void BuildNeighbours(unsigned nodeCount, const bme_ElementClass* const* classes, unsigned classCount);
    void BuildFaceNeighbours(const msh_Mesh* mesh, const msh_DiscreteFace* face);
    void AddNeighbourPair(int a, int b);

    // Face packing; the table's arrays are not touched. Arrays returned are new[] and belong to
    // the caller (free with FreeRecords).
    static int PackElementFace(const msh_Mesh* mesh, unsigned element, signed char faceCode, int* record);
    static int* PackFaces(const msh_Mesh* mesh, const msh_DiscreteFace* face);
    static int* PackFaces(const msh_Mesh* mesh, const msh_DiscreteFace* face, bool compact);
    static void PackFacesInto(const msh_Mesh* mesh, int* records, unsigned start, const msh_DiscreteFace* face);
    static void FreeRecords(int* records);

    void MaxFacesPerNode(const int* records, unsigned recordCount, unsigned nodeCount);
    // Flat matrix of nodeCount x (max + 1): row n is [c, r1..rc]. The caller frees with FreeRecords.
    int* BuildNodeFaceMatrix(const int* records, unsigned recordCount, unsigned nodeCount) const;

private:
    void FreeRows();
    void LayOutNeighbours();
    void AllocateNeighbours();
    void AddElementLinks(const bme_ElementClass* cls);

    int** m_Rows;
    unsigned m_Max;
    unsigned* m_Counts;
    unsigned m_NodeCount;
    int* m_Neighbours;
    int* m_Offsets;
    unsigned* m_NeighbourCounts;
    unsigned m_RowCount;  // rows allocated (node count of the last row build)
    int* m_RowBlock;      // the storage of every row
};
