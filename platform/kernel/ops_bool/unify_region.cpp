// The part of a Boolean's result the same-domain unification works on (see bool_internal.h).
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include "kernel/ops_bool/bool_internal.h"
#include "kernel/ops_bool/unify_scan.h"

namespace bool_detail {

namespace {

using tshapes = std::unordered_set<const void*>;

void add_subs(const TopoDS_Shape& s, TopAbs_ShapeEnum kind, tshapes& out) {
    for (TopExp_Explorer ex(s, kind); ex.More(); ex.Next()) out.insert(ex.Current().TShape().get());
}

}  // namespace

unify_region region_to_unify(const TopoDS_Shape& result, const TopoDS_Shape& blank) {
    unify_region r;
    tshapes blank_faces;
    add_subs(blank, TopAbs_FACE, blank_faces);
    // Each face of the result once (a face two solids share is met twice), as the result holds it.
    // A face met again elsewhere (a shape placed twice, as an assembly's instances are) would be
    // put back in every place by the splice: such a result is unified as a whole.
    std::vector<TopoDS_Shape> faces;
    std::unordered_map<const void*, TopLoc_Location> seen;
    for (TopExp_Explorer ex(result, TopAbs_FACE); ex.More(); ex.Next()) {
        const auto [at, fresh] = seen.emplace(ex.Current().TShape().get(), ex.Current().Location());
        if (fresh) faces.push_back(ex.Current());
        else if (!(at->second == ex.Current().Location())) {
            r.whole = true;
            return r;
        }
    }
    // The faces the Boolean made (a face of the blank it split or trimmed is a new shape too),
    // the faces that meet them along an edge, and on from those the faces that may join one
    // already taken (a side of the blank in pieces, one of them beside the Boolean's work): a
    // join needs a face of the Boolean's on one side or a chain of such joins leading to one.
    std::unordered_map<const void*, std::size_t> index;
    for (std::size_t i = 0; i < faces.size(); ++i) index.emplace(faces[i].TShape().get(), i);
    std::vector<char> in(faces.size(), 0);
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (!blank_faces.count(faces[i].TShape().get())) {
            in[i] = 1;
            todo.push_back(i);
        }
    auto mapped = std::make_shared<TopTools_IndexedDataMapOfShapeListOfShape>();
    TopTools_IndexedDataMapOfShapeListOfShape& edge_faces = *mapped;
    if (!todo.empty()) {
        TopExp::MapShapesAndAncestors(result, TopAbs_EDGE, TopAbs_FACE, edge_faces);
        r.edge_faces = mapped;
    }
    while (!todo.empty()) {
        const std::size_t i = todo.back();
        todo.pop_back();
        for (TopExp_Explorer ex(faces[i], TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopTools_ListOfShape* across = edge_faces.Seek(ex.Current());
            if (!across) continue;
            for (TopTools_ListOfShape::Iterator n(*across); n.More(); n.Next()) {
                const auto j = index.find(n.Value().TShape().get());
                if (j == index.end() || in[j->second]) continue;
                if (in[i] != 1 && !ops_occ::faces_may_join_across(TopoDS::Edge(ex.Current()), TopoDS::Face(faces[i]),
                                                                  TopoDS::Face(n.Value())))
                    continue;
                in[j->second] = 2;
                todo.push_back(j->second);
            }
        }
    }
    std::size_t count = 0;
    tshapes region_vertices, region_edges;
    BRep_Builder bb;
    bb.MakeCompound(r.faces);
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (in[i]) {
            ++count;
            bb.Add(r.faces, faces[i]);
        }
    r.empty = count == 0;
    r.whole = count == faces.size();
    if (r.empty || r.whole) return r;
    // The region's vertices and edges, only for a region with faces outside it.
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (in[i]) {
            add_subs(faces[i], TopAbs_VERTEX, region_vertices);
            add_subs(faces[i], TopAbs_EDGE, region_edges);
        }
    // What the region shares with the rest stays as it is: a vertex there ends edges outside the
    // region too, which a join of the edges through it would leave dangling.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (in[i]) continue;
        for (TopExp_Explorer ex(faces[i], TopAbs_VERTEX); ex.More(); ex.Next())
            if (region_vertices.count(ex.Current().TShape().get())) r.border.Add(ex.Current());
        for (TopExp_Explorer ex(faces[i], TopAbs_EDGE); ex.More(); ex.Next())
            if (region_edges.count(ex.Current().TShape().get())) r.border.Add(ex.Current());
    }
    return r;
}

bool splice_unified(TopoDS_Shape& result, const TopoDS_Shape& region, const TopTools_MapOfShape& border,
                    const TopoDS_Shape& unified,
                    const Handle(BRepTools_History)& region_hist, Handle(BRepTools_History)& hist) {
    // Each face of the unified region as that region holds it: oriented as the face it came
    // from is in the result.
    NCollection_DataMap<const void*, TopoDS_Shape> images;
    for (TopoDS_Iterator it(unified); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_FACE) images.Bind(it.Value().TShape().get(), it.Value());
    Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape();
    tshapes placed;
    bool changed = false;
    for (TopoDS_Iterator it(region); it.More(); it.Next()) {
        const TopoDS_Shape& f = it.Value();
        const TopTools_ListOfShape& mod = region_hist->Modified(f);
        if (mod.IsEmpty()) {
            if (!region_hist->IsRemoved(f)) continue;
            reshape->Remove(f);
            changed = true;
            continue;
        }
        // Faces joined into one: the first of them takes the joined face's place, the others go.
        const TopoDS_Shape* image = images.Seek(mod.First().TShape().get());
        if (!image) return false;
        if (placed.insert(image->TShape().get()).second) reshape->Replace(f, *image);
        else reshape->Remove(f);
        changed = true;
    }
    // The unification may give a border edge or vertex a copy of its own (a joined face takes
    // the surface of one of the faces joined, and the edges of the others get curves on it): the
    // faces outside the region that hold it take the copy too.
    TopAbs_ShapeEnum deepest = TopAbs_FACE;
    for (TopTools_MapOfShape::Iterator it(border); it.More(); it.Next()) {
        const TopTools_ListOfShape& mod = region_hist->Modified(it.Key());
        if (mod.IsEmpty()) continue;
        reshape->Replace(it.Key().Oriented(TopAbs_FORWARD), mod.First());
        changed = true;
        if (it.Key().ShapeType() == TopAbs_VERTEX) deepest = TopAbs_VERTEX;
        else if (deepest == TopAbs_FACE) deepest = TopAbs_EDGE;
    }
    if (!changed) return true;
    const TopoDS_Shape spliced = reshape->Apply(result, deepest);
    if (spliced.IsNull()) return false;
    Handle(BRepTools_History) joined = new BRepTools_History();
    if (!hist.IsNull()) joined->Merge(hist);
    joined->Merge(region_hist);
    joined->Merge(reshape->History());
    result = spliced;
    hist = joined;
    return true;
}

}  // namespace bool_detail
