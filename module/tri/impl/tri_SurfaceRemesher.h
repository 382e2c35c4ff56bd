#pragma once
// A triangle mesh lying on a surface, remeshed to a size field in 3-D by local operations alone:
// edge splits, edge collapses, Delaunay flips and tangential smoothing, every moved or new node
// projected onto the surface and kept inside its face. No parameter plane is involved, so a
// surface closed round on itself, one through a pole or one with a poor parameterisation is
// remeshed as any other. Fixed nodes never move nor go; boundary sides are never split, flipped
// or collapsed, so a boundary made of the edges' seeds comes out as it went in.
//
// A change is taken only when every triangle it makes stays within 60 degrees of the surface's
// normal at its corners (at its middle where no corner has one; of the triangle it replaces
// where the surface has none there either), keeps an area, and leaves the mesh a manifold.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using tri_Vec3 = std::array<double, 3>;

// The few vector sums the remesher's files share.
namespace tri_vec {
inline tri_Vec3 Sub(const tri_Vec3& a, const tri_Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline tri_Vec3 Cross(const tri_Vec3& u, const tri_Vec3& w) {
    return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}
inline double Dot(const tri_Vec3& u, const tri_Vec3& w) { return u[0] * w[0] + u[1] * w[1] + u[2] * w[2]; }
inline double Length(const tri_Vec3& u) { return std::sqrt(Dot(u, u)); }
}  // namespace tri_vec

// The surface the mesh lies on: the foot of a point on it (always given; false when the foot
// lies outside the face), and its unit normal at a point on it (false where it has none, at a
// singular point).
class tri_RemeshSurface {
public:
    virtual ~tri_RemeshSurface() = default;
    virtual bool Project(const tri_Vec3& point, tri_Vec3& foot) const = 0;
    virtual bool Normal(const tri_Vec3& point, tri_Vec3& normal) const = 0;
    // The same for a point close to `near`, a point on the surface (a node): its foot may be
    // found from near's rather than over the whole surface. By default as Project and Normal.
    virtual bool ProjectNear(const tri_Vec3& point, const tri_Vec3& near, tri_Vec3& foot) const {
        (void)near;
        return Project(point, foot);
    }
    virtual bool NormalNear(const tri_Vec3& point, const tri_Vec3& near, tri_Vec3& normal) const {
        (void)near;
        return Normal(point, normal);
    }
};

class tri_SurfaceRemesher {
public:
    // The triangles are turned so that most follow the surface's normal; `normalSign` -1 when the
    // mesh turns against it (the remesher keeps either, consistently).
    tri_SurfaceRemesher(const tri_RemeshSurface& surface, std::vector<tri_Vec3> nodes,
                        std::vector<std::array<int, 3>> triangles);

    int NodeCount() const { return static_cast<int>(m_X.size()); }
    const tri_Vec3& Position(int n) const { return m_X[static_cast<std::size_t>(n)]; }
    bool Alive(int n) const { return !m_Around[static_cast<std::size_t>(n)].empty(); }
    void Fix(int n);
    bool Fixed(int n) const { return m_Fixed[static_cast<std::size_t>(n)] != 0; }
    // The mesh's turn against the surface's normal: 1 along, -1 against (by majority).
    int NormalSign() const { return m_Sign; }
    // The least height of a triangle a step may leave, as a part of its longest side (1e-10
    // unless set), its corners as the surface stores them (tri_StoredFlatness).
    void SetLeastHeight(double part);

    // The boundary sides (one triangle each), a -> b in the triangles' turn.
    std::vector<std::pair<int, int>> BoundarySides() const;
    bool OnBoundary(int n) const;
    // The node's neighbours across a boundary side (none for an inside node).
    std::vector<int> BoundaryNeighbours(int n) const;

    // Splits the side a-b at p (taken as it is); the new node, or -1 when a triangle would turn
    // over or the side is not in the mesh.
    // Loose: the triangles made need only keep the turn of the one split (a seed put on a
    // coarse triangulation's boundary, whose triangles the remeshing then brings to the surface).
    int SplitAt(int a, int b, const tri_Vec3& p, bool loose = false);
    // Puts the node at p as it is (a boundary node onto its seed).
    void MoveTo(int n, const tri_Vec3& p);
    // The node keeps no normal of the surface (a fixed node where the surface's parameterisation
    // collapses, whose evaluated normal points anywhere): its triangles are judged by their other
    // corners', as at a pole.
    void ForgetNormal(int n);
    // Moves node `from` onto node `to` along their side; false (nothing changed) when that would
    // turn a triangle over or leave the mesh other than a manifold.
    // A new node at p outside the boundary side a -> b (in the triangles' turn), joined to it by
    // a triangle turned as the one on the side; -1 when p is not beyond the side.
    int AttachAt(int a, int b, const tri_Vec3& p);
    // Loose as for a split. Across folds (loose only), where the node's fan holds triangles
    // turned over already, some may turn so long as no more turn against the fan's summed normal
    // than back with it.
    bool CollapseOnto(int from, int to, bool loose = false, bool acrossFolds = false);
    // Flips the inside sides at a boundary node away from it while the triangles keep their
    // turns, down to the one triangle on its two boundary sides where it can; the flips made.
    int ClearFan(int n);
    // Drops the node's one triangle when the side across it is an inside side (the node then
    // goes, that side on the boundary); false otherwise.
    bool CutEar(int n);
    // Takes a boundary node off along the boundary by first bringing an inside neighbour onto
    // it (where that neighbour stands past the chord the node's going would leave); false
    // (only such collapses as keep the mesh made) when the node stays.
    bool CollapseWithInsideNeighbour(int n, const std::vector<int>& along, bool acrossFolds);
    // Takes a boundary node off by emptying its fan, and with it every free inside node of the
    // emptied cavity's rim standing on its side of the chord its boundary neighbours leave (within
    // the chord's span), then filling the rim (the node's two boundary sides replaced by that
    // chord) by ears in the plane of the cavity's summed normal; false (nothing changed) when the
    // rim is not one loop, its ears do not fill it, or a triangle made would turn against the
    // cavity, have no height or stand on a side of the mesh outside it, or the cavity closes round
    // a node not taken.
    bool RefillWithout(int n);
    // Moves the node to p when its triangles keep their turns; false (nothing changed) otherwise.
    bool Relocate(int n, const tri_Vec3& p);

    // Remeshes to the size field (the length a side wants at a point): splits of sides longer
    // than 4/3 of it, collapses of sides shorter than 4/5, flips towards Delaunay on the surface,
    // smoothing; `rounds` such passes.
    void Remesh(const std::function<double(const tri_Vec3&)>& size, int rounds);
    // Flips towards Delaunay and smooths, without changing the nodes.
    void Improve(int rounds);
    // Takes away the free corners of the triangles flatter than `flatness` (height over the
    // longest side, as a part of it): each onto a corner of its triangle where every triangle
    // left keeps lying along the surface. Such a triangle is one no flip mends: its flat corner
    // stands on a boundary side, or in a row of nodes along one. The corners taken.
    int CollapseFlat(double flatness);

    // The living nodes renumbered from 0 (old number to new in `renumber`, -1 for gone ones) and
    // their triangles, turned as the mesh.
    void Pack(std::vector<tri_Vec3>& nodes, std::vector<std::array<int, 3>>& triangles, std::vector<int>& renumber) const;
    // The triangles that stray from the surface: more than 60 degrees off its normal at a corner
    // (more than the tilt of a boundary side's chord there, where that is steeper), or turned
    // against it (corners where it has none left out); one with no corner that has a normal,
    // turned against more of the triangles across its sides than with them.
    // `limit`: the least cosine a corner keeps (the remesher's own steps keep a half).
    int StrayTriangles(double limit = 0.5) const;
    // The smallest angle, degrees, of the living triangles.
    double SmallestAngle() const;

private:
    const tri_RemeshSurface& m_Surface;
    std::vector<tri_Vec3> m_X;
    std::vector<char> m_Fixed;
    std::vector<std::array<int, 3>> m_T;       // a dead triangle's first corner is -1
    std::vector<std::vector<int>> m_Around;    // triangles at each node
    std::vector<double> m_Size;                // the size field at each node (Remesh)
    std::vector<tri_Vec3> m_Normal;            // the surface's normal at each node
    std::vector<char> m_HasNormal;             // whether it has one there
    int m_Sign = 1;
    double m_LeastHeight = 1e-10;
    // A clock of the changes: when each node last moved, got or lost a triangle or was fixed,
    // and when a smoothing of it was last refused (0: not since it changed).
    std::uint64_t m_Clock = 0;
    std::vector<std::uint64_t> m_Touched;
    std::vector<std::uint64_t> m_Refused;

    void Touch(int n) { m_Touched[static_cast<std::size_t>(n)] = ++m_Clock; }
    // Whether the node, its triangles and their corners are as they were at the clock's `when`.
    bool UnchangedSince(int n, std::uint64_t when) const;
    bool SmoothOnce(int n, bool anyAngle);

    std::vector<int> SideTriangles(int a, int b) const;
    // How many triangles hold the side a-b (SideTriangles' count, without the list).
    int SideCount(int a, int b) const;
    bool Acceptable(const std::array<int, 3>& t, const tri_Vec3* moved, int movedNode, const tri_Vec3& before,
                    const tri_Vec3* movedNormal = nullptr) const;
    // How well the triangle lies along the surface: the least cosine of its normal against the
    // surface's at its corners; -2 when it has no area.
    double Alignment(const std::array<int, 3>& t) const;
    // A node at p, next to node `near` (-1: none known).
    void NewNode(const tri_Vec3& p, int near = -1);
    // The surface's normal at the node; `near`, a node whose foot the surface knows, or -1.
    void Resample(int n, int near = -1);
    int AddTriangle(const std::array<int, 3>& t);
    void KillTriangle(int t);
    void Replace(int t, const std::array<int, 3>& corners);
    std::vector<int> Ring(int n) const;
    std::vector<std::pair<int, int>> Sides() const;
    bool Flip(int a, int b, bool loose = false, bool anyAngle = false);
    bool Stray(int t, double limit = 0.5) const;
    int Repair();
    bool Smooth(int n, bool anyAngle = false);
    int FlipPass();
    void SmoothPass();
    double WorstAngleAround(int n, const tri_Vec3& at) const;
};
