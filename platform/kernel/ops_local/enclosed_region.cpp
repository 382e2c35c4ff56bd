// The region a solid's own crossing faces enclose, rebuilt as one solid.
#include "kernel/ops_local/enclosed_region.h"

#include <vector>

#include <BOPAlgo_MakerVolume.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRep_Builder.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/api_bracket.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/topology.h"

namespace {

// The cells the solid's faces bound once split where they cross; empty when they do not cross
// (one cell, no face split). A kernel error when the engine fails.
std::vector<TopoDS_Shape> SplitIntoCells(const TopoDS_Solid& solid) {
    // Every face an argument of its own: the engine intersects arguments with each other, never
    // an argument with itself.
    TopTools_ListOfShape args;
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next()) {
        args.Append(fx.Current());
        faces.push_back(fx.Current());
    }
    BOPAlgo_MakerVolume maker;
    maker.SetArguments(args);
    maker.SetRunParallel(Standard_False);
    maker.SetIntersect(Standard_True);
    maker.SetAvoidInternalShapes(Standard_True);
    maker.Perform();
    if (maker.HasErrors()) sys_error(kernel_err::API_FAILED);
    std::vector<TopoDS_Shape> cells;
    for (TopExp_Explorer ex(maker.Shape(), TopAbs_SOLID); ex.More(); ex.Next()) cells.push_back(ex.Current());
    bool split = false;
    for (const TopoDS_Shape& f : faces) split = split || !maker.Modified(f).IsEmpty();
    if (cells.size() <= 1 && !split) return {};
    if (cells.empty()) sys_error(kernel_err::API_FAILED);
    return cells;
}

// The cells joined into one solid, or null when they do not make one valid solid.
TopoDS_Shape Joined(const std::vector<TopoDS_Shape>& cells) {
    TopTools_ListOfShape first, rest;
    for (const TopoDS_Shape& c : cells) (first.IsEmpty() ? first : rest).Append(c);
    TopoDS_Shape joined = first.First();
    if (!rest.IsEmpty()) {
        BRepAlgoAPI_Fuse fuse;
        fuse.SetArguments(first);
        fuse.SetTools(rest);
        fuse.SetRunParallel(Standard_False);
        fuse.Build();
        if (!fuse.IsDone() || fuse.HasErrors()) return TopoDS_Shape();
        joined = fuse.Shape();
    }
    // The split's new edges can leave a loop open in its face's parameters by more than its
    // vertices' tolerance: the shape fixing closes it.
    ShapeFix_Shape fix(joined);
    fix.Perform();
    joined = fix.Shape();
    TopoDS_Shape solid;
    int solids = 0;
    for (TopExp_Explorer ex(joined, TopAbs_SOLID); ex.More(); ex.Next(), ++solids) solid = ex.Current();
    if (solids != 1 || !ops_occ::valid(solid) || !(ops_occ::volume(solid) > 0.0)) return TopoDS_Shape();
    return solid;
}

// A lump of one shell and no face inside it: several shells (solids side by side in one lump, or
// a void) and double-sided faces (cells sharing a face) hold regions of their own, which one
// region of the faces would run together.
bool OneRegion(const LUMP* lump) {
    if (!lump->shell() || lump->shell()->next()) return false;
    for (FACE* f : topo_edit::lump_faces(lump))
        if (f->sides() == DOUBLE_SIDED) return false;
    return true;
}

}  // namespace

outcome api_enclosed_region(BODY* body, BODY*& region, enclosed_region_report* report) {
    region = nullptr;
    enclosed_region_report facts;
    BODY* made = nullptr;
    API_BEGIN
        check_live(body);
        occ_body_converter conv;
        BRep_Builder bb;
        TopoDS_Compound all;
        bb.MakeCompound(all);
        int number = 0;
        for (LUMP* lump = body->lump(); lump; lump = lump->next()) {
            ++number;
            const TopoDS_Shape shape = conv.to_shape(lump);
            TopoDS_Shape keep = shape;
            if (shape.ShapeType() == TopAbs_SOLID && OneRegion(lump)) {
                const std::vector<TopoDS_Shape> cells =
                    ops_occ::guarded([&] { return SplitIntoCells(TopoDS::Solid(shape)); });
                if (!cells.empty()) {
                    keep = ops_occ::guarded([&] { return Joined(cells); });
                    if (keep.IsNull()) sys_error(kernel_err::API_FAILED, lump);
                    if (facts.rebuilt++ == 0) facts.first = number;
                    facts.volume_before += ops_occ::volume(shape);
                    facts.volume_after += ops_occ::volume(keep);
                }
            }
            bb.Add(all, keep);
        }
        facts.lumps = number;
        if (facts.rebuilt == 0) sys_error(kernel_err::BAD_ARGUMENT, body);
        made = ops_occ::guarded([&] { return occ_body_from_shape(all); });
        if (!made) sys_error(kernel_err::API_FAILED, body);
    API_END
    if (result.ok()) region = made;
    if (report) *report = facts;
    return result;
}
