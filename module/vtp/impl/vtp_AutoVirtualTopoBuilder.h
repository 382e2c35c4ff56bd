#pragma once
// vtp_AutoVirtualTopoBuilder: chooses the edges and vertices of one part's geometric model to
// soften (ignore) so that virtual topology can merge small faces, sliver faces, faces meeting at
// small corner angles, short edges and redundant splits of one surface or curve. It only
// chooses: the model is not changed and no virtual component is made. The caller hands the
// result (GetSoftGCs) to a virtual domain and the component builder.
//
// Construct with the model (and optionally the faces that limit the search) and the options,
// call IdentifyEntitiesToSoften, read the result. The working sets are never reset: a second
// IdentifyEntitiesToSoften starts from the first one's result. The model must not change while
// the builder lives (the sets hold component indices).
//
// Passes, in order, each when its option is set: short-edge collection, redundant edges and
// vertices, sliver faces, small corner angles, small faces; always the closing of dangling
// edges; short edges; always the closing again and the final clean-up of soft vertices. The
// sliver, corner, small-face and short-edge passes post a milestone and poll the
// work-in-progress service for a user interrupt (uti_InterruptedException, kind 2; the sets
// keep what was decided).
//
// Angles are given in degrees and held in radians. Lengths and areas are in model units.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"

class gml_CoedgeGI;
class gml_CoedgeList;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_VertexGI;
class gsl_Point;

class vtp_AutoVirtualTopoBuilder {
public:
    using CompList = omu_ObjVarray<gml_GeometricComponent>;

    // The whole model.
    vtp_AutoVirtualTopoBuilder(const gml_GeometricModel* model, std::uint32_t instance, bool mergeShortEdges,
                               bool mergeSmallFaces, bool mergeSliverFaces, bool mergeSmallCornerAngles,
                               bool mergeRedundantEntities, bool protectSmallBlends, double shortEdgeLength,
                               double smallFaceArea, double sliverAspectRatio, double smallCornerAngle,
                               double featureAngle, double blendMinAngle, double blendMaxRadius);
    // Only the listed faces (their loops' coedges and their vertices) are examined by the passes;
    // the closing of dangling edges still walks every coedge of the model.
    vtp_AutoVirtualTopoBuilder(const gml_GeometricModel* model, const CompList& faces, std::uint32_t instance,
                               bool mergeShortEdges, bool mergeSmallFaces, bool mergeSliverFaces,
                               bool mergeSmallCornerAngles, bool mergeRedundantEntities, bool protectSmallBlends,
                               double shortEdgeLength, double smallFaceArea, double sliverAspectRatio,
                               double smallCornerAngle, double featureAngle, double blendMinAngle,
                               double blendMaxRadius);
    vtp_AutoVirtualTopoBuilder(const vtp_AutoVirtualTopoBuilder&) = delete;
    vtp_AutoVirtualTopoBuilder& operator=(const vtp_AutoVirtualTopoBuilder&) = delete;
    virtual ~vtp_AutoVirtualTopoBuilder();

    // Runs the passes (see the file comment).
    void IdentifyEntitiesToSoften();

    // Appends the model's vertices of the soft-vertex set in increasing index order; the
    // representative coedge of every soft edge in increasing index order; both, vertices first.
    void GetSoftVertices(CompList& out) const;
    void GetSoftEdges(CompList& out) const;
    void GetSoftGCs(CompList& out) const;

    // Milestones read "Searching for entities to ignore..." in place of each pass's own text.
    void SetGenericProgress(bool generic) { m_GenericProgress = generic; }
    bool GenericProgress() const { return m_GenericProgress; }

    // --- options and limits as held
    bool WholeModel() const { return m_WholeModel; }
    bool ProtectSmallBlends() const { return m_ProtectSmallBlends; }
    double SmallCornerAngleRadians() const { return m_SmallCornerAngleRad; }
    double FeatureAngleRadians() const { return m_FeatureAngleRad; }
    double BlendMinAngleRadians() const { return m_BlendMinAngleRad; }
    // blendMaxRadius less the geometric tolerance; the angular tolerance plus blendMinAngle.
    double BlendRadiusLimit() const { return m_BlendRadiusLimit; }
    double BlendAngleLimit() const { return m_BlendAngleLimit; }

    // --- working sets (by component index)
    const omi_BlkBitVect& SoftEdgeSet() const { return m_SoftEdgeSet; }
    const omi_BlkBitVect& SoftCoedgeSet() const { return m_SoftCoedgeSet; }
    const omi_BlkBitVect& SoftVertexSet() const { return m_SoftVertexSet; }
    const omi_BlkBitVect& ApprovedEdges() const { return m_ApprovedEdges; }
    const omi_BlkBitVect& RejectedEdges() const { return m_RejectedEdges; }
    const omi_BlkBitVect& BlendRejectedEdges() const { return m_BlendRejectedEdges; }
    const omi_BlkBitVect& EligibleVertices() const { return m_EligibleVertices; }
    const omi_BlkBitVect& InvalidVertices() const { return m_InvalidVertices; }
    const omi_BlkBitVect& BlendFaces() const { return m_BlendFaces; }
    const omi_BlkBitVect& SmallBlendFaces() const { return m_SmallBlendFaces; }
    const omi_BlkBitVect& ShortEdges() const { return m_ShortEdges; }
    const omi_BlkBitVect& FaceMergeEdges() const { return m_FaceMergeEdges; }

protected:
    // One sliver candidate: the face and its side chains (owned) from the aspect-ratio query.
    struct SliverRecord {
        const gml_FaceGI* face = nullptr;
        std::unique_ptr<gml_CoedgeList> sides[4];
        int kind = 0;
        bool longPair = false;
        bool closed = false;
        SliverRecord();
        ~SliverRecord();
        SliverRecord(SliverRecord&&) noexcept;
        SliverRecord& operator=(SliverRecord&&) noexcept;
    };
    // What TryChain found on a chain.
    struct ChainTrial {
        bool any = false;
        int count = 0;
        double maxAngle = 0.0;
    };

    // The blend data query (gml_GetBlendData with tangent springs).
    virtual bool BlendData(const gml_FaceGI* face, const gsl_Point& point, double& radius, double& angle);

    // --- passes
    void CollectShortEdges();
    void RedundantEdges();
    void RedundantVertices();
    void SliverFacePass();
    void SmallCornerAnglePass();
    void SmallFacePass();
    void CloseDanglingEdges();
    void ShortEdgePass();
    void FinalVertexCleanup();

    // --- marking rules
    void SoftenEdge(const gml_CoedgeGI* c);
    void ApproveEdge(const gml_CoedgeGI* c);
    void RejectEdge(const gml_CoedgeGI* c, bool blendOnly);
    void UnsoftenEdge(const gml_CoedgeGI* c);
    bool MaySoftenEdge(const gml_CoedgeGI* c, bool skipBlendCheck, bool blendAreaShortcut);
    bool PassesBlendCheck(const gml_CoedgeGI* c, bool blendAreaShortcut);
    // Whether the face is a small blend; isBlend and radius as recorded at the first question.
    bool IsSmallBlendFace(const gml_FaceGI* face, const gsl_Point& point, bool& isBlend, double& radius);
    double CurvatureRadiusAtEdge(const gml_FaceGI* face, const gml_CoedgeGI* c) const;

    // --- vertex rules
    int HardValence(const gml_VertexGI* v) const;
    bool IsFullySoftVertex(const gml_VertexGI* v) const;
    bool IsDanglingVertex(const gml_VertexGI* v, bool allowClosed) const;
    // The vertex validity test with the soft coedges; true only with a computed angle below the
    // feature angle.
    bool VertexValid(const gml_VertexGI* v, double& angle) const;
    bool RestoreChain(const gml_CoedgeGI* c, const gml_VertexGI* v);
    const gml_CoedgeGI* ChooseRestoredEdge(const gml_CoedgeGI* c, const gml_VertexGI* v) const;

    // --- chains (sliver and corner passes)
    ChainTrial TryChain(const gml_CoedgeList& chain, bool retryMode, bool blendAreaShortcut);
    void EndsStayValid(const gml_CoedgeList& chain, int& validEnds, int& softAtEnds) const;
    // 0 none, 1 A, 2 B. With sliverFace the sliver steps (size, bordering candidates) apply.
    int ChooseChain(const gml_CoedgeList& a, const ChainTrial& ta, const gml_CoedgeList& b, const ChainTrial& tb,
                    const gml_FaceGI* sliverFace) const;
    void HandleSliver(const SliverRecord& record);
    void SoftenFromCorner(const gml_CoedgeList& chain, const gml_VertexGI* v);

    // --- small faces
    // The facet area and the coedges of the face (taken once per face: the model does not
    // change).
    double FaceArea(const gml_FaceGI* face) const;
    const std::vector<const gml_CoedgeGI*>& CoedgesOf(const gml_FaceGI* face) const;
    // The face's loops, each in loop order from its first coedge.
    std::vector<std::vector<const gml_CoedgeGI*>> LoopsOf(const gml_FaceGI* face) const;
    // The facet area of the face and of every face reachable from it across soft edges. The
    // groups of faces joined by soft edges are kept as edges are softened and made again after
    // an edge is restored.
    double VirtualFaceArea(const gml_FaceGI* face) const;
    void GrowFrom(const gml_FaceGI* face);
    bool MergeAcrossBestEdge(const gml_FaceGI* face);
    void AbsorbAroundVertices(const gml_FaceGI* face);
    void SoftenInside(const gml_FaceGI* face);
    // Starts a cluster at the small face (area: its virtual face's).
    void StartCluster(const gml_FaceGI* face);
    void AddToCluster(const gml_FaceGI* face);

    // --- short edges
    void AbsorbShortEdge(const gml_CoedgeGI* c);
    bool MakeEndSoft(const gml_VertexGI* s, const gml_VertexGI* e, bool tiny, gml_CoedgeList& chain,
                     const gml_CoedgeGI*& added, bool& atFront);
    const gml_CoedgeGI* SoftenAroundVertex(const gml_VertexGI* v, const gml_CoedgeGI* c, bool tiny);
    void SoftenChainThrough(const gml_CoedgeList& chain, const gml_VertexGI* s, const gml_VertexGI* e);
    bool ExtendThroughValenceTwo(const gml_CoedgeGI* c, const gml_VertexGI* v,
                                 std::vector<const gml_CoedgeGI*>& extension);

    // --- the searched components
    std::vector<const gml_FaceGI*> ScopeFaces() const;
    std::vector<const gml_CoedgeGI*> ScopeCoedges() const;
    std::vector<const gml_VertexGI*> ScopeVertices() const;

    bool IsSoft(const gml_CoedgeGI* c) const;
    bool IsRejected(const gml_CoedgeGI* c) const;
    bool IsSoftVertex(const gml_VertexGI* v) const;
    omi_BlkBitVect& FaceMergeEdgesSet() { return m_FaceMergeEdges; }
    omi_BlkBitVect& SoftVertexSetRef() { return m_SoftVertexSet; }
    const std::vector<const gml_FaceGI*>& Cluster() const { return m_Cluster; }
    double ClusterArea() const { return m_ClusterArea; }
    const omi_BlkBitVect& SliverCandidates() const { return m_SliverCandidates; }

private:
    void Milestone(const char* text) const;
    int FaceGroup(int face) const;
    void JoinFaceGroups(const gml_CoedgeGI* c);
    void RebuildFaceGroups() const;
    void DropVertex(const gml_VertexGI* v);

    const gml_GeometricModel* m_Model;
    CompList m_Scope;
    std::uint32_t m_Instance;
    bool m_WholeModel;
    bool m_GenericProgress = false;
    bool m_MergeShortEdges, m_MergeSmallFaces, m_MergeSliverFaces, m_MergeSmallCornerAngles,
        m_MergeRedundantEntities, m_ProtectSmallBlends;
    double m_ShortEdgeLength, m_SmallFaceArea, m_SliverAspectRatio;
    double m_SmallCornerAngle, m_SmallCornerAngleRad;
    double m_FeatureAngle, m_FeatureAngleRad;
    double m_BlendMinAngle, m_BlendMinAngleRad;
    double m_BlendMaxRadius;
    double m_BlendRadiusLimit, m_BlendAngleLimit;

    omi_BlkBitVect m_SoftEdgeSet, m_SoftCoedgeSet, m_SoftVertexSet;
    omi_BlkBitVect m_ApprovedEdges, m_RejectedEdges, m_BlendRejectedEdges;
    omi_BlkBitVect m_EligibleVertices, m_InvalidVertices;
    omi_BlkBitVect m_BlendTestedFaces, m_BlendFaces, m_SmallBlendFaces;
    std::vector<double> m_BlendRadii;   // empty until the blend check first runs
    omi_BlkBitVect m_ShortEdges, m_FaceMergeEdges;
    // Every vertex a softened edge ended at (soft or restored since).
    omi_BlkBitVect m_SoftEdgeEnds;

    // The sliver pass's candidate faces; the small-face pass's cluster.
    omi_BlkBitVect m_SliverCandidates;
    std::vector<const gml_FaceGI*> m_Cluster;
    omi_BlkBitVect m_ClusterSet, m_AddedAroundVertices;
    double m_ClusterArea = 0.0;

    mutable std::vector<double> m_FaceAreas;    // by face index, negative until taken
    mutable std::vector<std::unique_ptr<std::vector<const gml_CoedgeGI*>>> m_FaceCoedges;   // by face index
    mutable std::vector<int> m_FaceGroups;      // union-find parents by face index
    mutable std::vector<double> m_GroupAreas;   // by group root
    mutable bool m_FaceGroupsValid = false;
};
