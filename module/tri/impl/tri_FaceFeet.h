#pragma once
// The feet of points on a face's one surface, for meshers that move nodes a little at a time:
// the parameters of every point a foot was found for, and of every foot handed out, are kept by
// the point's exact coordinates, so that a node's normal or size is read at its foot's
// parameters without a search, and a point moved from a node gets its foot by an iteration from
// the node's (the search over the whole surface only where that fails). Where asked, a point
// with no near one is started from the foot last kept in its cell of a grid over the face (or
// beside it), so that a face's nodes after the first are not each a search: on a spline of many
// poles a search costs milliseconds, and a face of a few thousand nodes seconds. A plane, cone, sphere or
// torus has its foot in closed form, for less than an iteration: it is not served (Serves).
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

class gml_FaceGI;

class tri_FaceFeet {
public:
    using Point = std::array<double, 3>;
    using UV = std::array<double, 2>;

    // Whether the face is one the feet serve: a face of one surface, neither a plane, cone,
    // sphere nor torus.
    static bool Serves(const gml_FaceGI& face);
    // A face it serves; with startNearby, a point asked with no near one starts from the foot
    // kept nearest it (the remeshers' feet: a mesher that chooses between nearly equal places
    // by the feet's last digits keeps the search's).
    explicit tri_FaceFeet(const gml_FaceGI& face, bool startNearby = false);

    // The parameters of the point's foot: kept, else found from near's (a point on the surface
    // close to it) when given, else by the search.
    UV Find(const Point& point, const Point* near = nullptr) const;
    // The point at uv, kept with it; false where the surface gives none.
    bool FootAt(const UV& uv, Point& foot) const;
    // The unit normal at uv; false where the surface has none.
    bool NormalAt(const UV& uv, Point& normal) const;
    bool Foot(const Point& point, const Point* near, Point& foot) const { return FootAt(Find(point, near), foot); }
    // Hands in the parameters a mesher already has for a point of its mesh: kept as they are
    // when exact (the point is the surface's at them), else kept as the start of the iteration
    // that finds the point's foot when it is first asked for (a node moved a little off them, as
    // onto its seed), so no search over the whole surface is made for it.
    void Know(const Point& point, const UV& uv, bool exact) const;
    // A point of the mesh near `from` (a node moved from there a little off the surface, or put
    // on a side beside it): the parameters kept for `from`, or the start handed in for it, become
    // the start of `to`'s iteration when `to` is first asked for, so that the moves of a mesher
    // that projects only now and then need no search over the whole surface. With moved, a start
    // of `from`'s goes with it, so the starts stay about one a node however often nodes move.
    void Carry(const Point& from, const Point& to, bool moved) const;
    // The parameters kept for the point (a foot handed out, a point found or handed in), without
    // a search; false when none are kept.
    bool Known(const Point& point, UV& uv) const {
        const UV* k = Kept(point);
        if (k) uv = *k;
        return k != nullptr;
    }

private:
    struct Bits {
        std::size_t operator()(const Point& p) const {
            std::uint64_t h = 0xcbf29ce484222325ull;
            for (double d : p) {
                std::uint64_t b;
                std::memcpy(&b, &d, sizeof b);
                h = (h ^ b) * 0x100000001b3ull;
                h ^= h >> 29;
            }
            return static_cast<std::size_t>(h);
        }
    };
    using Memory = std::unordered_map<Point, UV, Bits>;
    using Cell = std::array<std::int64_t, 3>;
    struct CellBits {
        std::size_t operator()(const Cell& c) const {
            std::uint64_t h = 0xcbf29ce484222325ull;
            for (std::int64_t k : c) h = (h ^ static_cast<std::uint64_t>(k)) * 0x100000001b3ull;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    struct Latest {
        Point point;
        UV uv;
    };

    const gml_FaceGI& m_Face;
    // The face's parameter box, a little grown: the iteration from a known foot stays in it.
    double m_Range[4] = {0, 0, 0, 0};
    bool m_HasRange = false;
    // Two generations of the kept parameters: the older goes when the newer fills.
    mutable Memory m_Kept, m_Older;
    mutable Memory m_Starts;  // near parameters handed in (Know), until their point's foot is found
    // The grid's cube (0 without a box) and the foot last kept in each of its cells.
    double m_Cube = 0.0;
    mutable std::unordered_map<Cell, Latest, CellBits> m_Latest;

    const UV* Kept(const Point& p) const;
    void Keep(const Point& p, const UV& uv) const;
    Cell CellOf(const Point& p) const;
    // The foot kept nearest p in its cell and the 26 round it; null when there is none.
    const Latest* Nearby(const Point& p) const;
};
