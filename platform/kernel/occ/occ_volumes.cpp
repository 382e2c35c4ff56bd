// The volumes of a shape read from outside (see occ_volumes.h).
#include "kernel/occ/occ_volumes.h"

#include <algorithm>
#include <cmath>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

namespace {

TopoDS_Solid solid_of_shell(const TopoDS_Shell& shell) {
    BRepBuilderAPI_MakeSolid mk(shell);
    if (!mk.IsDone()) return TopoDS_Solid();
    TopoDS_Solid so = mk.Solid();
    // A shell read with its faces pointing in makes an inside-out solid: turn it outward.
    BRepLib::OrientClosedSolid(so);
    return so;
}

// What tells two volumes apart: their measure, centre and box.
struct volume_print {
    double volume = 0.0;
    gp_Pnt centre;
    double box[6] = {0, 0, 0, 0, 0, 0};
};

volume_print print_of(const TopoDS_Shape& solid) {
    volume_print p;
    GProp_GProps g;
    BRepGProp::VolumeProperties(solid, g);
    p.volume = std::fabs(g.Mass());
    p.centre = g.CentreOfMass();
    Bnd_Box bb;
    BRepBndLib::Add(solid, bb);
    if (!bb.IsVoid()) bb.Get(p.box[0], p.box[1], p.box[2], p.box[3], p.box[4], p.box[5]);
    return p;
}

// One volume read twice over: the same measure, centre and box, to a millionth of its size
// (a shell or faces repeating a solid differ from it by the reader's tolerances alone).
bool same_volume(const volume_print& a, const volume_print& b) {
    const double size = std::hypot(a.box[3] - a.box[0], a.box[4] - a.box[1], a.box[5] - a.box[2]);
    const double tol = 1e-6 * std::max(size, 1e-9);
    if (std::fabs(a.volume - b.volume) > 1e-6 * std::max(a.volume, b.volume)) return false;
    if (a.centre.Distance(b.centre) > tol) return false;
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a.box[i] - b.box[i]) > 1e3 * tol) return false;   // boxes are loose
    return true;
}

// Whether the shape holds faces in more than one way: in solids, in shells outside solids, or as
// faces outside shells.
bool faces_held_several_ways(const TopoDS_Shape& shape) {
    const bool in_solids = TopExp_Explorer(shape, TopAbs_SOLID).More();
    const bool in_shells = TopExp_Explorer(shape, TopAbs_SHELL, TopAbs_SOLID).More();
    const bool loose = TopExp_Explorer(shape, TopAbs_FACE, TopAbs_SHELL).More();
    return (in_solids ? 1 : 0) + (in_shells ? 1 : 0) + (loose ? 1 : 0) > 1;
}

}  // namespace

occ_volumes occ_volumes_of(const TopoDS_Shape& shape) {
    occ_volumes v;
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
            ++v.sewn;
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
        if (v.solids.empty()) {
            bb.MakeCompound(v.sheets);
            bb.Add(v.sheets, sew.SewedShape());
            v.any_sheet = true;
        }
    }
    if (loose_faces == 1 && v.solids.empty()) {
        v.sheets = loose;
        v.any_sheet = true;
    }
    if (loose_faces > 0) {
        bb.Add(v.rest, loose);
        v.any_rest = true;
    }
    return v;
}


TopoDS_Shape occ_each_volume_once(const TopoDS_Shape& shape) {
    if (shape.IsNull() || !faces_held_several_ways(shape)) return shape;
    const occ_volumes v = occ_volumes_of(shape);
    BRep_Builder bb;
    TopoDS_Compound out;
    bb.MakeCompound(out);
    std::vector<volume_print> kept;
    for (const TopoDS_Shape& so : v.solids) {
        const volume_print p = print_of(so);
        if (std::any_of(kept.begin(), kept.end(), [&](const volume_print& k) { return same_volume(k, p); })) continue;
        kept.push_back(p);
        bb.Add(out, so);
    }
    if (v.any_rest) bb.Add(out, v.rest);
    return out;
}
