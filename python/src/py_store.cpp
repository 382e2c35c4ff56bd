// Storing a part in a model database and reading it back, as the main job stores its part: the
// geometric model under the root "part" and the part's feature list (its seeds, controls, sets,
// surfaces and datums) under "part controls".
#include <filesystem>
#include <memory>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_GeometricModel.h"
#include "py_part.h"

namespace cae_py {

namespace {

const char* const kPartRoot = "part";
const char* const kControlsRoot = "part controls";

void Save(const Part& p, const std::string& path) {
    PartState& s = p.Open();
    const gml_GeometricModel& model = s.Model();
    const ftr_FeatureList& list = s.List();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) RaiseError(path + " is a folder, not a model database");
    try {
        // Other roots of an existing database (meshes stored beside the part) are kept.
        bas_Mdb::Create(path)->Save({{kPartRoot, [&model](const cls_WriteVisitor& v) { model.DBWrite(v); }},
                                     {kControlsRoot, [&list](const cls_WriteVisitor& v) { list.DBWrite(v); }}});
    } catch (const dbm_DatabaseException& e) {
        RaiseError("the part could not be stored in " + path + ": " + e.UserReport().CStr());
    }
}

Part Open(const std::string& path, const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) RaiseError("the model database " + path + " does not exist");
    std::shared_ptr<bas_Mdb> mdb;
    try {
        mdb = bas_Mdb::Open(path);
    } catch (const dbm_DatabaseException& e) {
        RaiseError("the model database " + path + " cannot be read: " + e.UserReport().CStr());
    }
    if (!mdb->HasRoot(kPartRoot)) RaiseError("the model database " + path + " holds no part");
    gml_GMHandle model(mdb->LoadRoot<gml_GeometricModel>(kPartRoot));
    if (!model || !model->OK()) RaiseError("the part of " + path + " did not come back");
    std::unique_ptr<ftr_FeatureList> list;
    if (mdb->HasRoot(kControlsRoot)) {
        list.reset(mdb->LoadRoot<ftr_FeatureList>(kControlsRoot));
        if (!list) RaiseError("the part's features of " + path + " did not come back");
        // The features stand on the part read from its own root, as the main job reads them.
        list->EvaluatedRep().SetGeom(kPartInstance, new brp_EvaluatedGeom(kPartInstance, model.Get()));
    }
    auto state = std::make_shared<PartState>(name, std::move(model), std::move(list), mdb);
    state->Regenerate();
    return Part{state};
}

}  // namespace

CAE_PY_BINDINGS(store, 6) {
    py::class_<Part> part = py::reinterpret_borrow<py::class_<Part>>(m.attr("Part"));
    part.def("save", &Save, py::arg("path"),
             "Stores the part (its model and features) in a model database, as the main job stores its part; "
             "the database's other roots are kept.");
    m.def("open_part", &Open, py::arg("path"), py::arg("name") = "Part-1",
          "Reads the part a model database holds (written by save or by the main job) with its features.");
}

}  // namespace cae_py
