// The part job keeps a sketch transform on the part's largest planar face: the record in the
// part's model database holds the face's plane and an up line on it, and the job reports that
// the transform read back regenerated on the part read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/gsl/gsl_Matrix.h"
#include "cae/impl/CAE_Module.h"
#include "gcu/impl/gcu_Transform.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

std::string RunJob(const fs::path& part, const fs::path& out, int& status) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "part_mesh";
    std::string text;
    const std::string command =
        "'" + program.string() + "' '" + part.string() + "' --tour --out '" + out.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    status = pclose(p);
    return text;
}

}  // namespace

TEST(MainJobSketchTransform, TheTransformOnTheLargestPlanarFaceIsStoredAndRegeneratesOnThePart) {
    const fs::path own = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path() / "examples" / "parts";
    const char* env = std::getenv("CAE_PARTS_DIR");
    const fs::path shared = env ? fs::path(env) : own.parent_path().parent_path() / "shared" / "parts";
    std::vector<fs::path> parts = {own / "s11o_cube_cyl.stp"};
    if (fs::exists(shared / "i01o_m1.step")) parts.push_back(shared / "i01o_m1.step");
    const fs::path dir = fs::temp_directory_path() / ("cae_sketch_transform_" + std::to_string(getpid()));
    const std::regex line(R"(\nsketch transform: on the largest planar face ([0-9]+), stored as a "gcu_Transform" )"
                          R"(record, read back and regenerated on the part: the sketch lies on the face, )"
                          R"(orientation (ON_RIGHT|ON_LEFT|ON_TOP|ON_BOTTOM)\n)");
    int components = 0;
    CAE_Module_initialize(components);
    for (const fs::path& part : parts) {
        SCOPED_TRACE(part.filename().string());
        const fs::path out = dir / part.stem();
        int status = -1;
        const std::string text = RunJob(part, out, status);
        ASSERT_EQ(status, 0) << text;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, line)) << text;
        const int face = std::stoi(m[1]);

        const auto mdb = bas_Mdb::Open((out / (part.stem().string() + ".mdb")).string());
        std::unique_ptr<gml_GeometricModel> model(mdb->LoadRoot<gml_GeometricModel>("part"));
        std::unique_ptr<gcu_Transform> transform(mdb->LoadRoot<gcu_Transform>("sketchTransform"));
        ASSERT_NE(model, nullptr);
        ASSERT_NE(transform, nullptr);
        ASSERT_TRUE(transform->HasPlane());
        ASSERT_TRUE(transform->HasUpDirn());
        // The face is the largest planar one, and the stored plane is its plane.
        ASSERT_EQ(model->GetFace(face)->Type(), 1);
        for (int f = 1; f <= model->NumberOfFaces(); ++f) {
            if (model->GetFace(f)->Type() != 1) continue;
            EXPECT_LE(model->GetFace(f)->GetArea(1e-6), model->GetFace(face)->GetArea(1e-6) * (1 + 1e-9)) << f;
        }
        gsl_Point centroid;
        gsl_Vector normal;
        model->GetFace(face)->GetCentroidAndNormal(centroid, normal, 1e-6);
        const gsl_Vector n = normal.NormalizedCopy();
        const gsl_Plane& plane = transform->ConstGetPlane();
        EXPECT_NEAR(std::fabs(plane.Direction().NormalizedCopy().Dot(n)), 1.0, 1e-9);
        EXPECT_NEAR(gsl_Vector(centroid, plane.PointOn()).Dot(n), 0.0, 1e-6);
        // The up line is a straight edge not along the normal, and the stored transform's normal is
        // the face's.
        EXPECT_LT(std::fabs(transform->ConstGetUpDirn().Direction().NormalizedCopy().Dot(n)), 0.99);
        EXPECT_NEAR(std::fabs(transform->GetTransformMatrix().NewZAxis().Dot(n)), 1.0, 1e-9);
    }
    CAE_Module_finalize(components);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace CAE_TEST_FILE
