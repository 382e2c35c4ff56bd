#include "kernel/host/host_body.h"

#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/api_bracket.h"
#include "kernel/cells/ct_api.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

// The volumes a host shape holds: its solids, its closed shells outside solids, and the closed
// shells its loose faces sew into; with what is left (faces that close nothing, wires, edges).
struct host_volumes {
    std::vector<TopoDS_Shape> solids;
    TopoDS_Compound rest;
    bool any_rest = false;
};

TopoDS_Solid solid_of_shell(const TopoDS_Shell& shell) {
    BRepBuilderAPI_MakeSolid mk(shell);
    if (!mk.IsDone()) return TopoDS_Solid();
    TopoDS_Solid so = mk.Solid();
    // A shell read with its faces pointing in makes an inside-out solid: turn it outward.
    BRepLib::OrientClosedSolid(so);
    return so;
}

host_volumes volumes_of(const TopoDS_Shape& shape) {
    host_volumes v;
    BRep_Builder bb;
    bb.MakeCompound(v.rest);
    TopTools_IndexedMapOfShape in_volume;   // faces of a solid or of a closed shell
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
        v.solids.push_back(ex.Current());
        TopExp::MapShapes(ex.Current(), TopAbs_FACE, in_volume);
    }
    TopoDS_Compound loose;
    bb.MakeCompound(loose);
    int loose_faces = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SHELL, TopAbs_SOLID); ex.More(); ex.Next()) {
        const TopoDS_Shell sh = TopoDS::Shell(ex.Current());
        if (BRep_Tool::IsClosed(sh)) {
            const TopoDS_Solid so = solid_of_shell(sh);
            if (!so.IsNull()) {
                v.solids.push_back(so);
                TopExp::MapShapes(sh, TopAbs_FACE, in_volume);
            }
        }
    }
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
        if (!in_volume.Contains(ex.Current())) {
            bb.Add(loose, ex.Current());
            in_volume.Add(ex.Current());
            ++loose_faces;
        }
    if (loose_faces > 1) {
        // Faces that share no edges but meet along their boundaries: the closed shells they make
        // are volumes; the faces of open ones stay as they were read.
        BRepBuilderAPI_Sewing sew;
        sew.Add(loose);
        sew.Perform();
        bool closed_any = false;
        TopoDS_Compound open;
        bb.MakeCompound(open);
        for (TopExp_Explorer ex(sew.SewedShape(), TopAbs_SHELL); ex.More(); ex.Next()) {
            const TopoDS_Shell sh = TopoDS::Shell(ex.Current());
            const TopoDS_Solid so = BRep_Tool::IsClosed(sh) ? solid_of_shell(sh) : TopoDS_Solid();
            if (so.IsNull()) continue;
            v.solids.push_back(so);
            closed_any = true;
        }
        if (closed_any) {
            for (TopExp_Explorer ex(sew.SewedShape(), TopAbs_SHELL); ex.More(); ex.Next())
                if (!BRep_Tool::IsClosed(ex.Current())) {
                    bb.Add(v.rest, ex.Current());
                    v.any_rest = true;
                }
            for (TopExp_Explorer ex(sew.SewedShape(), TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) {
                bb.Add(v.rest, ex.Current());
                v.any_rest = true;
            }
            return v;
        }
    }
    if (loose_faces > 0) {
        bb.Add(v.rest, loose);
        v.any_rest = true;
    }
    return v;
}

// The body of several volumes: each a body of its own, united without regularising, so that
// volumes sharing a face become 3-D cells of one lump on either side of it and a volume read
// twice (a file holding the same solid as a solid and as a shell) becomes one cell.
BODY* cells_body(const host_volumes& v) {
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
        const host_volumes v = ops_occ::guarded([&] { return volumes_of(own); });
        // One volume or none: the shape as it is, faces and all.
        if (v.solids.size() <= 1) made = ops_occ::guarded([&] { return occ_body_from_shape(own); });
        else made = cells_body(v);
        if (!made) sys_error(kernel_err::API_FAILED);
    API_END
    if (result.ok()) body = made;
    return result;
}
