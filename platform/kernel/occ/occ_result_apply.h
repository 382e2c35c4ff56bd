// The application of an engine result onto a body (behind occ_result_builder): which entity each
// sub-shape of the result becomes, then the body's new structure phase by phase. Private to occ/.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <BRepTools_History.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "kernel/attrib.h"
#include "kernel/occ/occ_convert_detail.h"

class COEDGE;

namespace occ_detail {

class result_apply {
public:
    result_apply(occ_body_converter& conv, occ_apply_report& rep, BODY* body, const Handle(BRepTools_History)& h)
        : conv_(conv), rep_(rep), body_(body), hist_(h) {}

    // The phases, in order: the result in the body's frame, the originals of each result
    // sub-shape, the faces shell by shell, lumps and shells, the kept
    // wires, partner rings and vertex edges, then merges and what is lost, and last the
    // engine's enlarged tolerances of edges and vertices.
    void run(const TopoDS_Shape& result_world);
    // INTERNAL edges of a face that join two of its loops become slits (see occ_result_builder).
    void set_slits(bool on) { slits_ = on; }

private:
    struct fate {
        ENTITY* ent = nullptr;    // the entity for the result sub-shape
        ENTITY* origin = nullptr; // the original it came from (null: generated)
        bool kept = false;        // unchanged TShape: the entity is reused as is
        bool rebuilt = false;     // original entity rebuilt in place
    };
    ENTITY* resolve(const TopoDS_Shape& s);
    bool own(ENTITY* e) const { return body_ents_.count(e) > 0; }
    // A new entity takes the attributes of the entity it came from: one of the body's own
    // entities is split (its attributes hear the split event; counted when `counted`), a foreign
    // one (a tool's) is copied.
    void inherit_attribs(ENTITY* origin, ENTITY* made, bool counted = true) {
        if (!origin) return;
        if (own(origin)) {
            split_attrib(origin, made);
            if (counted) ++rep_.split;
        } else {
            copy_attrib(origin, made);
        }
    }
    VERTEX* vertex_for(const TopoDS_Vertex& v);
    EDGE* edge_for(const TopoDS_Edge& e);
    FACE* face_for(const TopoDS_Face& f);
    bool edges_inside(FACE* ent, const TopoDS_Face& f) const;
    void build_edge(EDGE* ent, const TopoDS_Edge& e);
    void build_face(FACE* ent, const TopoDS_Face& f);
    void join_loops_along_internal_edges(FACE* ent, const TopoDS_Face& f);
    bool slits_ = false;

    // The face whose coedges hand their attributes on to a face being built afresh (its
    // original, for a new piece of a split face); null: the face's own former coedges only.
    FACE* coedge_origin_ = nullptr;
    std::unordered_set<COEDGE*> coedges_handed_;   // former coedges that handed theirs on
    // The body's faces' coedges before the change, by face and edge (a face's loops may be
    // made again before a new piece of it is built); see note_former_coedges.
    std::unordered_map<FACE*, std::unordered_map<EDGE*, COEDGE*>> former_coedges_;
    std::unordered_set<FACE*> noted_faces_;   // faces whose former coedges are noted

    occ_body_converter& conv_;
    occ_apply_report& rep_;
    BODY* body_;
    Handle(BRepTools_History) hist_;
    std::unordered_set<ENTITY*> body_ents_;   // the body's entities before the change
    std::unordered_set<ENTITY*> used_;        // originals already given to a result sub-shape
    std::unordered_map<const void*, fate> fates_;
    std::unordered_map<const void*, bool> edge_flip_;   // result edges: our direction flipped
    std::unordered_set<ENTITY*> live_;        // entities of the new structure
    std::unordered_map<const void*, ENTITY*> built_;     // result sub-shape -> entity, done
    std::vector<std::pair<ENTITY*, ENTITY*>> merges_;    // (survivor, gone)
    std::unordered_map<const void*, std::vector<ENTITY*>> origins_of_;   // result key -> originals
    std::unordered_map<const void*, TopoDS_Shape> shapes_;   // result key -> the shape as mapped
    // Result edges that are an edge of ours the conversion split, joined again from its pieces
    // alone (the operation's unification): result key -> that edge, which stays as it is.
    std::unordered_map<const void*, EDGE*> whole_;
    void note_former_coedges(FACE* f);
    TopoDS_Shape into_body_frame(const TopoDS_Shape& result_world) const;
    void find_origins(const TopTools_IndexedMapOfShape& in_result, const std::unordered_set<const void*>& result_keys);
    std::vector<FACE*> shell_faces(const TopoDS_Shape& sh, TopTools_IndexedMapOfShape& done_faces,
                                   TopAbs_ShapeEnum avoid = TopAbs_SHAPE, bool in_solid = false);
    std::vector<std::vector<std::vector<FACE*>>> build_faces(const TopoDS_Shape& res);
    void link_lumps(std::vector<std::vector<std::vector<FACE*>>> lumps);
    void keep_wires(const std::unordered_set<const void*>& result_keys);
    void link_partners();
    void drop_old();
    void carry_tolerances();
    void store_shapes();
    template <class LOCATED>
    bool split_in_conversion(ENTITY* ent, const TopoDS_Shape& shp, const std::unordered_set<const void*>& result_keys,
                             LOCATED&& located);
    bool rejoined(EDGE* ent, const TopoDS_Edge& e) const;
};

}  // namespace occ_detail
