// The tour on the smallest part (all it meshes, checks, stores and draws), and what the tour
// journals and reads through the scripting objects: picks, a datum, the geometry, a pick step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_FormatData.h"
#include "cae/impl/CAE_Module.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "main_job_run.h"
#include "ref/impl/ref_Dot.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

using namespace main_job_run;

TEST_F(MainJob, TheSmallestPartIsMeshedCheckedStoredAndDrawn) {
    const Result r =
        RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--tour", "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_GT(Number(r.out, "part: "), 0) << "faces";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(elements: S3 ([0-9]+), S4 ([0-9]+), C3D4 ([0-9]+))"))) << r.out;
    EXPECT_GT(std::stol(m[1]), 0);
    EXPECT_EQ(std::stol(m[2]), 0) << "free triangles only";
    EXPECT_GT(std::stol(m[3]), 0);
    EXPECT_GT(Number(r.out, "nodes: surface"), 0);
    EXPECT_EQ(Number(r.out, "inverted: "), 0);
    EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("surface mesh: free triangles at the element size, boundary nodes at the edge seeds "
                         "(triangle refiner)\n"),
              std::string::npos)
        << "the surface is named for what made it\n" << r.out;
    EXPECT_NE(r.out.find("shape factor C3D4: 0-0.2"), std::string::npos);
    EXPECT_NE(r.out.find("worst: C3D4"), std::string::npos);
    // Nothing on this part is small at its element size (3.28): its shortest edge is 15 long.
    EXPECT_NE(r.out.find("virtual topology: nothing to ignore (shortest edge 15, smallest face "), std::string::npos)
        << r.out;
    // The estimate before meshing is within a factor of two of what was made (measured: 358
    // triangles and 1 500 tetrahedra estimated, 392 and 1 768 made).
    std::smatch e;
    ASSERT_TRUE(std::regex_search(r.out, e, std::regex(R"(about ([0-9]+) surface triangles and ([0-9]+) tetrahedra)")))
        << r.out;
    std::smatch made;
    ASSERT_TRUE(std::regex_search(r.out, made, std::regex(R"(elements: S3 ([0-9]+), S4 [0-9]+, C3D4 ([0-9]+))")));
    for (int k : {1, 2}) {
        EXPECT_GT(std::stod(e[k]), 0.5 * std::stod(made[k])) << r.out;
        EXPECT_LT(std::stod(e[k]), 2.0 * std::stod(made[k])) << r.out;
    }
    // Not on a terminal: no progress line, only the stage lines.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("part: 8 faces, 14 edges, 10 vertices, 1 cell, "), std::string::npos) << r.out;
    // The largest planar face redrawn in a sketch on its plane covers the face's area exactly.
    std::smatch sketched;
    ASSERT_TRUE(std::regex_search(
        r.out, sketched,
        std::regex(R"(sketch: largest planar face \(area [0-9.]+, ([0-9]+) edges\) sketched as ([0-9]+) curves, [0-9]+ vertices, [0-9]+ constraints, [0-9]+ degrees of freedom; section made, sheet area [0-9.]+: relative difference ([0-9.e+-]+) \(within 1e-6\))")))
        << r.out;
    EXPECT_EQ(sketched[1], sketched[2]);
    EXPECT_LE(std::stod(sketched[3]), 1e-6);
    // The sketch stored in the part's model database reads back with every stored value, solves
    // and covers the same area.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(sketch stored: stored in the model database and read back: every stored value equal; evaluated, sheet area [0-9.]+ \(equal to the area before writing\))")))
        << r.out;
    // Constrained and dimensioned automatically over its axes: something made of each, nothing
    // INVALID or OD, fewer degrees of freedom and the same area.
    std::smatch autoRun;
    ASSERT_TRUE(std::regex_search(
        r.out, autoRun,
        std::regex(R"(sketch constrained: constrained and dimensioned automatically: ([0-9]+) constraints? made \([A-Z_ 0-9,]+\), ([0-9]+) dimensions? made \([A-Z_ 0-9,]+\); degrees of freedom ([0-9]+) before, ([0-9]+) after; 0 dimensions INVALID, 0 curves OD; sheet area [0-9.]+ \(unchanged\))")))
        << r.out;
    EXPECT_GT(std::stoi(autoRun[2]), 0);
    EXPECT_LT(std::stoi(autoRun[4]), std::stoi(autoRun[3]));
    for (const char* stage : {"read", "sketch", "sketch constrained", "model", "estimate", "virtual topology", "controls", "surface mesh", "volume mesh",
                              "quality", "store", "total"})
        EXPECT_NE(r.out.find(std::string("time: ") + stage), std::string::npos) << stage;
    // The part's feature list regenerates its features after their parents, and read back from
    // the model database it gives the same summary, datum point and datum coordinate system.
    EXPECT_NE(r.out.find("feature list: 4 features in regeneration order: Part geometry, Model summary, Datum pt-1, "
                         "Datum csys-1; saved and read back: the same model summary and datums\n"),
              std::string::npos)
        << r.out;
    // The part's model kept as the evaluated geometry of instance 1000: stored as its own record,
    // read back without reading the model until it is asked for, and shown as one body.
    EXPECT_NE(r.out.find("evaluated geometry: stored as a \"brp_EvaluatedGeom\" record of the part (instance 1000); "
                         "read back unread until asked, then 8 faces, 14 edges, 10 vertices, 1 cell and the stored "
                         "box; display data: 1 brp_DisplayGeom with 1 brp_Body whose box is the model's\n"),
              std::string::npos)
        << r.out;
    // The part shown in a part scene over its feature list: after meshing, the refresh rebuilds
    // only the mesh display data; the part queries count what the model summary counts.
    EXPECT_NE(r.out.find("part scene: the part (instance 1000) shown through its feature list; after meshing the "
                         "refresh marked only the part's mesh and rebuilt only its mesh display data (the geometry's "
                         "kept with its time stamp)\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(part queries: 1 cell, 8 faces, 14 edges, 10 vertices, [0-9]+ interesting points? through the part queries: equal to the model summary\n)")))
        << r.out;
    // Its regions, built from the model's faces before meshing, find every face again when read
    // back with the model and regenerated through their descriptors.
    EXPECT_NE(r.out.find("regions: Cylinders (set) 1 face, 1 found; Planes (surface) 7 faces, 7 found; saved, read "
                         "back and regenerated: every face found\n"),
              std::string::npos)
        << r.out;

    // The datum point lies half-way along a straight edge, and the frame of two edges that meet
    // has its origin at their vertex with unit axes.
    std::smatch datums;
    ASSERT_TRUE(std::regex_search(
        r.out, datums,
        std::regex(R"(datums: Datum pt-1 at \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\); Datum csys-1 origin \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\), X \([^)]*\), Y \([^)]*\), Z \([^)]*\)\n)")))
        << r.out;

    // The tetrahedra fill the part.
    std::smatch v;
    ASSERT_TRUE(std::regex_search(r.out, v, std::regex(R"(tetrahedra volume: ([0-9.e+]+) \(part ([0-9.e+]+)\))")));
    EXPECT_NEAR(std::stod(v[1]), std::stod(v[2]), 0.02 * std::stod(v[2]));

    // The files: the database holds the part, both meshes and the associated mesh; the picture is an SVG of triangles.
    const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
    for (const char* root : {"part", "surface mesh", "volume mesh", "associated mesh", "evaluated geometry"})
        EXPECT_TRUE(mdb->HasRoot(root)) << root;
    std::ifstream svg(dir / "s11o_cube_cyl.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find("<polygon"), std::string::npos);
    // The legend (part and size, counts, worst quality) and the ten worst triangles outlined.
    for (const char* legend : {">s11o_cube_cyl, element size 3.279</text>", "surface triangles, 0 quads, ",
                               " tetrahedra</text>", ">worst: triangle shape factor ", "outlined in red"})
        EXPECT_NE(text.str().find(legend), std::string::npos) << legend;
    std::size_t lines = 0;
    for (std::size_t at = text.str().find("<line"); at != std::string::npos; at = text.str().find("<line", at + 1)) ++lines;
    EXPECT_EQ(lines, 30u) << "three sides of each of the ten worst triangles";

    // The part as the viewer shows it: a face batch per face and an edge strip per edge, through
    // the display editor, in a picture of its own.
    EXPECT_NE(r.out.find("geometry picture: 8 faces shaded and 14 edges drawn (0 seams) through the display "
                         "editor, equal to the model's 8 faces and 14 edges: "),
              std::string::npos)
        << r.out;
    std::ifstream geometry(dir / "s11o_cube_cyl-geometry.svg");
    std::stringstream shown;
    shown << geometry.rdbuf();
    EXPECT_NE(shown.str().find("<polygon"), std::string::npos);
    EXPECT_NE(shown.str().find("<line"), std::string::npos);

    // The part's interesting points: the middle of each of its 14 edges and the centre of each
    // of its two circular edges, listed in the model's order and marked in the geometry picture
    // (a centre as marker kind 10, a middle as kind 2), as many as the model and the part queries
    // count.
    std::smatch ips;
    ASSERT_TRUE(std::regex_search(
        r.out, ips,
        std::regex(R"(interesting points: ([0-9]+), ([0-9]+) markers drawn into the geometry picture \(equal to the model's count\), the centres of 2 of 2 circular edges among them: ([^\n]*)\n)")))
        << r.out;
    EXPECT_EQ(ips[1], "16");
    EXPECT_EQ(ips[2], "16");
    EXPECT_NE(r.out.find(", 16 interesting points through the part queries"), std::string::npos) << r.out;
    const std::string list = ips[3];
    int middles = 0, centres = 0, listed = 0;
    const std::regex entry(R"(#([0-9]+) (MIDDLE|CENTER) \()");
    for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
        EXPECT_EQ(std::stoi((*it)[1]), ++listed);
        ((*it)[2] == "MIDDLE" ? middles : centres)++;
    }
    EXPECT_EQ(listed, 16);
    EXPECT_EQ(middles, 14);
    EXPECT_EQ(centres, 2);
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = shown.str().find(what); at != std::string::npos; at = shown.str().find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("class=\"marker-2\""), 14u);
    EXPECT_EQ(count("class=\"marker-10\""), 2u);
    EXPECT_NE(shown.str().find(">16 interesting points marked, 2 of them centres of circular edges</text>"), std::string::npos);
}

// The part's largest face and longest edge journalled as a user's picks would be, by index and
// by coordinates, and a reference point at the box centre kept as a "ref_Dot" record: checked
// here against the part read from the program's model database, on every shared part.
TEST_F(MainJob, PicksAreJournalledInBothFormsAndTheReferencePointIsStored) {
    const char* env = std::getenv("CAE_PARTS_DIR");
    const fs::path shared = env ? fs::path(env) : fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path().parent_path() / "shared" / "parts";
    std::vector<fs::path> parts = {kParts / "s11o_cube_cyl.stp"};
    for (const char* part : {"i01o_m1.step", "i02o_m2.step", "i14o_s7.step", "s09o_bridge.step", "s12o_cube_rounded_1.stp"})
        if (fs::exists(shared / part)) parts.push_back(shared / part);
    const std::regex line(R"(picks: (part[0-9]+) = mdb\.models\['Model-1'\]\.parts\[([^\]]+)\]; (face[0-9]+),(edge[0-9]+) = \1\.faces,\1\.edges\n)"
                          R"(picks: largest face ([0-9]+) \(area [^)]*\) by index \3\[([0-9]+)\], by coordinates \3\.findAt\(coordinates=\(([^)]*)\)(?:, normal=\([^)]*\))?\), [^;]* from the face; )"
                          R"(longest edge ([0-9]+) \(length [^)]*\) by index \4\[([0-9]+)\], by coordinates \4\.findAt\(coordinates=\(([^)]*)\)\), [^(]*\(within ([0-9.e+-]+)\)\n)"
                          R"(reference point: ([0-9]+) at the box centre \([^)]*\) stored as a "ref_Dot" record: read back equal\n)");
    int components = 0;
    CAE_Module_initialize(components);
    for (const fs::path& part : parts) {
        SCOPED_TRACE(part.filename().string());
        const fs::path out = dir / part.stem();
        const Result r = RunProgram({part.string(), "--tour", "--out", out.string()}, dir / "err.txt");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
        std::string name;
        std::size_t at = 0;
        ASSERT_TRUE(omu_PrimString::ReadLiteral(m[2].str(), at, name));
        EXPECT_EQ(name, part.stem().string());

        const auto mdb = bas_Mdb::Open((out / (part.stem().string() + ".mdb")).string());
        std::unique_ptr<gml_GeometricModel> model(mdb->LoadRoot<gml_GeometricModel>("part"));
        ASSERT_NE(model, nullptr);
        // The index forms name the largest face and the longest edge (0-based journal numbers).
        const int face = std::stoi(m[5]), edge = std::stoi(m[8]);
        EXPECT_EQ(std::stoi(m[6]), face - 1);
        EXPECT_EQ(std::stoi(m[9]), edge - 1);
        for (int f = 1; f <= model->NumberOfFaces(); ++f)
            EXPECT_LE(model->GetFace(f)->GetArea(1e-6), model->GetFace(face)->GetArea(1e-6) * (1 + 1e-9)) << f;
        const gml_CoedgeGI& longest = *model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(edge)));
        for (int e = 1; e <= model->NumberOfEdges(); ++e)
            EXPECT_LE(model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(e)))->EdgeLength(),
                      longest.EdgeLength() * (1 + 1e-9)) << e;
        // The coordinates are in the writer's format and lie on the face and the edge.
        auto point = [](const std::string& text) {
            std::vector<double> xyz;
            std::stringstream in(text);
            for (std::string item; std::getline(in, item, ',');) {
                const std::string number = item.substr(item.find_first_not_of(' '));
                xyz.push_back(std::stod(number));
                EXPECT_EQ(brp_FormatData::Get().FormatDigits(xyz.back()), number);
            }
            EXPECT_EQ(xyz.size(), 3u) << text;
            xyz.resize(3);
            return gsl_Point(xyz[0], xyz[1], xyz[2]);
        };
        const double within = std::stod(m[11]);
        double d = -1;
        ASSERT_TRUE(model->GetFace(face)->GetDistanceFromPoint(point(m[7]), gsl_Matrix::Identity(), d));
        EXPECT_LE(d, within);
        const gsl_Point onEdge = point(m[10]);
        gsl_Point foot;
        longest.EvaluatePosition(foot, longest.EvaluateParameter(onEdge));
        EXPECT_LE(onEdge.GetDistance(foot), within);
        // The reference point reads back at the box's centre, its own parent on the part.
        std::unique_ptr<ref_Dot> dot(mdb->LoadRoot<ref_Dot>("reference point"));
        ASSERT_NE(dot, nullptr);
        const gsl_BBox box = model->GetBBox();
        EXPECT_NEAR(dot->GetPoint().GetDistance(gsl_Point(0.5 * (box.Min().X() + box.Max().X()), 0.5 * (box.Min().Y() + box.Max().Y()),
                                                          0.5 * (box.Min().Z() + box.Max().Z()))),
                    0.0, 1e-9);
        EXPECT_EQ(dot->GetEntityId(), static_cast<unsigned>(std::stoi(m[12])));
        EXPECT_EQ(dot->GetInstanceId(), 1000u);
        ASSERT_EQ(dot->NumParentIds(), 1);
        EXPECT_EQ(dot->GetParentId(0), dot->GetEntityId());
    }
    CAE_Module_finalize(components);
}

// A datum coordinate system at the corner of the part's box, read through its scripting object:
// the paths of the system and of its first axis, and brp_ReadDatum of the object naming the
// same datum, whose record lies at the corner.
TEST_F(MainJob, ADatumAtTheBoxCornerIsReadThroughItsScriptingObject) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--tour", "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m,
        std::regex(R"(datum objects: a coordinate system at the box corner \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\) is )"
                   R"((mdb\.models\['Model-1'\]\.parts\['s11o_cube_cyl'\]\.datums\[([0-9]+)\]), its first axis (\S+); )"
                   R"(brp_ReadDatum of the object: the same datum, origin \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\)\n)")))
        << r.out;
    EXPECT_EQ(m[6].str(), m[4].str() + ".axis1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::stod(m[1 + i]), 0.0, 1e-6) << "the cube's box starts at the origin";
        EXPECT_NEAR(std::stod(m[7 + i]), std::stod(m[1 + i]), 1e-9) << "the record lies at the corner";
    }
}

// The part read through its geometry scripting objects: the arrays' lengths are the model
// summary's counts, the cells' size the kernel's volume, "getRadius" the radius of each circular
// edge (checked against three points of the edge), and "findAt" at each face's "pointOn" gives
// that face back; on the default part and every shared part.
TEST_F(MainJob, GeometryObjectsReadThePartAsAScriptWould) {
    const char* env = std::getenv("CAE_PARTS_DIR");
    const fs::path shared = env ? fs::path(env) : fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path().parent_path() / "shared" / "parts";
    std::vector<fs::path> parts = {kParts / "s11o_cube_cyl.stp"};
    for (const char* part : {"i01o_m1.step", "i02o_m2.step", "i14o_s7.step", "s09o_bridge.step", "s12o_cube_rounded_1.stp"})
        if (fs::exists(shared / part)) parts.push_back(shared / part);
    const std::regex summary(R"(\npart: ([0-9]+) faces?, ([0-9]+) edges?, ([0-9]+) vert(?:ex|ices), ([0-9]+) cells?, volume ([-0-9.e+]+))");
    const std::regex line(R"(geometry objects: mdb\.models\['Model-1'\]\.parts\[([^\]]+)\]: len\(vertices\) ([0-9]+), )"
                          R"(len\(edges\) ([0-9]+), len\(faces\) ([0-9]+), len\(cells\) ([0-9]+): equal to the model summary; )"
                          R"(getSize of the cells? ([-0-9.e+]+) \(part volume [^)]*\); getRadius of ([0-9]+) circular edges?)"
                          R"((?: \(([^)]*)\))?; findAt at each face's pointOn gives that face back: ([0-9]+) of ([0-9]+)\n)");
    int components = 0;
    CAE_Module_initialize(components);
    for (const fs::path& part : parts) {
        SCOPED_TRACE(part.filename().string());
        const fs::path out = dir / part.stem();
        const Result r = RunProgram({part.string(), "--tour", "--out", out.string()}, dir / "err.txt");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::smatch s, m;
        ASSERT_TRUE(std::regex_search(r.out, s, summary)) << r.out;
        ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
        std::string name;
        std::size_t at = 0;
        ASSERT_TRUE(omu_PrimString::ReadLiteral(m[1].str(), at, name));
        EXPECT_EQ(name, part.stem().string());
        EXPECT_EQ(m[2].str(), s[3].str());  // vertices
        EXPECT_EQ(m[3].str(), s[2].str());  // edges
        EXPECT_EQ(m[4].str(), s[1].str());  // faces
        EXPECT_EQ(m[5].str(), s[4].str());  // cells
        EXPECT_EQ(m[9].str(), m[10].str());
        EXPECT_EQ(m[10].str(), m[4].str());

        const auto mdb = bas_Mdb::Open((out / (part.stem().string() + ".mdb")).string());
        std::unique_ptr<gml_GeometricModel> model(mdb->LoadRoot<gml_GeometricModel>("part"));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(std::stoi(m[4]), model->NumberOfFaces());
        EXPECT_EQ(std::stoi(m[3]), model->NumberOfEdges());
        // The cells' size is the kernel's volume of the part's solid cells.
        gml_GeometricModel::CompList cells;
        double volume = 0;
        for (int c = 0, n = model->GetSolidCells(cells); c < n; ++c) {
            gsl_Point centroid;
            double v = 0;
            ASSERT_TRUE(static_cast<const gml_CellGI*>(cells[c])->GetMassProp(centroid, v, 1e-4));
            volume += v;
        }
        // getSize asks the kernel for a relative accuracy of 1 %.
        EXPECT_NEAR(std::stod(m[6]), volume, 1e-2 * std::fabs(volume));
        EXPECT_NEAR(std::stod(m[6]), std::stod(s[5]), 1e-2 * std::fabs(volume));
        // Every circular edge is counted, and each printed radius is that of its circle through
        // three of its points.
        std::vector<double> radii;
        for (int e = 1; e <= model->NumberOfEdges(); ++e) {
            const gml_CoedgeGI& c = *model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(e)));
            double ratio = 0;
            if (c.Type() != 2 || !c.RadiusRatio(ratio) || ratio != 1.0) continue;
            gsl_Point p[3];
            double t = 0;
            for (int k = 0; k < 3; ++k) c.EvaluatePositionNormParam(p[k], t, 0.2 + 0.3 * k);
            const double a = p[0].GetDistance(p[1]), b = p[1].GetDistance(p[2]), d = p[0].GetDistance(p[2]);
            const double sp = 0.5 * (a + b + d);
            radii.push_back(a * b * d / (4 * std::sqrt(sp * (sp - a) * (sp - b) * (sp - d))));
        }
        EXPECT_EQ(std::stoul(m[7]), radii.size());
        std::stringstream printed(m[8].str());
        std::size_t k = 0;
        for (std::string item; std::getline(printed, item, ',');) {
            if (item.find("...") != std::string::npos) break;
            ASSERT_LT(k, radii.size());
            EXPECT_NEAR(std::stod(item), radii[k], 1e-5 * radii[k]) << k;
            ++k;
        }
        EXPECT_EQ(k, std::min<std::size_t>(radii.size(), 8));
    }
    CAE_Module_finalize(components);
}

// A pick step run on the part as a GUI procedure runs it: the camera looking down the normal of
// the largest planar face and the cursor over a point inside it; the step's record is that face
// and its command argument names it by index.
TEST_F(MainJob, APickStepPicksTheLargestPlanarFaceUnderTheCursor) {
    const fs::path part = kParts / "s11o_cube_cyl.stp";
    const fs::path out = dir / part.stem();
    const Result r = RunProgram({part.string(), "--tour", "--out", out.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::regex line(R"(pick step: largest planar face ([0-9]+), looking down its normal: picked face \1 \(1 pick\), )"
                          R"(arguments (face[0-9]+)\[([0-9]+)\] after \2 = p[0-9]+\.faces\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
    const int face = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[3]), face - 1);
    int components = 0;
    CAE_Module_initialize(components);
    {
        const auto mdb = bas_Mdb::Open((out / (part.stem().string() + ".mdb")).string());
        std::unique_ptr<gml_GeometricModel> model(mdb->LoadRoot<gml_GeometricModel>("part"));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetFace(face)->Type(), 1);
        for (int f = 1; f <= model->NumberOfFaces(); ++f) {
            if (model->GetFace(f)->Type() != 1) continue;
            EXPECT_LE(model->GetFace(f)->GetArea(1e-6), model->GetFace(face)->GetArea(1e-6) * (1 + 1e-9)) << f;
        }
    }
    CAE_Module_finalize(components);
}

}  // namespace

}  // namespace CAE_TEST_FILE
