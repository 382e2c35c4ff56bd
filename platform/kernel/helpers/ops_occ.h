#pragma once
// Helpers for the modelling operations that run Open CASCADE algorithms (kernel .cpp files
// only: this header pulls in Open CASCADE). Failures of the engine become kernel errors.

#include <cstddef>
#include <vector>

#include <Standard_Failure.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/kernel_base.h"

class BODY;

namespace ops_occ {

// Runs f; an Open CASCADE exception becomes the kernel error `err` (on entity e). This is the
// one place where an engine failure turns into a kernel error: API_FAILED unless the operation
// has an error number of its own for failing (a sweep, a skin, a cover ...).
template <class F>
auto guarded(F&& f, err_mess_type err = kernel_err::API_FAILED, ENTITY* e = nullptr) -> decltype(f()) {
    try {
        return f();
    } catch (const Standard_Failure&) {
        sys_error(err, e);
    }
}

// Whether the shape passes Open CASCADE's validity check.
bool valid(const TopoDS_Shape& s);
// Number of edges of the shape's faces used by exactly one face (not counting seams and
// degenerate edges).
int free_edge_count(const TopoDS_Shape& s);
// The same count from a shape's map of its edges to their faces (TopExp::MapShapesAndAncestors).
int free_edge_count(const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces);
// Volume of the solids of the shape (0 for none).
double volume(const TopoDS_Shape& s);
// Whether the shape holds at least one face (solid ones, sheets, free faces).
bool has_faces(const TopoDS_Shape& s);
// The pieces the faces make, joined through the edges they share (degenerate edges join
// nothing): for each face the number of its piece, pieces numbered from 0 in the order of their
// first face; count gets how many there are.
std::vector<std::size_t> face_pieces(const std::vector<TopoDS_Shape>& faces, std::size_t& count);

}  // namespace ops_occ
