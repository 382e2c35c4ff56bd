// The body check where an operation changed the body: the faces it changed, checked by the
// engine together, the shells that hold them and the nesting of their lumps' shells.
#include "kernel/query/query_occ.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Edge.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRepCheck_Vertex.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/occ/occ_convert.h"

using namespace query_occ;

namespace {

// Whether the engine's checks of an edge find it sound, on its own and as the face uses it
// (its parameter curve on the face, its vertices on its curve).
bool edge_sound_on_face(const TopoDS_Edge& e, const TopoDS_Face& f) {
    auto clean = [](const BRepCheck_ListOfStatus& l) {
        for (BRepCheck_ListOfStatus::Iterator it(l); it.More(); it.Next())
            if (it.Value() != BRepCheck_NoError) return false;
        return true;
    };
    Handle(BRepCheck_Edge) ce = new BRepCheck_Edge(e);
    ce->InContext(f);
    if (!clean(ce->Status()) || (ce->IsStatusOnShape(f) && !clean(ce->StatusOnShape(f)))) return false;
    for (TopoDS_Iterator v(e); v.More(); v.Next()) {
        Handle(BRepCheck_Vertex) cv = new BRepCheck_Vertex(TopoDS::Vertex(v.Value()));
        cv->InContext(e);
        if (!clean(cv->Status()) || (cv->IsStatusOnShape(e) && !clean(cv->StatusOnShape(e)))) return false;
    }
    return true;
}

// Whether the shell's faces are one piece through the edges they share. Faces that are not
// oriented (internal faces, material on both sides) bound nothing and tie no faces together,
// as the engine's own check of a shell counts them; a shell of such faces only is one piece.
bool shell_connected(const TopoDS_Shell& shell) {
    std::vector<TopoDS_Shape> faces;
    for (TopoDS_Iterator it(shell); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_FACE &&
            (it.Value().Orientation() == TopAbs_FORWARD || it.Value().Orientation() == TopAbs_REVERSED))
            faces.push_back(it.Value());
    std::size_t pieces = 0;
    ops_occ::face_pieces(faces, pieces);
    return pieces <= 1;
}

// Whether the engine's classification of the solid's shells finds them sound: its voids inside
// its outer shell, none inside another, each facing the right way.
bool shells_nested(const TopoDS_Solid& solid) {
    BRepCheck_Solid check(solid);
    for (BRepCheck_ListOfStatus::Iterator it(check.Status()); it.More(); it.Next())
        if (it.Value() != BRepCheck_NoError) return false;
    return true;
}

// Whether every edge of the given faces that two or more faces of the shell use is used as often
// forward as reversed (each face as the shell holds it); an edge only one face uses is the shell's
// border, told apart as a free edge.
bool edges_used_both_ways(const TopoDS_Shell& shell, const std::unordered_set<const TopoDS_TShape*>& faces) {
    struct uses {
        int forward = 0, reversed = 0;
    };
    std::unordered_map<const TopoDS_TShape*, uses> edges;
    std::vector<TopoDS_Shape> shell_faces;
    for (TopoDS_Iterator it(shell); it.More(); it.Next()) {
        shell_faces.push_back(it.Value());
        if (!faces.count(it.Value().TShape().get())) continue;
        for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next())
            if (!BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) edges.emplace(ex.Current().TShape().get(), uses());
    }
    if (edges.empty()) return true;
    for (const TopoDS_Shape& f : shell_faces)
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
            auto u = edges.find(ex.Current().TShape().get());
            if (u == edges.end()) continue;
            if (ex.Current().Orientation() == TopAbs_FORWARD) ++u->second.forward;
            else if (ex.Current().Orientation() == TopAbs_REVERSED) ++u->second.reversed;
        }
    for (const auto& [e, u] : edges)
        if (u.forward + u.reversed >= 2 && u.forward != u.reversed) return false;
    return true;
}

}  // namespace

void query_occ::check_changed_faces(BODY* body, const changed_parts& changed, ENTITY_LIST& bad) {
    check_live(body);
    for (EDGE* e : open_shell_edges(body)) bad.add(e);
    // Only the shells that hold a face the operation changed are converted: a face whose
    // cached shape is the one it had is passed over unconverted (a body of many solids, cut in
    // one, is not converted whole).
    ENTITY_LIST all_faces;
    api_get_faces(body, all_faces);
    std::vector<FACE*> faces;
    for (ENTITY* fe : all_faces) {
        FACE* f = static_cast<FACE*>(fe);
        const TopoDS_Shape cached = occ_cached_shape(f);
        if (cached.IsNull() || changed.face(f, cached) != face_change::none) faces.push_back(f);
    }
    occ_body_converter conv;
    try {
        std::vector<ENTITY*> converted;
        for (FACE* f : faces) {
            SHELL* sh = f->shell();
            LUMP* l = sh ? sh->lump() : nullptr;
            // A lump of voids whole, for the check of its shells' nesting.
            ENTITY* whole = l && l->shell() && l->shell()->next() ? static_cast<ENTITY*>(l)
                            : sh                                  ? static_cast<ENTITY*>(sh)
                                                                  : static_cast<ENTITY*>(f);
            if (std::find(converted.begin(), converted.end(), whole) != converted.end()) continue;
            converted.push_back(whole);
            conv.to_shape(whole, false);
        }
    } catch (const acis_exception&) {
        sys_error(kernel_err::CHECK_INSANE, body);
    }
    std::vector<std::pair<FACE*, TopoDS_Shape>> picked;
    std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> edges_on_face;   // (edge, face)
    std::vector<TopoDS_Shape> rebuilt;                                   // faces of new edges only
    std::vector<SHELL*> shells;
    ENTITY_LIST structural;
    for (FACE* f : faces) {
        const TopoDS_Shape fs = conv.shape_of(f);
        if (fs.IsNull()) continue;
        const face_change how = changed.face(f, fs);
        if (how == face_change::none) continue;
        // A face whose own structure is broken (an operand's fault carried over, as a vertex
        // off its edge's curve) is not handed to the engine's check; the other faces still are,
        // so that such a fault does not hide one the operation made beside it.
        ENTITY_LIST broken;
        check_structure(f, broken, nullptr);
        if (broken.iteration_count() > 0) {
            structural.add(broken);
            continue;
        }
        if (SHELL* sh = f->shell(); sh && std::find(shells.begin(), shells.end(), sh) == shells.end()) shells.push_back(sh);
        if (how == face_change::whole) {
            picked.emplace_back(f, fs);
            continue;
        }
        if (how == face_change::new_edges) {
            try {
                for (TopExp_Explorer ex(fs, TopAbs_EDGE); ex.More(); ex.Next())
                    if (changed.new_edge(ex.Current())) edges_on_face.emplace_back(ex.Current(), fs);
                rebuilt.push_back(fs);
            } catch (const Standard_Failure&) {
                picked.emplace_back(f, fs);
            }
            continue;
        }
        // A face the operation went on from: its outer loop and the loops that hold a new edge
        // (a face of a plate drilled a hundred times is not checked a hundred times over).
        try {
            const TopoDS_Face face = TopoDS::Face(fs);
            const TopoDS_Wire outer = BRepTools::OuterWire(face);
            TopoDS_Face part = TopoDS::Face(face.EmptyCopied());
            BRep_Builder bb;
            int wires = 0, kept = 0;
            for (TopoDS_Iterator it(face); it.More(); it.Next(), ++wires) {
                bool take = it.Value().IsSame(outer);
                for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More() && !take; ex.Next())
                    take = changed.new_edge(ex.Current());
                if (!take) continue;
                bb.Add(part, it.Value());
                ++kept;
            }
            picked.emplace_back(f, kept == wires ? fs : TopoDS_Shape(part));
        } catch (const Standard_Failure&) {
            picked.emplace_back(f, fs);
        }
    }
    bad.add(structural);
    try {
        // The faces go to the engine's check together, each face still checked as it stands
        // (its edges in its context, its vertices on its edges): a check set up and run face by
        // face costs, on the few faces a Boolean leaves, about as much as the checking itself.
        // Only a face found faulty there is looked at alone, to tell which entities hold the fault
        // (an operand's fault carried over is on a face or two, not on all of them).
        if (picked.size() > 1) {
            TopoDS_Compound together;
            BRep_Builder bb;
            bb.MakeCompound(together);
            for (const auto& [f, s] : picked) bb.Add(together, s);
            const BRepCheck_Analyzer all(together);
            for (const auto& [f, s] : picked)
                if (!all.IsValid(s)) check_occ(conv, f, s, bad, nullptr);
        } else {
            for (const auto& [f, s] : picked) check_occ(conv, f, s, bad, nullptr);
        }
        for (const auto& [e, f] : edges_on_face)
            if (!edge_sound_on_face(TopoDS::Edge(e), TopoDS::Face(f))) {
                ENTITY* ent = conv.entity_of(e);
                bad.add(ent ? ent : conv.entity_of(f));
            }
        // The shells are looked at only when their faces are whole.
        if (structural.iteration_count() > 0) return;
        // An open shell is told by its free edges above; what else counts is an edge of a face
        // that changed used the same way by two faces of its shell. Only those edges are looked
        // at: the engine's check of the shell's orientation goes over the whole shell, which on
        // a body built Boolean by Boolean costs more than the Boolean.
        std::unordered_set<const TopoDS_TShape*> changed_faces;
        for (const auto& [f, s] : picked) changed_faces.insert(conv.shape_of(f).TShape().get());
        for (const TopoDS_Shape& f : rebuilt) changed_faces.insert(f.TShape().get());
        // A shell that holds a changed face must also be one piece, and the shells of its lump
        // nested as the engine classifies them: a shell split in two, or a void left outside
        // the material it was cut from, has no free edge and no edge used twice the same way.
        std::vector<LUMP*> lumps;
        for (SHELL* sh : shells) {
            const TopoDS_Shape ss = conv.shape_of(sh);
            if (ss.IsNull() || ss.ShapeType() != TopAbs_SHELL) continue;
            if (!edges_used_both_ways(TopoDS::Shell(ss), changed_faces) || !shell_connected(TopoDS::Shell(ss))) bad.add(sh);
            LUMP* l = sh->lump();
            if (l && l->shell() && l->shell()->next() && std::find(lumps.begin(), lumps.end(), l) == lumps.end())
                lumps.push_back(l);
        }
        for (LUMP* l : lumps) {
            const TopoDS_Shape ls = conv.shape_of(l);
            if (!ls.IsNull() && ls.ShapeType() == TopAbs_SOLID && !shells_nested(TopoDS::Solid(ls))) bad.add(l);
        }
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::CHECK_INSANE, body);
    }
}
