// What the engine's Booleans change in place on the shapes they are given, noted so that it can
// be put back. For the kernel's .cpp files only (the roll-back of the operands here, the result of a
// failed unification in ops_bool/): it pulls in Open CASCADE headers.
//
// A Boolean widens tolerances of its arguments' edges and vertices, adds p-curves to their
// edges, sets their ranges and flags again, and a same-domain unification that fails half-way
// can leave a face without a wire or a wire without an edge: all of that is state of the
// TShapes themselves (tolerances, representations, flags, the list of sub-shapes), not of the
// geometry they point to, which the engine replaces rather than changes. Noting that state is a
// walk over the shapes and a note of their small records (an edge's representations held, with
// what of them can be set in place); the geometry stays shared.
#pragma once

#include <memory>

#include <TopoDS_Shape.hxx>

class occ_tshape_state {
public:
    occ_tshape_state();
    ~occ_tshape_state();
    occ_tshape_state(const occ_tshape_state&) = delete;
    occ_tshape_state& operator=(const occ_tshape_state&) = delete;

    // Notes the state of the shape's TShape and of those below it, each once.
    void add(const TopoDS_Shape& shape);
    // Puts every noted TShape back in the state it was noted in.
    void restore() const;
    // How many TShapes are noted.
    std::size_t size() const;

private:
    struct records;
    std::unique_ptr<records> r_;
};
