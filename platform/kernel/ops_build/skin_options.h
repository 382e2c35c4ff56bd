#pragma once
// Settings of the skinning and lofting interfaces (api_create_si, api_create_li).

#include "kernel/kernel_base.h"

class skin_options {
public:
    skin_options();

    // Parameterise the sections by arc length (otherwise by their own parameters).
    void set_arc_length(logical v) { arc_length_ = v; }
    logical get_arc_length() const { return arc_length_; }
    // Rotate the sections' start points so that the surface does not twist.
    void set_no_twist(logical v) { no_twist_ = v; }
    logical get_no_twist() const { return no_twist_; }
    // Run every section in the same direction as the first.
    void set_align(logical v) { align_ = v; }
    logical get_align() const { return align_; }
    // Replace surfaces by planes, cones ... where they are ones.
    void set_simplify(logical v) { simplify_ = v; }
    logical get_simplify() const { return simplify_; }
    // Take the end tangents perpendicular to the sections.
    void set_perpendicular(logical v) { perpendicular_ = v; }
    logical get_perpendicular() const { return perpendicular_; }
    // Cap closed end sections into a solid.
    void set_solid(logical v) { solid_ = v; }
    logical get_solid() const { return solid_; }
    // Close the loft from the last section back to the first.
    void set_closed(logical v) { closed_ = v; }
    logical get_closed() const { return closed_; }
    // Guide curves steer the surface without making edges of their own.
    void set_virtualGuides(logical v) { virtual_guides_ = v; }
    logical get_virtualGuides() const { return virtual_guides_; }

private:
    logical arc_length_ = FALSE;
    logical no_twist_ = TRUE;
    logical align_ = TRUE;
    logical simplify_ = TRUE;
    logical perpendicular_ = FALSE;
    logical solid_ = TRUE;
    logical closed_ = FALSE;
    logical virtual_guides_ = FALSE;
};
