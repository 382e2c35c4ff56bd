/*
 * Lets a REFINEMENT manage its own lifetime by use count, and copies and compares its settings.
 */
#include "kernel/facet/refinement.h"

REFINEMENT::REFINEMENT() = default;

REFINEMENT::REFINEMENT(const REFINEMENT& o)
    : ACIS_OBJECT(),
      uses_(0),
      surface_tol_(o.surface_tol_),
      normal_tol_(o.normal_tol_),
      max_edge_length_(o.max_edge_length_),
      grid_aspect_ratio_(o.grid_aspect_ratio_),
      max_grid_lines_(o.max_grid_lines_),
      grid_mode_(o.grid_mode_),
      triang_mode_(o.triang_mode_),
      surf_mode_(o.surf_mode_) {}

void REFINEMENT::add() { ++uses_; }

// The object may be gone on return, so the caller must not touch it after giving up its use.
void REFINEMENT::remove() {
    if (--uses_ <= 0) delete this;
}

void REFINEMENT::lose() {
    if (uses_ <= 0) delete this;
}

// Compares exactly, without tolerance; the use count is left out.
bool REFINEMENT::same_settings(const REFINEMENT& o) const {
    return surface_tol_ == o.surface_tol_ && normal_tol_ == o.normal_tol_ && max_edge_length_ == o.max_edge_length_ &&
           grid_aspect_ratio_ == o.grid_aspect_ratio_ && max_grid_lines_ == o.max_grid_lines_ &&
           grid_mode_ == o.grid_mode_ && triang_mode_ == o.triang_mode_ && surf_mode_ == o.surf_mode_;
}
