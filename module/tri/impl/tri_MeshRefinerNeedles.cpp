// Needles a face road leaves round a free interior node: the node moved to where its fan's
// sharpest corner is largest, among a few places towards the mean of its neighbours.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tri/impl/tri_MeshRefiner.h"

namespace {

double Corner(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    const double ux = b.X() - a.X(), uy = b.Y() - a.Y(), uz = b.Z() - a.Z();
    const double wx = c.X() - a.X(), wy = c.Y() - a.Y(), wz = c.Z() - a.Z();
    const double lu = std::sqrt(ux * ux + uy * uy + uz * uz), lw = std::sqrt(wx * wx + wy * wy + wz * wz);
    if (!(lu > 0.0) || !(lw > 0.0)) return 0.0;
    return std::acos(std::clamp((ux * wx + uy * wy + uz * wz) / (lu * lw), -1.0, 1.0)) * 180.0 / M_PI;
}

// The fractions of the way to the neighbours' mean tried, the whole way first: a node pulled
// onto a concave ring's side sits nearer its place than the mean does.
constexpr double kTowardsMean[] = {1.0, 0.5, 0.25, 0.125};

}  // namespace

double tri_MeshRefiner::FanSmallestAngle(const std::vector<int>& fan) const {
    double smallest = 180.0;
    for (int e : fan) {
        const gsl_Point &a = NodeCoord(ElemNode(e, 0)), &b = NodeCoord(ElemNode(e, 1)), &c = NodeCoord(ElemNode(e, 2));
        smallest = std::min({smallest, Corner(a, b, c), Corner(b, c, a), Corner(c, a, b)});
    }
    return smallest;
}

int tri_MeshRefiner::MendNeedles(double degrees) {
    int moved = 0;
    std::vector<int> fan, around;
    // A move changes the fans of the node's neighbours too: a second round takes a needle the
    // first could only ease, a third is seldom of use.
    for (int round = 0; round < 3; ++round) {
        int movedNow = 0;
        for (int n = 0; n <= LastNode(); ++n) {
            if (!FreeInteriorFaceNode(n)) continue;
            bool closed = false;
            Fan(n, fan, closed);
            if (!closed || fan.empty()) continue;
            const double before = FanSmallestAngle(fan);
            if (!(before < degrees)) continue;
            Neighbours(n, around, closed);
            if (!closed || around.empty()) continue;
            const gsl_Point old = NodeCoord(n);
            double gx = 0, gy = 0, gz = 0;
            for (int j : around) {
                const gsl_Point& q = NodeCoord(j);
                gx += q.X(), gy += q.Y(), gz += q.Z();
            }
            const double count = static_cast<double>(around.size());
            gx /= count, gy /= count, gz /= count;
            double best = before;
            gsl_Point bestAt = old;
            for (const double t : kTowardsMean) {
                const gsl_Point to(old.X() + t * (gx - old.X()), old.Y() + t * (gy - old.Y()), old.Z() + t * (gz - old.Z()));
                gsl_Point at = to;
                if (!m_Planar) ProjectOntoFace(&to, &at, ElemSize(n), false, &old);
                if (!tri_MeshRefiner::MoveInteriorNode(n, &at)) continue;
                const double angle = FanSmallestAngle(fan);
                Node(n)->SetCoord(old);
                if (angle > best) best = angle, bestAt = at;
            }
            if (best > before) {
                Node(n)->SetCoord(bestAt);
                ++movedNow;
            }
        }
        moved += movedNow;
        if (movedNow == 0) break;
    }
    return moved;
}
