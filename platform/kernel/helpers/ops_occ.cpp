// Helpers for the Open CASCADE based modelling operations (see ops_occ.h).
#include "kernel/helpers/ops_occ.h"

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
    int n = 0;
    for (int i = 1; i <= ef.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(ef.FindKey(i));
        if (BRep_Tool::Degenerated(e)) continue;
        const TopTools_ListOfShape& fs = ef.FindFromIndex(i);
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
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

bool has_faces(const TopoDS_Shape& s) {
    return !s.IsNull() && TopExp_Explorer(s, TopAbs_FACE).More();
}

}  // namespace ops_occ
