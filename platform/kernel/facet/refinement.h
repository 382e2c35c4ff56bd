#pragma once
// REFINEMENT: the settings that steer the faceter for the faces it is attached to (directly, or
// through an owner: shell, lump, body), and the process-wide default refinement.
//
// Settings (a value <= 0 switches a tolerance or limit off):
//   surface tolerance   largest distance between a facet and the surface (model units)
//   normal tolerance    largest angle between the surface normals at the nodes of one facet
//                       (degrees)
//   maximum edge length longest facet edge (model units)
//   grid aspect ratio   largest ratio of the sides of a grid cell (stored for the faceter's
//                       users; the triangle faceter does not build grids)
//   maximum grid lines  largest number of subdivisions of a face across its box: no facet edge is
//                       made shorter than the face box's diagonal / this number by refinement
//   grid mode, triangulation mode, surface mode: kept as given (the faceter always gives
//                       triangles)
//
// A refinement is shared by use count: attaching it to an entity (api_set_entity_refinement)
// takes a use, detaching drops one and frees it at zero. A refinement made with
// api_create_refinement and never attached is freed with lose().

#include "kernel/kernel_start.h"

// Triangulation modes.
enum AF_TRIANG_MODE { AF_TRIANG_NONE = 0, AF_TRIANG_ALL = 1, AF_TRIANG_FRINGE = 2 };
// Grid modes.
enum AF_GRID_MODE { AF_GRID_NONE = 0, AF_GRID_INTERIOR = 1, AF_GRID_TO_EDGES = 2, AF_GRID_ONE_DIR = 3 };
// Surface modes: the kind of surface a refinement of an entity applies to (the same codes as the
// surface kinds; 0 for every kind).
enum AF_SURF_MODE {
    AF_SURF_ALL = 0,
    AF_SURF_PLANE = 1,
    AF_SURF_CONE = 2,
    AF_SURF_SPHERE = 3,
    AF_SURF_TORUS = 4,
    AF_SURF_SPLINE = 5
};

class REFINEMENT : public ACIS_OBJECT {
public:
    REFINEMENT();
    REFINEMENT(const REFINEMENT& other);   // settings copied, no uses
    REFINEMENT& operator=(const REFINEMENT&) = delete;

    // --- use count
    void add();            // one more user
    void remove();         // one user fewer; frees itself at zero
    int use_count() const { return uses_; }
    void lose();           // frees itself when nobody uses it (no-op otherwise)

    // --- settings
    double get_surface_tol() const { return surface_tol_; }
    double get_normal_tol() const { return normal_tol_; }
    double get_max_edge_length() const { return max_edge_length_; }
    double get_grid_aspect_ratio() const { return grid_aspect_ratio_; }
    int get_max_grid_lines() const { return max_grid_lines_; }
    AF_GRID_MODE get_grid_mode() const { return grid_mode_; }
    AF_TRIANG_MODE get_triang_mode() const { return triang_mode_; }
    AF_SURF_MODE get_surf_mode() const { return surf_mode_; }

    void set_surface_tol(double t) { surface_tol_ = t; }
    void set_normal_tol(double degrees) { normal_tol_ = degrees; }
    void set_max_edge_length(double l) { max_edge_length_ = l; }
    void set_grid_aspect_ratio(double r) { grid_aspect_ratio_ = r; }
    void set_max_grid_lines(int n) { max_grid_lines_ = n; }
    void set_grid_mode(AF_GRID_MODE m) { grid_mode_ = m; }
    void set_grid_mode(int m) { grid_mode_ = static_cast<AF_GRID_MODE>(m); }
    void set_triang_mode(AF_TRIANG_MODE m) { triang_mode_ = m; }
    void set_triang_mode(int m) { triang_mode_ = static_cast<AF_TRIANG_MODE>(m); }
    void set_surf_mode(AF_SURF_MODE m) { surf_mode_ = m; }

    bool same_settings(const REFINEMENT& o) const;

private:
    ~REFINEMENT() = default;
    int uses_ = 0;
    double surface_tol_ = -1.0;
    double normal_tol_ = 15.0;
    double max_edge_length_ = 0.0;
    double grid_aspect_ratio_ = 0.0;
    int max_grid_lines_ = 512;
    AF_GRID_MODE grid_mode_ = AF_GRID_NONE;
    AF_TRIANG_MODE triang_mode_ = AF_TRIANG_ALL;
    AF_SURF_MODE surf_mode_ = AF_SURF_ALL;
};

// Holds one use of a refinement for as long as it lives (null allowed).
class refinement_ref {
public:
    refinement_ref() = default;
    explicit refinement_ref(REFINEMENT* r) : r_(r) { if (r_) r_->add(); }
    refinement_ref(const refinement_ref& o) : r_(o.r_) { if (r_) r_->add(); }
    refinement_ref& operator=(const refinement_ref& o) {
        if (o.r_) o.r_->add();
        if (r_) r_->remove();
        r_ = o.r_;
        return *this;
    }
    ~refinement_ref() { if (r_) r_->remove(); }
    REFINEMENT* get() const { return r_; }

private:
    REFINEMENT* r_ = nullptr;
};
