#include "kernel/host/host_body.h"

#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/cells/ct_api.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_volumes.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

// The body of several volumes: each a body of its own, united without regularising, so that
// volumes sharing a face become 3-D cells of one lump on either side of it and a volume read
// twice (a file holding the same solid as a solid and as a shell) becomes one cell.
BODY* cells_body(const occ_volumes& v) {
    auto body_of = [](const TopoDS_Shape& s) { return ops_occ::guarded([&] { return occ_body_from_shape(s); }); };
    BODY* out = body_of(v.solids.front());
    for (std::size_t i = 1; i < v.solids.size(); ++i) check_outcome(api_boolean(body_of(v.solids[i]), out, NONREG_UNION));
    if (v.any_rest) check_outcome(api_boolean(body_of(v.rest), out, NONREG_UNION));
    check_outcome(api_ct_attach(out));
    return out;
}

// The host's shape with TShapes and geometry of its own. The body's faces, edges and vertices
// keep the shapes they were made from and hand them to the engine as operands, and the engine
// changes operands in place (the face unification after a Boolean rewrites p-curves of the
// faces it keeps, even when the Boolean is then refused): nothing done to the body may reach
// the host's shape.
TopoDS_Shape own_copy(const TopoDS_Shape& shape) {
    BRepBuilderAPI_Copy dup(shape, Standard_True, Standard_False);
    if (!dup.IsDone()) sys_error(kernel_err::API_FAILED);
    return dup.Shape();
}

}  // namespace

outcome api_body_from_host_shape(const TopoDS_Shape& shape, BODY*& body) {
    body = nullptr;
    BODY* made = nullptr;
    API_BEGIN
        if (shape.IsNull()) sys_error(kernel_err::NULL_ENTITY);
        if (!TopExp_Explorer(shape, TopAbs_FACE).More() && !TopExp_Explorer(shape, TopAbs_EDGE).More())
            sys_error(kernel_err::BAD_ARGUMENT);
        const TopoDS_Shape own = ops_occ::guarded([&] { return own_copy(shape); });
        const occ_volumes v = ops_occ::guarded([&] { return occ_volumes_of(own); });
        // One volume or none: the shape as it is, faces and all.
        if (v.solids.size() <= 1) made = ops_occ::guarded([&] { return occ_body_from_shape(own); });
        else made = cells_body(v);
        if (!made) sys_error(kernel_err::API_FAILED);
    API_END
    if (result.ok()) body = made;
    return result;
}
