#pragma once
// The tetrahedral mesher bridge over the TGrid kit (tetkit/TG_Kit.h). Generate makes up to
// three attempts (the second perturbing problem nodes, the third all nodes); the result lives
// in the kit's domain until the mesher is destroyed or the next attempt replaces it. One TGrid
// run at a time: the callbacks keep their state process-wide.
#include <vector>

#include "tet/impl/tet_Mesher.h"

class omi_BlkBitVect;
struct TG_Domain;

class tet_FluentMesher : public tet_Mesher {
public:
    tet_FluentMesher();
    ~tet_FluentMesher() override;

    bool Generate(const bme_Mesh* mesh, bool singleVolume) override;
    int NumNodes() const override;
    int NumElems() const override;
    bool GetNodeCoords(float* x, float* y, float* z) const override;
    // Rows are written at the cell id - 1; false when a cell id falls outside NumElems rows.
    bool GetConnectivity(int** rows) const override;
    int GetTriElems(int**& rows) const override;
    // Writes at the face id - 1; false when a face id falls outside numTriangles.
    bool ComputeFaceCodes(int numTriangles, int* tets, signed char* codes) const override;
    // The kit's unmeshed boundary nodes, each as its position among the used input nodes.
    int GetFailedBoundaryNodes(int*& nodes) const override;

    // The callbacks given to the kit.
    static void PrintCallback(const char* text);
    static int InterruptCallback();
    static void ProgressCallback(const char* key, double percent);

private:
    bool GenerateMesh(const bme_Mesh* mesh, bool singleVolume);
    bool BuildDomain(const bme_Mesh* mesh);
    bool CheckBoundary();
    bool CreateTetMesh(bool singleVolume);
    bool QualityCheck();
    bool QualityReports();
    void DeleteDomain();
    void NewDomain();
    int OutputIndex(int kitId) const;

    TG_Domain* m_Domain = nullptr;
    int m_LastBoundaryThread = -1;
    omi_BlkBitVect* m_Unused = nullptr;
    int m_NumUnused = 0;
    std::vector<int> m_UsedInputs;  // kit node k is input node m_UsedInputs[k - 1]
};
