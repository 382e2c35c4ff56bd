#pragma once
// Smoothing and topological clean-up of the mixed quad and triangle mesh that the QMorph mesher
// builds. Owned by one tri_QMorphMesher: the fronts ask it for local smoothing while they
// advance, and after the last front is gone SmoothAndCleanup projects the nodes onto the face,
// runs the node-pattern clean-up, the re-pairing and boundary edits, and global smoothing.
//
// A quad is a pair of partner triangles of the mesher's background mesh. Every operation that
// changes elements marks the nodes involved in the clean-up marks while those exist (only during
// SmoothAndCleanup), so that the next clean-up pass visits them again.
//
// The operations live in three files: tri_QMorphSmoother.cpp (node moves, smoothing, the
// post-processing), tri_QMorphCleanup.cpp (the clean-up passes, re-pairing and boundary edits)
// and tri_QMorphNodePatterns.cpp (the node-centred patterns the passes apply).
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_FaceGI;
class tri_QMorphMesher;
class tri_QMorphQuality;

class tri_QMorphSmoother {
public:
    enum method : int { LAPLACIAN = 1, ANGLE_BASED = 2 };
    enum criterion : int { NEEDS_WORK = 0, NOT_ACCEPTABLE = 1 };

    explicit tri_QMorphSmoother(tri_QMorphMesher* mesher);
    ~tri_QMorphSmoother();
    tri_QMorphSmoother(const tri_QMorphSmoother&) = delete;
    tri_QMorphSmoother& operator=(const tri_QMorphSmoother&) = delete;

    int SmoothingMethod() const { return m_Method; }
    void SetSmoothingMethod(int method) { m_Method = method; }

    // --- smoothing
    // Type 1 Laplacian, 2 angle-based (others do nothing); passes over the interior nodes until
    // no node moves more than tolerance times its size.
    void GlobalSmooth(int type, double tolerance, int passes);
    // The whole post-processing; nothing while the mesher still has fronts.
    void SmoothAndCleanup();
    // Smooths the free nodes around the corners of elem (and of its partner); nothing for elem < 0.
    void SmoothAroundElement(int elem, bool check);
    // Smooths one node with the current method; the distance moved, 0 when it stays, -1 when
    // the move was refused. With check, a move that makes the node's quality worse is undone.
    double SmoothNode(int node, bool check);
    double LaplacianSmooth(int node);
    double AngleBasedSmooth(int node);
    // Moves the node towards the point (projected onto the face for long moves, onto a plane's
    // plane always); the distance moved, 0 for a fixed node or a tiny move, -1 when the mesher
    // refused the move.
    double MoveNode(int node, const gsl_Point& target);
    // Projects every node (or only the marked ones while projection marks exist) onto the face.
    void ProjectNodes();

    // --- topological clean-up; each returns whether it changed the mesh
    bool CleanupPasses(int passes);
    bool NodeCleanup(int node);
    bool MergeDoublet(int elem, int node);
    bool DiagonalCollapse(int elem, int node);
    bool ThreeTwoQuadConversion(int node, const int quads[3]);
    bool CollapseQuadSide(int elem, int corner);
    bool ReplaceQuadCorner(int node, int tri1, int tri2, int quad);
    bool RemoveFourTriangleNode(int node, const int tris[4]);
    bool TQQRemoval(int node, int tri, int quadC, int quadD);
    bool RepairTriangles(int sweeps);
    bool PairTriangles(bool check);
    bool BoundaryPairEdit();
    bool DissolveBadElements(int criterion);
    bool CanRemoveNode(int node) const;

    // Whether the clean-up mark of the node is set (false while no marks exist).
    bool CleanupMarked(int node) const;

private:
    struct RingEntry {
        int node;
        bool diagonal;
        int elem;  // the element of the walk round the node the entry came from
    };
    struct Kept {
        std::vector<RingEntry> ring;
        int state = 0;  // 0 not walked yet, 1 closed, -1 open or corrupt
    };
    // The ring of an interior node (up to max entries); false when it does not close.
    bool Ring(int node, std::vector<RingEntry>& ring, int max) const;
    // The node's ring as Ring gives it, null where Ring fails; kept for the node while the
    // global passes run (no element changes then).
    const std::vector<RingEntry>* RingOf(int node, int max);
    // Sum of element angles at n turning from the edge n -> from towards the edge n -> to;
    // forward crosses the side starting at n.
    double WedgeAngle(int n, int from, int to, bool forward) const;
    // The same sum from the element that holds the side from -> n (forward) or n -> from.
    double WedgeAngleFrom(int n, int elem, int to, bool forward) const;
    void Mark(int node);
    int Debug() const;
    int PartnerSide(int elem) const;
    int Partner(int elem) const;
    bool Present(int node) const;
    bool Fixed(int node) const;
    // The point put on the face's plane when the mesher meshes a plane (the refiner's projection
    // leaves a planar face's points where they are); false, the point as it was, otherwise.
    bool OntoPlane(gsl_Point& p);

    tri_QMorphMesher* m_Mesher;
    std::vector<RingEntry> m_Ring;  // RingOf's, outside the global passes
    std::vector<Kept>* m_Rings = nullptr;  // the global passes' rings by node
    int m_Method = LAPLACIAN;
    std::vector<unsigned char>* m_CleanupMarks = nullptr;
    std::vector<unsigned char>* m_ProjectionMarks = nullptr;
    // The plane of the face OntoPlane last looked at (none when it is no plane of one surface).
    const gml_FaceGI* m_PlaneFace = nullptr;
    bool m_HasPlane = false;
    double m_Root[3] = {0, 0, 0}, m_Normal[3] = {0, 0, 0};
};
