#pragma once
// Settings of api_sweep_with_options. Angles are in radians.

#include "kernel/geom/spa_values.h"
#include "kernel/kernel_base.h"

class sweep_options {
public:
    sweep_options();

    // Corner treatment where the path has tangent breaks: 0 and 1 mitre the corner (the profile
    // is carried to the bisecting plane), 2 rounds it (the profile is rolled around the corner).
    void set_miter(int m) { miter_ = m; }
    int get_miter() const { return miter_; }
    // A closed profile sweeps into a solid (capped at both ends) when set; otherwise into a sheet.
    void set_solid(logical s) { solid_ = s; }
    logical get_solid() const { return solid_; }
    // A swept sheet is made double-sided (both sides outside).
    void set_two_sided(logical s) { two_sided_ = s; }
    logical get_two_sided() const { return two_sided_; }
    // Side of a face profile the sweep leaves on (1: the face's front, 0: its back); kept for
    // callers, the sweep always moves the profile along the path.
    void set_which_side(int s) { which_side_ = s; }
    int get_which_side() const { return which_side_; }
    // The profile grows (positive) or shrinks along the path as if its edges leaned outward by
    // this angle.
    void set_draft_angle(double a) { draft_ = a; }
    double get_draft_angle() const { return draft_; }
    // Total rotation of the profile about the path over its whole length.
    void set_twist_angle(double a) { twist_ = a; }
    double get_twist_angle() const { return twist_; }
    // Keeps the swept body separate from the profile's body (the profile stays as it was).
    void set_keep_profile(logical k) { keep_profile_ = k; }
    logical get_keep_profile() const { return keep_profile_; }

private:
    int miter_ = 0;
    logical solid_ = TRUE;
    logical two_sided_ = FALSE;
    int which_side_ = 1;
    double draft_ = 0.0;
    double twist_ = 0.0;
    logical keep_profile_ = FALSE;
};
