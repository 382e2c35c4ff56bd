// The region a solid's own crossing faces enclose, rebuilt as one solid.
#include "kernel/ops_local/enclosed_region.h"

#include <vector>

#include <BOPAlgo_MakerVolume.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>

#include "kernel/api_bracket.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_local/touching_lines.h"
#include "kernel/topology.h"

namespace {

// The cells the solid's faces bound once split where they cross; empty when they do not cross
// (one cell, no face split). A kernel error when the engine fails. The engine intersects
// arguments with each other, never an argument with itself: with no faces named, every face is an
// argument of its own and every pair of faces whose boxes meet is intersected, neighbours along
// their edges too, which on a part of a thousand faces costs far more than the crossings. Named
// faces (those near where a crossing was seen) are each an argument and the rest one argument
// together: every crossing with a named face is then found, at the cost of those faces alone.
std::vector<TopoDS_Shape> SplitIntoCells(const TopoDS_Solid& solid, const TopTools_MapOfShape& named) {
    TopTools_ListOfShape args;
    std::vector<TopoDS_Shape> faces;
    BRep_Builder bb;
    TopoDS_Compound rest;
    bb.MakeCompound(rest);
    bool restUsed = false;
    for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next()) {
        faces.push_back(fx.Current());
        if (named.IsEmpty() || named.Contains(fx.Current())) {
            args.Append(fx.Current());
        } else {
            bb.Add(rest, fx.Current());
            restUsed = true;
        }
    }
    if (restUsed) args.Append(rest);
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

// The shape's one solid when it is valid, of positive volume (into `volume`) and the shape's only
// solid; else null.
TopoDS_Shape SoleValidSolid(const TopoDS_Shape& shape, double& volume) {
    TopoDS_Shape solid;
    int solids = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next(), ++solids) solid = ex.Current();
    if (solids != 1 || !ops_occ::valid(solid)) return TopoDS_Shape();
    volume = ops_occ::volume(solid);
    return volume > 0.0 ? solid : TopoDS_Shape();
}

// The shape as one valid solid of positive volume (into `volume`), or null. The split's new edges
// can leave a loop open in its face's parameters by more than its vertices' tolerance: where the
// shape is not valid as it is, the shape fixing closes it.
TopoDS_Shape OneValidSolid(const TopoDS_Shape& shape, double& volume) {
    const TopoDS_Shape solid = SoleValidSolid(shape, volume);
    if (!solid.IsNull()) return solid;
    ShapeFix_Shape fix(shape);
    fix.Perform();
    return SoleValidSolid(fix.Shape(), volume);
}

// The cells joined into one solid (its volume into `volume`), or null when they do not make one
// valid solid.
TopoDS_Shape Joined(const std::vector<TopoDS_Shape>& cells, double& volume) {
    if (cells.size() == 1) return OneValidSolid(cells.front(), volume);
    TopTools_ListOfShape first, rest;
    for (const TopoDS_Shape& c : cells) (first.IsEmpty() ? first : rest).Append(c);
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(first);
    fuse.SetTools(rest);
    fuse.SetRunParallel(Standard_False);
    fuse.Build();
    if (!fuse.IsDone() || fuse.HasErrors()) return TopoDS_Shape();
    return OneValidSolid(fuse.Shape(), volume);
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

namespace {

// The region of each lump whose faces cross, the faces of `named` (when not empty) the only ones
// intersected each on its own; into `all`, every other lump as it was.
void RebuildLumps(BODY* body, const std::vector<FACE*>& named, bool touching, occ_body_converter& conv,
                  TopoDS_Compound& all, enclosed_region_report& facts) {
    BRep_Builder bb;
    bb.MakeCompound(all);
    facts = enclosed_region_report();
    int number = 0;
    for (LUMP* lump = body->lump(); lump; lump = lump->next()) {
        ++number;
        // A copy of the lump's shape without the facets an earlier faceting left on its faces:
        // the engine's split reads a face's facets where it has them, so that the region found
        // (or not) depended on which faces had been faceted before, and how finely.
        const TopoDS_Shape original = conv.to_shape(lump);
        BRepBuilderAPI_Copy copy(original, Standard_False, Standard_False);
        if (!copy.IsDone()) sys_error(kernel_err::API_FAILED, lump);
        const TopoDS_Shape shape = copy.Shape();
        TopoDS_Shape keep = shape;
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(original, TopAbs_FACE, own);
        TopTools_MapOfShape faces;
        for (FACE* f : named) {
            const TopoDS_Shape face = conv.shape_of(f);
            if (!face.IsNull() && own.Contains(face)) faces.Add(copy.ModifiedShape(face));
        }
        // A lump with none of the named faces holds none of the crossings seen.
        bool mine = named.empty();
        for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More() && !mine; fx.Next()) mine = faces.Contains(fx.Current());
        if (mine && shape.ShapeType() == TopAbs_SOLID && OneRegion(lump)) {
            const std::vector<TopoDS_Shape> cells =
                ops_occ::guarded([&] { return SplitIntoCells(TopoDS::Solid(shape), faces); });
            // Where the region touches itself along a line, the faces on both sides are split
            // along it. The split that finds the region leaves such lines INTERNAL edges of the
            // faces they lie in (a pin resting against a wall once the faces crossing it are
            // cut), so a region rebuilt has its lines split at once, asked or not: left, its
            // mesh would cross where the pin's nodes lie on the wall's triangles, and the
            // rebuild would have to run again for them. A solid read with such lines holds
            // them whether it crosses or not: those are split only when asked.
            // Each solid's volume is measured once (on a solid of many round faces that costs as
            // much as the split): `after` follows the solid kept.
            int split = 0;
            double after = 0.0;
            if (!cells.empty()) {
                keep = ops_occ::guarded([&] { return Joined(cells, after); });
                if (keep.IsNull()) sys_error(kernel_err::API_FAILED, lump);
                keep = ops_occ::guarded([&] { return split_at_touching_lines(keep, &split, &after); });
            } else if (touching) {
                keep = ops_occ::guarded([&] { return split_at_touching_lines(shape, &split, &after); });
            }
            facts.split_at_touching += split;
            if (!cells.empty() || split > 0) {
                if (facts.rebuilt++ == 0) facts.first = number;
                facts.volume_before += ops_occ::volume(shape);
                facts.volume_after += after;
            }
        }
        bb.Add(all, keep);
    }
    facts.lumps = number;
}

}  // namespace

outcome api_enclosed_region(BODY* body, BODY*& region, enclosed_region_report* report, const std::vector<FACE*>& near,
                            bool touching) {
    region = nullptr;
    enclosed_region_report facts;
    BODY* made = nullptr;
    API_BEGIN
        check_live(body);
        occ_body_converter conv;
        TopoDS_Compound all;
        RebuildLumps(body, near, touching, conv, all, facts);
        // The crossings need not be those near the faces named: when none is, every face is asked.
        if (facts.rebuilt == 0 && !near.empty()) RebuildLumps(body, {}, touching, conv, all, facts);
        if (facts.rebuilt == 0) sys_error(kernel_err::BAD_ARGUMENT, body);
        made = ops_occ::guarded([&] { return occ_body_from_shape(all); });
        if (!made) sys_error(kernel_err::API_FAILED, body);
    API_END
    if (result.ok()) region = made;
    if (report) *report = facts;
    return result;
}
