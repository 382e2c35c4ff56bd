#include "tri/impl/tri_FaceCover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "app/gsl/gsl_Vector.h"

namespace {

// A chord's sliver as measured (the trapezoids under its curve's three points) falls short of a
// parabola's by a sixteenth, of a circle's by a tenth up to a half turn: the bounds take a
// quarter more.
constexpr double kSliverMargin = 1.25;
// How far the triangles' area may be off beyond the slivers, as a share of the face's: the
// kernel's area is asked to a ten thousandth of it.
constexpr double kAreaSlack = 1e-3;

struct Use {
    int count = 0;   // triangles on the side
    int along = 0;   // those running it from its lower node to its higher, less the others
    int listed = 0;  // times it is a boundary side
    int third = -1;  // the far corner of a triangle on it
};

std::uint64_t Key(int a, int b) {
    const auto lo = static_cast<std::uint32_t>(a < b ? a : b), hi = static_cast<std::uint32_t>(a < b ? b : a);
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

gsl_Vector Between(const gsl_Point& from, const gsl_Point& to) { return gsl_Vector(from, to); }

std::string Figure(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    return text;
}

void Count(std::string& parts, int n, const char* one, const char* many) {
    if (n <= 0) return;
    if (!parts.empty()) parts += ", ";
    parts += std::to_string(n) + " " + (n > 1 ? many : one);
}

}  // namespace

bool tri_CoversFace(const std::vector<gsl_Point>& nodes, const std::vector<std::array<int, 3>>& triangles,
                    const std::vector<tri_BoundarySide>& sides, double faceArea, bool planar, const std::string& who,
                    std::string& why, double tolerance) {
    std::unordered_map<std::uint64_t, Use> uses;
    uses.reserve(2 * triangles.size() + sides.size());
    double area = 0.0;
    for (const auto& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            Use& u = uses[Key(a, b)];
            ++u.count;
            u.along += a < b ? 1 : -1;
            u.third = t[(k + 2) % 3];
        }
        const gsl_Point &p = nodes[static_cast<std::size_t>(t[0])], &q = nodes[static_cast<std::size_t>(t[1])],
                        &r = nodes[static_cast<std::size_t>(t[2])];
        area += 0.5 * Between(p, q).Cross(Between(p, r)).Length();
    }
    for (const tri_BoundarySide& s : sides) ++uses[Key(s.a, s.b)].listed;

    // The boundary: each side in one triangle, all run the one way (along the loops as the road
    // started them, or all against them), and the slivers between their chords and curves.
    int uncovered = 0, along = 0, against = 0;
    double gained = 0.0, lost = 0.0, perimeter = 0.0;
    for (const tri_BoundarySide& s : sides) {
        const Use& u = uses[Key(s.a, s.b)];
        if (u.count != u.listed) {
            ++uncovered;
            continue;
        }
        if (u.listed != 1) continue;
        ((u.along > 0) == (s.a < s.b) ? along : against) += 1;
        const gsl_Point& a = nodes[static_cast<std::size_t>(s.a)];
        const gsl_Point& b = nodes[static_cast<std::size_t>(s.b)];
        const gsl_Vector chord = Between(a, b);
        const double length = chord.Length();
        if (!(length > 0.0)) continue;
        perimeter += length;
        const gsl_Vector unit = chord * (1.0 / length);
        gsl_Vector inward = Between(a, nodes[static_cast<std::size_t>(u.third)]);
        inward = inward - inward.Dot(unit) * unit;
        if (!(inward.Length() > 0.0)) continue;
        inward = inward * (1.0 / inward.Length());
        // The curve's points along the chord and off it towards the triangle, the chord's ends
        // on it: a curve bulging to the triangle's side leaves the sliver between them, off the
        // face, covered (a hole's); one bulging away leaves face uncovered.
        std::array<std::pair<double, double>, 5> at{{{0.0, 0.0}, {length, 0.0}}};
        for (int j = 0; j < 3; ++j) {
            const gsl_Vector to = Between(a, s.curve[static_cast<std::size_t>(j)]);
            at[static_cast<std::size_t>(j) + 2] = {std::clamp(to.Dot(unit), 0.0, length), to.Dot(inward)};
        }
        std::sort(at.begin(), at.end());
        double sliver = 0.0;
        for (std::size_t k = 0; k + 1 < at.size(); ++k)
            sliver += 0.5 * (at[k + 1].first - at[k].first) * (at[k].second + at[k + 1].second);
        (sliver > 0.0 ? gained : lost) += std::fabs(sliver);
    }
    int open = 0, over = 0, folded = 0;
    for (const auto& [key, u] : uses) {
        if (u.listed > 0) continue;
        if (u.count == 1) ++open;
        else if (u.count > 2) ++over;
        else if (u.along != 0) ++folded;
    }
    std::string parts;
    Count(parts, uncovered, "boundary side not in one triangle", "boundary sides not in one triangle");
    Count(parts, std::min(along, against), "boundary side turned against the others",
          "boundary sides turned against the others");
    Count(parts, open, "side inside it in one triangle only", "sides inside it in one triangle only");
    Count(parts, over, "side in three triangles or more", "sides in three triangles or more");
    Count(parts, folded, "side whose two triangles turn alike", "sides whose two triangles turn alike");
    if (!parts.empty()) {
        why = who + " do not close over the face once: " + parts;
        return false;
    }
    if (!(faceArea > 0.0)) return true;
    const double slack = kAreaSlack * faceArea + (tolerance > 0.0 ? perimeter * tolerance : 0.0);
    if (area > faceArea + kSliverMargin * gained + slack) {
        why = who + " cover an area of " + Figure(area) + ", more than the face's " + Figure(faceArea) + " and the " +
              Figure(gained) + " its boundary's chords take in past it";
        return false;
    }
    if (planar && area < faceArea - kSliverMargin * lost - slack) {
        why = who + " cover an area of " + Figure(area) + ", less than the face's " + Figure(faceArea) +
              " short of the " + Figure(lost) + " its boundary's chords leave out";
        return false;
    }
    return true;
}
