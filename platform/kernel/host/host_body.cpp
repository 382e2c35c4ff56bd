#include "kernel/host/host_body.h"

#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"

outcome api_body_from_host_shape(const TopoDS_Shape& shape, BODY*& body) {
    body = nullptr;
    BODY* made = nullptr;
    API_BEGIN
        if (shape.IsNull()) sys_error(kernel_err::NULL_ENTITY);
        if (!TopExp_Explorer(shape, TopAbs_FACE).More() && !TopExp_Explorer(shape, TopAbs_EDGE).More())
            sys_error(kernel_err::BAD_ARGUMENT);
        made = ops_occ::guarded([&] { return occ_body_from_shape(shape); });
        if (!made) sys_error(kernel_err::API_FAILED);
    API_END
    if (result.ok()) body = made;
    return result;
}
