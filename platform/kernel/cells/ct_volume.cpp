// The regions of material a lump's faces bound, as the engine's volume maker finds them: first
// on the faces as they are, meeting along their own edges, and only when the regions found so
// leave a face unbounded on a side it must bound, or close a shell round nothing, with the faces
// intersected with each other.
#include "kernel/cells/ct_internal.h"

#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BOPAlgo_MakerVolume.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/helpers/occ_break.h"
#include "kernel/occ/occ_convert.h"

namespace ct_detail {

namespace {

// A shell enclosing less than this times the cube of its box's diagonal encloses nothing: far
// below a cell as thin as a thousandth of its extent (a few ten-thousandths).
constexpr double kNothingEnclosed = 1e-6;

typedef std::unordered_map<const void*, std::pair<FACE*, TopAbs_Orientation>> face_map;

// The volume maker's regions are no partition of the lump: at names the face it cut in pieces,
// or is null.
struct not_a_partition {
    ENTITY* at = nullptr;
};

// Whether the shell encloses no volume to speak of against the cube of its box's diagonal: two
// faces on the same surface between the same edges, which the intersection merges into one face
// and which the faces as they are close round a region of nothing.
bool encloses_nothing(const TopoDS_Shape& shell) {
    Bnd_Box box;
    BRepBndLib::Add(shell, box, Standard_False);
    if (box.IsVoid()) return true;
    const double d = std::sqrt(box.SquareExtent());
    GProp_GProps props;
    BRepGProp::VolumeProperties(shell, props);
    return !(std::fabs(props.Mass()) > kNothingEnclosed * d * d * d);
}

// The regions of material of the volume maker's solids. With intersect, the faces are first cut
// by each other (the work grows with the pairs of faces whose boxes overlap, seconds on parts of
// a few hundred faces); a face it cuts in pieces means the faces do not partition the lump.
// Without, the faces meet along the edges and vertices they share, and nothing is cut: a shell
// that encloses nothing is then no partition either.
std::vector<region> maker_regions(const TopTools_ListOfShape& args, face_map by_tshape, bool intersect) {
    BOPAlgo_MakerVolume mv;
    mv.SetArguments(args);
    mv.SetIntersect(intersect ? Standard_True : Standard_False);
    mv.SetRunParallel(Standard_False);
    const Handle(occ_break) progress = new occ_break;
    mv.Perform(progress->Start());
    if (mv.HasErrors() || progress->asked()) throw not_a_partition();
    // Faces the volume maker rebuilt map back through its history.
    if (intersect) {
        std::vector<std::pair<const void*, std::pair<FACE*, TopAbs_Orientation>>> images;
        for (TopTools_ListIteratorOfListOfShape it(args); it.More(); it.Next()) {
            const auto& orig = by_tshape[it.Value().TShape().get()];
            const TopTools_ListOfShape& mod = mv.Modified(it.Value());
            if (mod.Extent() > 1) throw not_a_partition{orig.first};
            if (mod.Extent() == 1) {
                const TopoDS_Shape& img = mod.First();
                // The image's orientation relative to the original's.
                const bool same = img.Orientation() == it.Value().Orientation();
                TopAbs_Orientation o = orig.second;
                if (!same) o = TopAbs::Reverse(o);
                images.push_back({img.TShape().get(), {orig.first, o}});
            }
        }
        for (auto& i : images) by_tshape[i.first] = i.second;
    }
    std::vector<region> out;
    for (TopExp_Explorer sx(mv.Shape(), TopAbs_SOLID); sx.More(); sx.Next()) {
        region r;
        bool material = true;
        for (TopExp_Explorer hx(sx.Current(), TopAbs_SHELL); hx.More(); hx.Next()) {
            if (!intersect && encloses_nothing(hx.Current())) throw not_a_partition();
            std::vector<side> shell;
            for (TopExp_Explorer fx(hx.Current(), TopAbs_FACE); fx.More(); fx.Next()) {
                auto it = by_tshape.find(fx.Current().TShape().get());
                // A face the volume maker had to cut: the faces do not partition the lump.
                if (it == by_tshape.end()) throw not_a_partition();
                FACE* f = it->second.first;
                const REVBIT sense = fx.Current().Orientation() == it->second.second ? FORWARD : REVERSED;
                // The material of a single-sided face lies behind it: a region in front of one
                // is a void of the lump, not a cell.
                if (f->sides() == SINGLE_SIDED && sense == REVERSED) material = false;
                shell.push_back({f, sense});
                // A fin (a face inside the region, not bounding it): the region lies on both
                // of its sides.
                if (fx.Current().Orientation() == TopAbs_INTERNAL || fx.Current().Orientation() == TopAbs_EXTERNAL)
                    shell.push_back({f, sense == FORWARD ? REVERSED : FORWARD});
            }
            if (!shell.empty()) r.push_back(std::move(shell));
        }
        // A region bounded by internal faces only lies inside the lump's material.
        if (material && !r.empty()) out.push_back(std::move(r));
    }
    return out;
}

// Whether every face of the list bounds the regions on the sides it must and on no other: a
// single-sided face once on its back, an internal face once on each side.
bool bounds_every_side(const std::vector<region>& regions, const std::vector<FACE*>& faces) {
    std::map<side, int> count;
    for (const region& r : regions)
        for (const auto& shell : r)
            for (const side& sd : shell) ++count[sd];
    std::size_t expected = 0;
    for (FACE* f : faces) {
        if (is_sheet(f) || !f->geometry()) continue;
        const auto once = [&](REVBIT sense) {
            const auto it = count.find({f, sense});
            return it != count.end() && it->second == 1;
        };
        if (!once(FORWARD)) return false;
        ++expected;
        if (is_internal(f)) {
            if (!once(REVERSED)) return false;
            ++expected;
        }
    }
    // No side of a face outside the list, nor a single-sided face's front.
    return count.size() == expected;
}

}  // namespace

std::vector<region> volume_regions(const std::vector<FACE*>& faces, LUMP* lump) {
    occ_body_converter conv;
    face_map by_tshape;
    TopTools_ListOfShape args;
    for (FACE* f : faces) {
        if (is_sheet(f) || !f->geometry()) continue;
        TopoDS_Face tf = conv.to_face(f, true);
        by_tshape[tf.TShape().get()] = {f, tf.Orientation()};
        args.Append(tf);
    }
    if (args.IsEmpty()) return {};
    // The faces of a sound lump meet along their edges only: the regions they close there are
    // the lump's cells when every face bounds them on the sides it must (a single-sided face
    // once on its back, an internal face once on each side) and every shell holds a volume.
    // Faces that touch without an edge there (a shell left open) or lie on each other (a shell
    // round nothing) are intersected first; the intersection of every face with those whose
    // boxes it meets took seconds on parts of a few hundred faces.
    try {
        std::vector<region> out = maker_regions(args, by_tshape, false);
        if (bounds_every_side(out, faces)) return out;
    } catch (const not_a_partition&) {
    } catch (const Standard_Failure&) {
    }
    ENTITY* at = lump;
    try {
        return maker_regions(args, by_tshape, true);
    } catch (const not_a_partition& e) {
        if (e.at) at = e.at;
    } catch (const Standard_Failure&) {
    }
    sys_error(kernel_err::BAD_TOPOLOGY, at);
    return {};
}

}  // namespace ct_detail
