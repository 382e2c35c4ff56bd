// Helpers for the Open CASCADE based modelling operations (see ops_occ.h).
#include "kernel/helpers/ops_occ.h"

#include <unordered_map>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

namespace ops_occ {

// Answers questions about a shape by walking its faces and edges, and changes none of them. A null
// shape is invalid and has no free edges, volume or faces. Only the validity test turns an engine
// exception into an answer, false; the others let it through to the caller.
bool valid(const TopoDS_Shape& s) {
    if (s.IsNull()) return false;
    try {
        return BRepCheck_Analyzer(s).IsValid();
    } catch (const Standard_Failure&) {
        return false;
    }
}

int free_edge_count(const TopoDS_Shape& s) {
    if (s.IsNull()) return 0;
    TopTools_IndexedDataMapOfShapeListOfShape ef;
    TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, ef);
    return free_edge_count(ef);
}

int free_edge_count(const TopTools_IndexedDataMapOfShapeListOfShape& ef) {
    int n = 0;
    for (int i = 1; i <= ef.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(ef.FindKey(i));
        if (BRep_Tool::Degenerated(e)) continue;
        const TopTools_ListOfShape& fs = ef.FindFromIndex(i);
        // An edge no face uses has an empty list and a joint has two faces or more, so both drop
        // out. A box without its lid has 12 edges and counts the 4 of its rim.
        if (fs.Extent() != 1) continue;
        if (BRep_Tool::IsClosed(e, TopoDS::Face(fs.First()))) continue;   // a seam
        if (fs.First().Orientation() == TopAbs_INTERNAL) continue;          // a fin inside material
        ++n;
    }
    return n;
}

double volume(const TopoDS_Shape& s) {
    if (s.IsNull()) return 0.0;
    GProp_GProps g;
    // The sum is signed by the faces' orientation: a solid turned inside out gives a negative
    // volume.
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

bool has_faces(const TopoDS_Shape& s) {
    return !s.IsNull() && TopExp_Explorer(s, TopAbs_FACE).More();
}

// Union-find over face indices: faces 0 to 3, with edges shared by 0 and 2 and by 1 and 3, give
// pieces 0, 1, 0, 1 and count 2.
std::vector<std::size_t> face_pieces(const std::vector<TopoDS_Shape>& faces, std::size_t& count) {
    std::vector<std::size_t> up(faces.size());
    for (std::size_t i = 0; i < up.size(); ++i) up[i] = i;
    auto root = [&](std::size_t i) {
        while (up[i] != i) i = up[i] = up[up[i]];
        return i;
    };
    // Keyed by the TShape because two faces hold their common edge with different orientations.
    std::unordered_map<const TopoDS_TShape*, std::size_t> first_face_of_edge;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (TopExp_Explorer ex(faces[i], TopAbs_EDGE); ex.More(); ex.Next()) {
            if (BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) continue;
            const auto [at, fresh] = first_face_of_edge.emplace(ex.Current().TShape().get(), i);
            if (!fresh) up[root(i)] = root(at->second);
        }
    std::vector<std::size_t> piece(faces.size());
    std::unordered_map<std::size_t, std::size_t> piece_of_root;
    for (std::size_t i = 0; i < faces.size(); ++i)
        piece[i] = piece_of_root.emplace(root(i), piece_of_root.size()).first->second;
    count = piece_of_root.size();
    return piece;
}

}  // namespace ops_occ
