// The engine shapes that a save file carries beside its entity records (saved_shape_hooks.h):
// the kept shapes of the saved faces, edges and vertices, written once as one compound in the
// engine's binary shape format (doubles bit for bit, shared sub-shapes shared), with a table
// that maps each entity and its edges and vertices to shapes of the compound. A restore puts
// them back into the shape cache, where they hold as long as the entities do not change.
#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <vector>

#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include "kernel/occ/occ_convert_detail.h"
#include "kernel/saved_shape_hooks.h"
#include "kernel/topology.h"

namespace saved_shapes_detail {

// Turns valid shape cache entries into hex text and back. save_shapes gathers the entries into one
// compound, names each shape by its index in a map of that compound, and writes magic, digest,
// table and shapes in that order. restore_shapes checks these in the same order before the engine
// parses the shapes, then maps the compound again so that the indices meet the same shapes.
// Entities are known by their position in the list, so both calls need the same entities in the
// same order. The functions are reached through the hooks that registered fills in.
constexpr char kMagic[8] = {'k', 's', 'h', 'a', 'p', 'e', 's', '1'};

// --- the table: little fixed-size integers in the byte order of the writer (checked by the
// magic's neighbour, a known 32-bit value).
constexpr std::uint32_t kOrderMark = 0x01020304u;

template <class T>
void put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

// Holds a reference, so the string must outlive the reader. at never passes the end of the string,
// which keeps the subtraction in get() from wrapping.
struct reader {
    const std::string& in;
    std::size_t at = 0;
    // Once false it stays false: later reads give zeros, so a caller may read several fields and
    // test ok once, before using them.
    bool ok = true;
    template <class T>
    T get() {
        T v{};
        if (!ok || in.size() - at < sizeof(T)) {
            ok = false;
            return v;
        }
        std::memcpy(&v, in.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }
};

// FNV-1a over the bytes: a damaged file is refused before the engine parses anything of it.
std::uint64_t digest(const char* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}

std::string to_hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    // Unsigned, so that bytes from 128 up do not give a negative index: 0xAF gives digits 10 and
    // 15, "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Takes lower-case digits only, as to_hex writes them. On a false return out may already be
// resized and partly filled.
bool from_hex(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.resize(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int a = nib(hex[2 * i]), b = nib(hex[2 * i + 1]);
        if (a < 0 || b < 0) return false;
        // "3f" gives 3 * 16 + 15 = 63.
        out[i] = static_cast<char>(a * 16 + b);
    }
    return true;
}

// The engine reads the shapes from the decoded bytes where they lie (a string stream would copy
// them twice more).
class bytes_buf : public std::streambuf {
public:
    bytes_buf(const char* p, std::size_t n) {
        // setg takes non-const pointers; no put area is set, so the stream does not write to the
        // bytes. They must outlive the buffer.
        char* b = const_cast<char*>(p);
        setg(b, b, b + n);
    }

protected:
    // The base class's seeks always fail, so tellg and seekg work only through these two
    // overrides. With 100 bytes, an offset of -10 from the end becomes position 90.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
        return seekpos(pos_type(base + off), which);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        const off_type at = off_type(pos);
        // The position just past the last byte is allowed.
        if (!(which & std::ios_base::in) || at < 0 || at > egptr() - eback()) return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return pos;
    }
};

// Needs a shape that is not null; restore_shapes calls it only after shape_at has found one.
bool kind_fits(const ENTITY* e, const TopoDS_Shape& s) {
    if (is_FACE(e)) return s.ShapeType() == TopAbs_FACE;
    if (is_EDGE(e)) return s.ShapeType() == TopAbs_EDGE;
    if (is_VERTEX(e)) return s.ShapeType() == TopAbs_VERTEX;
    return false;
}

std::string save_shapes(const std::vector<const ENTITY*>& order) {
    std::unordered_map<const ENTITY*, std::int64_t> index;
    for (std::size_t i = 0; i < order.size(); ++i) index.emplace(order[i], static_cast<std::int64_t>(i));
    struct entry {
        std::int64_t ent;
        // Owned by the cache, so nothing may store or drop these entries until the table is
        // written.
        const occ_detail::cached_shape* cs;
    };
    std::vector<entry> kept;
    BRep_Builder bb;
    TopoDS_Compound all;
    bb.MakeCompound(all);
    for (std::size_t i = 0; i < order.size(); ++i) {
        ENTITY* e = const_cast<ENTITY*>(order[i]);
        if (!is_FACE(e) && !is_EDGE(e) && !is_VERTEX(e)) continue;
        // Null for an entity that changed since its shape was stored, so stale shapes are not
        // saved.
        const occ_detail::cached_shape* cs = occ_detail::cached(e);
        if (!cs) continue;
        bool whole = true;
        // An edge or vertex outside the list has no number to be written by. Without this test
        // index.at below would throw std::out_of_range, which the Standard_Failure handler does
        // not catch.
        for (const auto& sub : cs->subs)
            if (!index.count(sub.first)) whole = false;
        if (!whole) continue;
        kept.push_back({static_cast<std::int64_t>(i), cs});
        bb.Add(all, cs->shape);
    }
    if (kept.empty()) return std::string();
    try {
        TopTools_IndexedMapOfShape map;
        // The map ignores orientation, so the table stores it beside each index. The compound
        // itself takes index 1.
        TopExp::MapShapes(all, map);
        std::string table;
        std::int32_t written = 0;
        std::string rows;
        for (const entry& k : kept) {
            // FindIndex gives 0 for a shape that is not in the map.
            const int at = map.FindIndex(k.cs->shape);
            if (at == 0) continue;
            // Built apart from rows, so that an incomplete row can be dropped without a trace;
            // written counts only the rows that went in.
            std::string row;
            // A row takes 18 bytes plus 13 for each sub-shape: a face with 4 edges and 4 vertices
            // takes 18 + 8 * 13 = 122. The field order and widths must match the reads in
            // restore_shapes.
            put<std::int64_t>(row, k.ent);
            put<std::int32_t>(row, at);
            put<std::int8_t>(row, static_cast<std::int8_t>(k.cs->shape.Orientation()));
            put<std::int8_t>(row, k.cs->flip ? 1 : 0);
            put<std::int32_t>(row, static_cast<std::int32_t>(k.cs->subs.size()));
            bool whole = true;
            for (const auto& [sub, sh] : k.cs->subs) {
                const int s = map.FindIndex(sh);
                if (s == 0) whole = false;
                put<std::int64_t>(row, index.at(sub));
                put<std::int32_t>(row, s);
                put<std::int8_t>(row, static_cast<std::int8_t>(sh.Orientation()));
            }
            if (!whole) continue;
            rows += row;
            ++written;
        }
        if (written == 0) return std::string();
        std::ostringstream os(std::ios::binary);
        // The two false flags leave out triangulations and their normals.
        BinTools::Write(all, os, Standard_False, Standard_False, BinTools_FormatVersion_VERSION_3,
                        Message_ProgressRange());
        const std::string shapes = os.str();
        std::string body;
        put<std::uint32_t>(body, kOrderMark);
        put<std::int32_t>(body, written);
        body += rows;
        put<std::uint64_t>(body, shapes.size());
        body += shapes;
        std::string out(kMagic, sizeof kMagic);
        // Covers all that follows it, the table as well as the shapes.
        put<std::uint64_t>(out, digest(body.data(), body.size()));
        out += body;
        return to_hex(out);
    } catch (const Standard_Failure&) {
        return std::string();   // the restored body is then converted from its loops
    }
}

bool restore_shapes(const std::string& hex, const std::vector<ENTITY*>& ents) {
    std::string bytes;
    // The size test comes before memcmp and makes sure that the 8 bytes of the digest are there
    // too.
    if (!from_hex(hex, bytes) || bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic))
        return false;
    reader r{bytes, sizeof kMagic};
    const std::uint64_t want = r.get<std::uint64_t>();
    if (digest(bytes.data() + r.at, bytes.size() - r.at) != want) return false;
    if (r.get<std::uint32_t>() != kOrderMark) return false;
    const std::int32_t n = r.get<std::int32_t>();
    // Bounds the loop below by the number of entities; the same is done for each row's sub-shapes.
    if (!r.ok || n < 0 || static_cast<std::size_t>(n) > ents.size()) return false;
    struct sub_row {
        ENTITY* ent;
        std::int32_t at;
        std::int8_t orient;
    };
    struct row {
        ENTITY* ent;
        std::int32_t at;
        std::int8_t orient, flip;
        std::vector<sub_row> subs;
    };
    auto entity = [&](std::int64_t i) -> ENTITY* {
        // A position outside the list gives null, which refuses the whole text.
        return i >= 0 && static_cast<std::uint64_t>(i) < ents.size() ? ents[static_cast<std::size_t>(i)] : nullptr;
    };
    std::vector<row> rows;
    for (std::int32_t k = 0; k < n; ++k) {
        row w;
        w.ent = entity(r.get<std::int64_t>());
        w.at = r.get<std::int32_t>();
        w.orient = r.get<std::int8_t>();
        w.flip = r.get<std::int8_t>();
        const std::int32_t m = r.get<std::int32_t>();
        if (!r.ok || !w.ent || m < 0 || static_cast<std::size_t>(m) > ents.size()) return false;
        for (std::int32_t j = 0; j < m; ++j) {
            // Braces evaluate their parts from left to right, which keeps the three reads in file
            // order; function arguments would not promise that.
            sub_row s{entity(r.get<std::int64_t>()), r.get<std::int32_t>(), r.get<std::int8_t>()};
            if (!r.ok || !s.ent) return false;
            w.subs.push_back(s);
        }
        rows.push_back(std::move(w));
    }
    const std::uint64_t size = r.get<std::uint64_t>();
    // The shapes must fill exactly the rest of the bytes.
    if (!r.ok || size != bytes.size() - r.at) return false;
    TopoDS_Shape all;
    TopTools_IndexedMapOfShape map;
    try {
        bytes_buf buf(bytes.data() + r.at, bytes.size() - r.at);
        std::istream is(&buf);
        BinTools::Read(all, is, Message_ProgressRange());
        if (all.IsNull()) return false;
        TopExp::MapShapes(all, map);
    } catch (const Standard_Failure&) {
        return false;
    }
    auto shape_at = [&](std::int32_t at, std::int8_t orient, TopoDS_Shape& s) {
        // Indices start at 1, and orientations run from 0 (forward) to 3 (external); both are
        // checked before the lookup and the cast.
        if (at < 1 || at > map.Extent() || orient < TopAbs_FORWARD || orient > TopAbs_EXTERNAL) return false;
        s = map(at).Oriented(static_cast<TopAbs_Orientation>(orient));
        return true;
    };
    // Entries are stored row by row, so a row refused later leaves the earlier ones in the cache.
    for (const row& w : rows) {
        TopoDS_Shape s;
        if (!shape_at(w.at, w.orient, s) || !kind_fits(w.ent, s)) return false;
        std::unordered_map<const ENTITY*, TopoDS_Shape> subs;
        for (const sub_row& x : w.subs) {
            TopoDS_Shape sh;
            if (!shape_at(x.at, x.orient, sh) || !kind_fits(x.ent, sh)) return false;
            subs[x.ent] = sh;
        }
        // The entry is checked as any other: its edges and vertices must lie inside the shape.
        occ_detail::store_cached(w.ent, s, w.flip != 0, [&](ENTITY* e) {
            auto it = subs.find(e);
            // For a null shape store_cached passes over a vertex but drops the entry if it is an
            // edge.
            return it == subs.end() ? TopoDS_Shape() : it->second;
        });
    }
    // store_cached reports nothing, so true means that the rows were read and fitted, not that
    // each entry was kept.
    return true;
}

// The constant exists for its initialiser, which sets the hooks while static objects are
// initialised.
const bool registered = [] {
    saved_shapes().save = &save_shapes;
    saved_shapes().restore = &restore_shapes;
    return true;
}();

}  // namespace saved_shapes_detail
