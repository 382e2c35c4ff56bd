#pragma once
// The main job run on a part and the checks that its mesh holds, for the tables of parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include <unistd.h>

#include "fixtures/command_output.h"

namespace job_checks {

struct JobRun {
    int status = -1;
    std::string out;
};

// The job on the part, its standard output and error together; ended after `seconds`.
inline JobRun RunJob(const std::filesystem::path& part, const std::string& road, const std::filesystem::path& out,
                     int seconds) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "part_mesh";
    std::string command = "timeout " + std::to_string(seconds) + " '" + program.string() + "' '" + part.string() +
                          "' --out '" + out.string() + "' " + road + " 2>&1";
    JobRun r;
    r.status = command_fixtures::RunCommand(command, r.out);
    return r;
}

inline double Figure(const std::string& out, const std::string& pattern, int group = 1) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(pattern))) return -1.0;
    return std::stod(m[group]);
}

// The job meshed the part: the surface closed and turned outward, no tetrahedron of
// non-positive volume, the tetrahedra filling the part to within `volumeShare` of its volume,
// no more elements than ten times the estimate from the seeds, every triangle below 5 degrees
// named with its face.
inline void ExpectMeshed(const JobRun& r, double volumeShare) {
    ASSERT_EQ(r.status, 0) << r.out;
    // The bridges fill only a closed surface turned outward; the tetrahedra's volume is the
    // part's when it is, and none is inverted or flat.
    const double tets = Figure(r.out, R"(elements: S3 [0-9]+, S4 [0-9]+, C3D4 ([0-9]+))");
    ASSERT_GT(tets, 0.0) << r.out;
    EXPECT_EQ(Figure(r.out, R"(\ninverted: ([0-9]+))"), 0.0) << r.out;
    EXPECT_GT(Figure(r.out, R"(scaled jacobian C3D4:[^\n]*min ([0-9.e+-]+))"), 0.0) << r.out;
    const double volume = Figure(r.out, R"(tetrahedra volume: ([0-9.e+-]+) \(part)");
    const double partVolume = Figure(r.out, R"(tetrahedra volume: [0-9.e+-]+ \(part ([0-9.e+-]+)\))");
    ASSERT_GT(partVolume, 0.0) << r.out;
    EXPECT_NEAR(volume, partVolume, volumeShare * partVolume) << r.out;
    EXPECT_NE(r.out.find("self-intersection: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("self-intersection: not checked"), std::string::npos) << r.out;
    // No more than ten times the estimate made from the seeds before meshing.
    const std::string estimate =
        R"(estimate from the seeds: ([0-9]+) surface triangles, ([0-9]+) tetrahedra; made ([0-9]+) and ([0-9]+))";
    const double expectedTriangles = Figure(r.out, estimate, 1), expectedTets = Figure(r.out, estimate, 2);
    ASSERT_GT(expectedTets, 0.0) << r.out;
    EXPECT_LE(Figure(r.out, estimate, 3), 10.0 * expectedTriangles) << r.out;
    EXPECT_LE(Figure(r.out, estimate, 4), 10.0 * expectedTets) << r.out;
    // A surface triangle below 5 degrees is not passed over: its face is named. The quads'
    // halves are surface triangles too: the tetrahedra stand on them.
    // A part meshed all in quads has no line for its triangles, only for the halves; the sharp
    // line stands all the same.
    const double triangles = Figure(r.out, R"(smallest angle S3: [^\n]*smallest ([0-9.e+-]+) deg)");
    const double halves = Figure(r.out, R"(smallest angle S4 halves [^\n]*: ([0-9.e+-]+) deg)");
    double smallest = triangles;
    if (halves >= 0.0) smallest = smallest >= 0.0 ? std::min(smallest, halves) : halves;
    ASSERT_GE(smallest, 0.0) << r.out;
    // The lead's smallest triangle angle is the triangles', or with none the halves'.
    EXPECT_EQ(Figure(r.out, R"(\nquality: [^\n]*smallest triangle angle ([0-9.e+-]+) deg)"),
              triangles >= 0.0 ? triangles : halves)
        << r.out;
    const bool named = r.out.find("sharp triangles: below 5 deg on") != std::string::npos;
    // The smallest is printed to a hundredth: 4.996 shows as 5.00 and is named.
    if (named) EXPECT_LE(smallest, 5.0) << r.out;
    else EXPECT_GE(smallest, 5.0) << r.out;
    EXPECT_EQ(r.out.find("sharp triangles: none below 5 deg") != std::string::npos, !named) << r.out;
}

// The job still fails on the part as listed: its error holds `reason`. Once it meshes, the
// table should move it among the parts that mesh.
inline void ExpectKnownFailure(const JobRun& r, const std::string& reason, const std::string& what) {
    if (r.status != 0) {
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
        return;
    }
    ADD_FAILURE() << what << " meshes now: move it among the parts that mesh\n" << r.out;
}

// The verdict on a table's case: meshed, or failing still for `reason` when one is listed.
inline void ExpectAsListed(const JobRun& r, const char* reason, double volumeShare, const std::string& what) {
    if (*reason) ExpectKnownFailure(r, reason, what);
    else ExpectMeshed(r, volumeShare);
}

}  // namespace job_checks
