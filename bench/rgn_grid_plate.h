#pragma once
// The plate of the region benchmarks: [0, n] x [0, n] in z = 0 imprinted with an n x n grid of
// unit squares, as instance 1000 of a part's feature list (its geometric model and evaluated
// geometry), built once per size.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include <map>
#include <memory>
#include <vector>

#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/model_start.h"
#include "gml/impl/gml_GeometricModel.h"
#include "kernel/host/host_body.h"

namespace rgn_bench {


// The plate [0, n] x [0, n] in z = 0 as a shell of n x n unit squares sharing their edges, built
// with the engine directly (imprinting the grid line by line would cost far more than what is
// measured).
inline TopoDS_Shell GridShell(int n) {
    std::vector<TopoDS_Vertex> v((n + 1) * (n + 1));
    auto V = [&](int i, int j) -> TopoDS_Vertex& { return v[static_cast<std::size_t>(i * (n + 1) + j)]; };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) V(i, j) = BRepBuilderAPI_MakeVertex(gp_Pnt(i, j, 0));
    std::vector<TopoDS_Edge> along(n * (n + 1)), across(n * (n + 1));
    auto A = [&](int i, int j) -> TopoDS_Edge& { return along[static_cast<std::size_t>(i * (n + 1) + j)]; };
    auto C = [&](int i, int j) -> TopoDS_Edge& { return across[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j) A(i, j) = BRepBuilderAPI_MakeEdge(V(i, j), V(i + 1, j));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= n; ++i) C(i, j) = BRepBuilderAPI_MakeEdge(V(i, j), V(i, j + 1));
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    const gp_Pln plane;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            BRepBuilderAPI_MakeWire wire;
            wire.Add(A(i, j));
            wire.Add(C(i + 1, j));
            wire.Add(TopoDS::Edge(A(i, j + 1).Reversed()));
            wire.Add(TopoDS::Edge(C(i, j).Reversed()));
            builder.Add(shell, BRepBuilderAPI_MakeFace(plane, wire.Wire()).Face());
        }
    return shell;
}

struct Part {
    ftr_FeatureList list;
    brp_EvaluatedGeom* geom = nullptr;
    gml_GeometricModel* model = nullptr;
};

// The part's list with the plate as instance 1000; the grids are built once per size.
inline Part* Plate(int n) {
    static std::map<int, std::unique_ptr<Part>> parts;
    auto& part = parts[n];
    if (part) return part.get();
    kernel_fixtures::start_modeller_with_attributes(false);
    static int counter = 0;
    if (counter == 0) {
        geu_initialize(counter);
        rgnF_initialize(counter);
    }
    BODY* body = nullptr;
    if (!api_body_from_host_shape(GridShell(n), body).ok() || !body) return nullptr;
    part = std::make_unique<Part>();
    cax_BODY handle{body};
    part->model = new gml_GeometricModel(&handle, true, true, PRECISE, 0);
    part->model->AddAndSynchPersIds(nullptr);
    part->geom = new brp_EvaluatedGeom(1000, part->model);
    part->list.GetEvaluatedRep().SetGeom(1000, part->geom);
    return part.get();
}

}  // namespace rgn_bench
