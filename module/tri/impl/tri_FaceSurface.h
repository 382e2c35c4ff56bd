#pragma once
// A face as the surface roads see it (tri_FineFaceRoad, tri_FrontFaceRoad): feet and normals on
// its surface from the geometric model, through the surface's parameters (a plane's at once),
// and the size a side wants at a point of it.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "tri/impl/tri_FaceFeet.h"
#include "tri/impl/tri_SideGrid.h"
#include "tri/impl/tri_SurfaceRemesher.h"

class gml_FaceGI;
class tri_SizeLimit;
class vtp_Face;

inline tri_Vec3 tri_Of(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }
inline gsl_Point tri_At(const tri_Vec3& p) { return gsl_Point(p[0], p[1], p[2]); }
inline double tri_Distance(const tri_Vec3& a, const tri_Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The foot is not classified against the face: the roads keep their triangles turned along the
// surface, so a node stays within the triangles round it, which cover the face; and the kernel's
// classification costs as much as the rest of the meshing on a face of many edges. A virtual
// face of several has no one parameter plane: its feet and normals come from the face among
// them that holds the foot.
//
// On a spline face the feet come through tri_FaceFeet: a point near a node gets
// its foot from the node's, and a node's normal and size are read at its foot's parameters.
class tri_FaceSurface : public tri_RemeshSurface {
public:
    // `size`: the element size, by which a virtual face of several has no normal on a round of
    // under half of it (see the .cpp); 0 keeps every normal.
    explicit tri_FaceSurface(const gml_FaceGI& face, double size = 0.0);
    bool Project(const tri_Vec3& point, tri_Vec3& foot) const override;
    bool Normal(const tri_Vec3& point, tri_Vec3& normal) const override;
    bool ProjectNear(const tri_Vec3& point, const tri_Vec3& near, tri_Vec3& foot) const override;
    bool NormalNear(const tri_Vec3& point, const tri_Vec3& near, tri_Vec3& normal) const override;
    // The parameters of the point's foot on a spline face: false on any other, whose feet cost
    // little to find again.
    bool Parameters(const tri_Vec3& point, double& u, double& v) const;
    // The same only where they are kept (the point a foot this surface handed out): no search.
    bool KnownParameters(const tri_Vec3& point, double& u, double& v) const;

private:
    const gml_FaceGI& m_Face;
    const vtp_Face* m_Virtual;  // the face when it is a virtual face of several, else null
    double m_Size;
    bool m_Plane = false;
    tri_Vec3 m_Root{}, m_Normal{};
    std::unique_ptr<tri_FaceFeet> m_Feet;  // on the faces it serves
};

// Whether two neighbours of a steps-by-steps grid over the face's parameter box, both within the
// face, have surface normals pointing apart: the surface turns inside out there (a loft whose
// section loops pass through themselves and come out wound the other way), which no
// triangulation lying on it can follow. False on a sound surface, and on a virtual face of
// several (no one parameter box).
bool tri_TurnsInsideOut(const gml_FaceGI& face, int steps);

// The size a side wants at a point of a face: `inside` (the element size, held on a curved face to
// the sag limit), held where the surface bends more than at its boundary to the sag limit too and
// to a turn of the normal of at most half a radian per side (down to a quarter of `inside`:
// towards a cone's apex the bend grows without end), and graded up from the spacing of the
// boundary points at half a unit of size per unit of distance.
class tri_FaceSizeField {
public:
    // The boundary points and, for each edge, its points in order (tri_FaceBoundaryPoints).
    // `surface`, the face's (may be null), gives the parameters of the points it has feet for.
    // `limit` (may be null) bounds the size from outside the face (tri_SizeLimit).
    tri_FaceSizeField(const gml_FaceGI& face, double size, double sag, double inside, const std::vector<gsl_Point>& points,
                      const std::vector<std::vector<int>>& chains, const tri_FaceSurface* surface = nullptr,
                      const tri_SizeLimit* limit = nullptr);
    double operator()(const tri_Vec3& x) const;
    // Each boundary point's spacing: the distance to its nearest neighbour along its edges, at
    // most the size.
    const std::vector<double>& Spacing() const { return m_Spacing; }

private:
    const gml_FaceGI& m_Face;
    const tri_FaceSurface* m_Surface;
    const tri_SizeLimit* m_Limit;
    double m_Size, m_Sag, m_Inside;
    bool m_Planar;
    std::vector<double> m_Spacing;
    std::vector<std::pair<tri_Vec3, double>> m_Anchors;
    // The anchors by place, each as a segment (i, i) of no length, on a face of many; and their
    // least spacing. An anchor lowers the size at a point only within (size - least) / grading.
    tri_SideGrid m_Near;
    bool m_ByPlace = false;
    double m_LeastSpacing = 0.0;
};
