#pragma once
// Interior nodes of a swept region, layer by layer. Given the source face's two-dimensional
// mesh, a mesh holding the side faces' nodes (the guide mesh) and, per source boundary node on a
// side face, the chain of guide nodes from source to target (a guide path, one node per layer),
// the generator places every layer's nodes by one of two families: a weighted-distance
// interpolation of the paths' displacements, or a least-squares affine fit of each layer's
// path nodes (optionally blended between source and target, with exact-translation short cuts
// and a residual correction). The node made for source node i in layer k has index k * N + i.
//
// A path is driving when no mask is given or its mask entry is set. At least one driving path
// is needed: without one the least-squares operations return false and the weighted-distance
// ones throw mut_MesException, and nothing is appended.
#include <memory>
#include <vector>

#include "app/cow/cow_List.h"

class bme_ElementData;
class bme_NodeData;
class gme_Mesh;

class gme_GenSweepMesh {
public:
    // The meshes, the paths and the guide-to-source map stay the caller's; the path mask (one
    // entry per path, from mem_Malloc, may be null) is taken over.
    gme_GenSweepMesh(const gme_Mesh* srcMesh, const gme_Mesh* guideMesh, const int* guideToSrc,
                     const cow_List<unsigned int>* paths, unsigned numPaths, bool* pathMask, bool incremental,
                     bool tryTranslation);
    ~gme_GenSweepMesh();
    gme_GenSweepMesh(const gme_GenSweepMesh&) = delete;
    gme_GenSweepMesh& operator=(const gme_GenSweepMesh&) = delete;

    // Weighted distances: all layers from the source; the layers 1 .. L - 2 from the target
    // (layer 0 is left at the origin for the caller, layer L - 1 holds the target).
    void GenerateNodesWeightedDist(bme_NodeData& out);
    void GenerateNodesFromTargetWeightedDist(const bme_NodeData& target, bme_NodeData& out);
    // Blends the interior nodes of the target's result into the source's.
    void BlendSrcTgtNodes(bme_NodeData& fromSrc, bme_NodeData& fromTgt) const;

    // Least squares. Appending operations expect the output to hold exactly the layers before
    // the one they add; false when a fit fails (the output keeps the layers made).
    bool GenerateNodesLeastSqr(unsigned layer, bme_NodeData& out);
    bool GenerateNodesLeastSqrFromToLayer(unsigned from, unsigned to, bme_NodeData& out);
    bool GenerateNodesLeastSqr(bme_NodeData& out);
    bool GenerateNodesIncrementalLeastSqr(bme_NodeData& out);
    // These two poll for a user interrupt between layers (uti_InterruptedException, kind 2).
    bool GenerateNodesLeastSqr(const bme_NodeData& target, bme_NodeData& out);
    bool GenerateNodesIncrementalLeastSqrFromTarget(const bme_NodeData& target, bme_NodeData& out);

    // The swept elements over the layers (owned by the caller).
    bme_ElementData* GenerateElements(const bool* sense) const;

    unsigned NumLayers() const { return m_numLayers; }
    unsigned NumDrivingPaths() const { return m_drivingCount; }
    // The output node standing for a guide node, -1 when none was placed or matched.
    int GuideToNew(unsigned guideNode) const;
    // The linear part of the last fit, row by row.
    const double* LastFitMatrix() const { return m_M; }

private:
    struct Vec3 {
        double x, y, z;
    };
    bool IsDriving(unsigned p) const { return !m_pathMask || m_pathMask[p]; }
    // Interior for the least-squares methods: on no path or on a non-driving one.
    bool IsLsqInterior(unsigned i) const { return m_srcNodePath[i] < 0 || !IsDriving(unsigned(m_srcNodePath[i])); }
    unsigned GuideNode(unsigned p, unsigned layer) const;
    Vec3 Guide(unsigned p, unsigned layer) const;
    Vec3 SrcPos(unsigned i) const;
    static Vec3 NodePos(const bme_NodeData& nodes, unsigned index);
    void RecordPathNodes(unsigned layer);
    void SetGuideToNew(unsigned p, unsigned layer, unsigned index);
    std::vector<double> Weights(const bme_NodeData& ref) const;
    void WeightedStep(const bme_NodeData& ref, bme_NodeData& out, unsigned a, unsigned b,
                      const std::vector<double>& w);
    void RefuseWithoutDrivingPaths(const char* what) const;
    bool Fit(unsigned a, unsigned b);
    Vec3 Apply(const Vec3& x) const;
    bool TryShortCut(unsigned a, unsigned b, Vec3& shift) const;
    void AppendFitted(unsigned b, const bme_NodeData* from, unsigned fromIndex, bool shortCut, const Vec3& shift,
                      bme_NodeData& out);
    void CorrectResiduals(unsigned a, unsigned b, bme_NodeData& out);
    void PollInterrupt(int line) const;

    const gme_Mesh* m_srcMesh;
    const gme_Mesh* m_guideMesh;
    const cow_List<unsigned int>* m_paths;
    unsigned m_numPaths;
    const int* m_guideToSrc;
    unsigned m_numLayers = 0;
    unsigned m_numSrc = 0;
    std::vector<int> m_srcNodePath;
    std::vector<int> m_guideToNew;
    bool* m_pathMask;
    bool m_incremental;
    bool m_tryTranslation;
    unsigned m_drivingCount = 0;
    // Residual correction.
    double m_residualTol = 1e-6;
    bool m_needsCorrection = false;
    std::vector<Vec3> m_residual;
    std::vector<std::vector<double>> m_srcDistances;
    std::vector<double> m_srcDistanceSums;
    bool m_haveDistances = false;
    // The last fit.
    Vec3 m_fromCentroid{0, 0, 0}, m_toCentroid{0, 0, 0};
    double m_M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
