#pragma once
// How far a face stands from the rest of its body, along the face's normal both ways, measured
// to the display facets of the body's other faces: a wall's thickness behind the face or an
// opening's width in front of it. A chord of a curved face may sag no further than a share of
// that, or it cuts through a thin wall and the elements enclose the wrong volume.

#include <set>
#include <utility>
#include <vector>

struct cax_DisplayMesh;

class FacetGaps {
public:
    // The facets, and by face (1-based) the ranges of its triangles in them (FacetsOfModel's);
    // the facets must outlive this. A reach above 0 counts only gaps up to it, and the facets
    // are sorted into a grid so that a line meets only those in the cells it passes through
    // near its point (a part of many faces has a couple of hundred thousand facets); 0 counts
    // any gap, every facet tried.
    FacetGaps(const cax_DisplayMesh* facets, const std::vector<std::vector<std::pair<int, int>>>* ranges,
              double reach = 0.0);
    // The shortest distance over the points (three doubles each) and their normals (three
    // doubles each, of any length) to a triangle of another face than `face` that the line
    // through the point along the normal meets (within the reach); 0 when none is met (or there
    // are no facets).
    // With met, the other faces so met are added to it. With ahead, the shortest of those
    // distances in front of the points alone (along their normals' own way; 0 for none).
    double Gap(int face, const std::vector<double>& points, const std::vector<double>& normals,
               std::set<int>* met = nullptr, double* ahead = nullptr) const;
    // The nearest triangle of another face than `face` that the line through the point p meets
    // behind it, against the unit direction d (into the body, where d is the face's outward
    // normal), within the reach: its distance, 0 when none is met; its face in `met` (0 for a
    // triangle of no face) and the triangle in `triangle` (-1 for none).
    double Behind(int face, const double p[3], const double d[3], int* met = nullptr, int* triangle = nullptr) const;

private:
    const cax_DisplayMesh* m_Facets;
    int m_Faces = 0;
    std::vector<int> m_Face;  // by triangle: its face (1-based), 0 for none
    double m_Reach = 0.0;
    // The grid (reach above 0): its corner, cell side and counts, and each cell's triangles.
    double m_Corner[3] = {0, 0, 0};
    double m_Cell = 0.0;
    int m_Count[3] = {0, 0, 0};
    std::vector<int> m_First;  // cell c's triangles are m_Items[m_First[c] .. m_First[c + 1])
    std::vector<int> m_Items;

    int CellIndex(int i, int j, int k) const { return (k * m_Count[1] + j) * m_Count[0] + i; }
    void Sort();
    // Each triangle that may meet the line through p along the unit direction d within the
    // reach (every triangle without one), to offer(t); a triangle may come more than once. With
    // behindOnly, the stretch behind p alone.
    template <class Offer>
    void Walk(const double p[3], const double d[3], Offer offer, bool behindOnly = false) const;
};
