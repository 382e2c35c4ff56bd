#pragma once
// A small sketch-like model that answers the solver's callbacks the way a sketch does: points,
// lines (a placement point and a direction), circles, ellipses and splines, relations with
// values and help parameters, and parameters with expressions. It logs every call the solver
// makes that moves or marks something, so that tests can say what was and was not touched.

#include <cmath>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "solver2d/DCM_Solver.h"

namespace s2 {

struct Model;

struct Ent {
    Model* m = nullptr;
    int kind = 0;
    double x = 0, y = 0;   // point; line placement point; circle and ellipse centre
    double dx = 1, dy = 0; // line direction; ellipse major axis
    double r = 0;          // circle radius; ellipse major radius
    double minor = 0;
    int moves = 0;         // slot 25, 27, 28, 29 calls
    int splineMoves = 0;   // slot 53 calls
    int status = -1;
    DCM_node node = nullptr;
    bool nanRead = false;
    bool throwRead = false;
    // Spline record as the caller keeps it.
    std::vector<double> knots, points, weights;
};

struct Rel {
    Model* m = nullptr;
    int kind = 0;
    double value = 0;
    int direction = 0; // 1 horizontal, 2 vertical (slot 19)
    int status = -1;
    double help[2] = {-1.0, -1.0};
    Ent* e[4] = {nullptr, nullptr, nullptr, nullptr};
    int helpWrites = 0;
    DCM_node node = nullptr;
};

struct Par {
    Model* m = nullptr;
    double value = 0;          // slot 58
    std::function<int(double*)> residual; // slot 65
    bool dependent = false;    // slot 62
    int status = -1;
    int sets = 0;
    double set = 0;
    DCM_node v = nullptr, e = nullptr;
};

struct Model {
    DCM_system sys = nullptr;
    std::deque<Ent> ents;
    std::deque<Rel> rels;
    std::deque<Par> pars;
    int writes = 0;      // every move, help, value and status callback
    int moveCalls = 0;   // moves only
    int kindAskedOfSpline = 0;
    std::function<void(Ent&)> onSplineMoved;
    // The automatic search: what was proposed (kind, entities; chains through slot 78 marked),
    // the weight the model gives a proposed dimension, and whether proposals are created.
    struct Proposal {
        int kind;
        bool chain;
        double value;
        std::vector<Ent*> ents;
    };
    std::vector<Proposal> proposals;
    std::function<double(int, double, Ent*, Ent*)> weight;
    bool create = true;
    std::function<void(Proposal&)> onProposal; // runs inside the search's callback

    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    Ent& Point(double x, double y);
    Ent& Line(double x, double y, double dx, double dy);
    Ent& Circle(double x, double y, double r);
    Ent& Ellipse(double x, double y, double ax, double ay, double major, double minor);
    Ent& Spline(int degree, const std::vector<double>& knots, const std::vector<double>& points,
                const std::vector<double>& weights = {});
    Rel& Relate(int kind, double value, std::vector<Ent*> es, int direction = 0);
    Rel& Radius(int kind, double value, Ent& e);

    int Evaluate(int mode = 1) { return DCM_evaluate_mode(sys, 0, nullptr, mode); }
    int Balance() {
        int a = -1, b = -1, c = -1;
        DCM_constraint_balance(sys, &a, &b, &c);
        return a;
    }

    static double Dist(const Ent& a, const Ent& b) { return std::hypot(a.x - b.x, a.y - b.y); }
    // Signed distance of a point from a line (left of its direction positive).
    static double Side(const Ent& line, double x, double y) {
        const double len = std::hypot(line.dx, line.dy);
        return (line.dx * (y - line.y) - line.dy * (x - line.x)) / len;
    }
};

// Four lines, four corners, eight point-on-line coincidences and four perpendiculars, made as
// the geometry factory makes a rectangle (x0, y0)-(x1, y1).
struct Rectangle {
    Ent* p[4];
    Ent* l[4];
    Rel* perp[4];
};
Rectangle MakeRectangle(Model& m, double x0, double y0, double x1, double y1);

} // namespace s2
