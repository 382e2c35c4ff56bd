#pragma once
// The free face mesher's road through the face's parameter plane: the conforming Delaunay
// triangulation of the face, stretched to its virtual plane, is the start mesh; its boundary
// points go onto the edges' curves (tri_ParamPlaneRoadBoundary.cpp), the triangle refiner fills
// the inside to the size, held on a curved face to the surface's sag, and the nodes are mapped
// back to the surface (tri_ParamPlaneRoadSurface.cpp).
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "tri/impl/tri_GradedSize.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_SizeLimit.h"

class dtr_DelPoint;
class dtr_Triang2D;
class gml_CoedgeGI;
class gml_FaceGI;

class tri_ParamPlaneRoad {
public:
    using SeedMap = std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>>;
    // size, sag and area as tri_FreeFaceMesher takes them; claim: each place on an edge takes only
    // the triangulation point nearest it (tri_FreeFaceMesher::SetOneClaimPerPlace); smallest: the
    // smallest size inside (model units).
    tri_ParamPlaneRoad(const gml_FaceGI* face, double size, double sag, double area, const SeedMap* seeds, bool claim,
                       double smallest)
        : m_Face(face), m_Size(size), m_Sag(sag), m_Area(area), m_Seeds(seeds), m_Claim(claim), m_Smallest(smallest) {}

    void SetSizeLimit(const tri_SizeLimit* limit) { m_Limit = limit && !limit->Empty() ? limit : nullptr; }

    // The packed mesh as tri_FreeFaceMesher hands it out, with each node's parameters; false with
    // the reason in why.
    bool Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles, std::vector<char>& boundary,
             std::vector<std::array<double, 2>>& params, std::string& why);

private:
    // The rate at which the size grows back to the element size away from boundary sides whose
    // nodes lie closer (per unit of distance): gentle enough that the triangles between keep their
    // angles, steep enough that a finely noded hole costs only a band around it.
    // On the plate of a hundred holes held to an area bound of 1e-4 at a hundred thousand triangles a
    // rate of 0.25 keeps every angle above 30 degrees; 0.3 lets a few fall to 28. Held to 1e-5 the
    // same: 0.3 leaves a few at 28 degrees at a hundred thousand, 0.35 one at 29.97 at half a
    // million, after the swaps of the thin elements the smoothing leaves (Run).
    static constexpr double kSizeGrowth = 0.25;

    // The affine map between a face's parameters and its virtual plane: X = (u - Ou) * Su (the
    // unwrapping translate of a periodic face is part of u here), the same for every point.
    struct Plane {
        double su = 1.0, sv = 1.0, ou = 0.0, ov = 0.0;
        double U(double x) const { return x / su + ou; }
        double V(double y) const { return y / sv + ov; }
        double X(double u) const { return (u - ou) * su; }
        double Y(double v) const { return (v - ov) * sv; }
    };

    // A boundary side of the start mesh on its coedge, with the parameters of its ends.
    struct Piece {
        int a, b;
        double ta, tb;
    };

    // What Pack reads: the refiner's mesh, or the result its flat passes handed out (the mesh's
    // own slots first, the same nodes in them, then the interior nodes made).
    struct MeshSource {
        const tri_MeshRefiner& r;
        int LastNode() const { return r.LastNode(); }
        bool Present(int n) const { return r.Node(n) != nullptr; }
        bool Interior(int n) const { return r.BackgroundMesh()->NodeType(n) == bgm_INTERIOR_NODE; }
        double X(int n) const { return r.NodeCoord(n).X(); }
        double Y(int n) const { return r.NodeCoord(n).Y(); }
        int LastElement() const { return r.LastElement(); }
        int Elements() const { return r.NumElements(); }
        bool HasElement(int e) const { return r.Element(e) != nullptr; }
        int ElemNode(int e, int k) const { return r.ElemNode(e, k); }
    };
    struct PlaneSource {
        const tri_MeshRefiner& r;
        const tri_MeshRefiner::PlaneMesh& m;
        const tri_MeshRefiner::PlaneNode& N(int n) const { return m.nodes[static_cast<std::size_t>(n)]; }
        const tri_MeshRefiner::PlaneElem& E(int e) const { return m.elements[static_cast<std::size_t>(e)]; }
        int LastNode() const { return static_cast<int>(m.nodes.size()) - 1; }
        bool Present(int n) const { return N(n).present != 0; }
        bool Interior(int n) const { return N(n).type == bgm_INTERIOR_NODE; }
        double X(int n) const { return N(n).x; }
        double Y(int n) const { return N(n).y; }
        int LastElement() const { return static_cast<int>(m.elements.size()) - 1; }
        int Elements() const {
            return static_cast<int>(std::count_if(m.elements.begin(), m.elements.end(),
                                                  [](const tri_MeshRefiner::PlaneElem& t) { return t.Exists(); }));
        }
        bool HasElement(int e) const { return E(e).Exists(); }
        int ElemNode(int e, int k) const { return E(e).n[k]; }
    };

    // The unwrapped parameters of a triangulation point (what its virtual coordinates stand for).
    static gsl_Point Unwrapped(const dtr_DelPoint* p);

    // The road's start and sizes (tri_ParamPlaneRoad.cpp).
    void Grade();
    void GradeFromSides();
    bool FloorBinds() const;
    void ReserveForSize();
    bool Start(dtr_Triang2D& t, std::string& why);

    // The boundary nodes on the edges' curves (tri_ParamPlaneRoadBoundary.cpp).
    bool Boundary(dtr_Triang2D& t, std::string& why);
    static double Bend(const gml_CoedgeGI* c, const std::vector<Piece>& pieces, double& length);
    void HoldChordsToArea(gml_CoedgeGI* const* coedges, int count, const std::vector<std::vector<Piece>>& pieces);
    void Record(int node, const gsl_Point& at, double size);
    static bool Order(const dtr_Triang2D& t, std::vector<Piece>& pieces);
    std::vector<double> Places(const gml_CoedgeGI* c, double start, double total, double curvature,
                               std::vector<const gsl_Point*>& exact) const;
    bool Chain(dtr_Triang2D& t, const gml_CoedgeGI* c, std::vector<Piece>& pieces, std::string& why);
    bool DeleteStuck();
    bool MoveOntoCurve(int node, const gsl_Point& plane);

    // The way back to the surface (tri_ParamPlaneRoadSurface.cpp).
    gsl_Point OnSurface(const gsl_Point& x) const;
    // Whether HoldToSurface has anything to do: a curved face held to a sag.
    bool HoldsToSurface() const;
    bool Across(int e, const gsl_Point (&corner)[3]) const;
    void HoldToSurface();
    template <class Source>
    void Pack(const Source& r, std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles,
              std::vector<char>& boundary, std::vector<std::array<double, 2>>& params);

    const gml_FaceGI* m_Face;
    double m_Size;
    double m_Sag;
    double m_Area;
    const SeedMap* m_Seeds;
    bool m_Claim;
    double m_Smallest;  // model units
    const tri_SizeLimit* m_Limit = nullptr;  // model units
    // The largest sag of a boundary chord (model units): the sag limit of the size, held on a
    // planar face to what its area bound allows (Boundary).
    double m_ChordSag = 0.0;
    double m_VirtualSize = 0.0;
    // The size inside, in the virtual plane's units: the element size, held on a curved face to
    // the side whose sag against the surface is the limit where the surface bends most.
    double m_InsideSize = 0.0;
    double m_VirtualArea = 0.0;  // of the start mesh, in the virtual plane
    Plane m_Plane;
    std::unique_ptr<btr_Mesh> m_Mesh;
    tri_MeshRefiner m_Refiner;
    // Boundary nodes' points on the surface, by refiner node (the triangulation's and the curves').
    std::vector<gsl_Point> m_OnCurve;
    std::vector<char> m_HasCurvePoint;
    std::vector<double> m_BoundarySize;  // by node, in the virtual plane's units
    std::vector<int> m_Stuck;            // triangulation points on edges that could not move to a place
    std::vector<std::pair<int, gsl_Point>> m_OffPlace;  // nodes put on a chord, with their places
    tri_GradedSize m_Graded{0.0, kSizeGrowth};
    tri_GradedSize m_Cap{0.0, kSizeGrowth};  // the size limit in the plane (SetSizeLimit)
};
