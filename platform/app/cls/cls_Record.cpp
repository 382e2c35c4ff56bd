/*
 * Keeps a stored record as an ordered list of named values and converts it to and from bytes.
 * Encode and EncodeTo write one layout: two header bytes, the attribute count, then each name
 * followed by a kind byte and its value. Decode walks the same layout with a bounds-checked cursor
 * and throws when the bytes do not fit it. Packed lists hold their items already in this encoding,
 * so they are written as they stand and expanded by the same decoder. The checksum is computed
 * apart from the encoding and also covers the uid, type id and version.
 */
#include "app/cls/cls_Record.h"

#include <array>
#include <cstring>

#include "app/dbm/dbm_DatabaseException.h"

// Scans in stored order and compares names exactly. The pointer leads into fields, so do not keep
// it across a Set or Erase.
const cls_Value* cls_Record::Find(std::string_view name) const {
    for (const auto& f : fields)
        if (f.first == name) return &f.second;
    return nullptr;
}

cls_Value* cls_Record::Find(std::string_view name) {
    for (auto& f : fields)
        if (f.first == name) return &f.second;
    return nullptr;
}

// Overwrites in place, so a changed attribute keeps its position in the encoded record, and a new
// one goes last. This also keeps names unique, which Decode insists on.
cls_Value& cls_Record::Set(std::string_view name, cls_Value v) {
    if (cls_Value* p = Find(name)) {
        *p = std::move(v);
        return *p;
    }
    fields.emplace_back(std::string(name), std::move(v));
    return fields.back().second;
}

bool cls_Record::Erase(std::string_view name) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it->first == name) {
            fields.erase(it);
            return true;
        }
    }
    return false;
}

namespace {

// Appends to out without clearing it, and an object referenced twice is listed twice. Nested lists
// are followed recursively.
void CollectValueRefs(const cls_Value& v, std::vector<std::uint64_t>& out) {
    if (v.GetKind() == cls_Value::Ref) {
        if (!v.GetRef().IsNull()) out.push_back(v.GetRef().oid);
    } else if (v.GetKind() == cls_Value::List && !v.IsPacked()) {  // a packed list holds no reference
        for (const auto& item : v.Items()) CollectValueRefs(item, out);
    }
}

constexpr unsigned char kMagic = 'R';
constexpr unsigned char kFormat = 1;
// An attribute's own value is at depth 0 and the items of a list are one deeper than the list. A
// value at depth 9 is refused, which bounds the recursion on damaged data.
constexpr int kMaxDepth = 8;

// Writes seven bits a byte, lowest first, with the top bit set on all but the last byte. 300
// becomes 0xAC 0x02: 44 with the top bit set, then 300 >> 7 = 2. Zero still takes one byte.
void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void PutFixed(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }

void EncodeValue(std::string& out, const cls_Value& v) {
    // The kind's numeric value goes into the data, so renumbering the enumerators would make
    // existing records unreadable.
    out.push_back(static_cast<char>(v.GetKind()));
    switch (v.GetKind()) {
        case cls_Value::Null: break;
        case cls_Value::Int: {
            const std::int64_t i = v.AsInt();
            // Interleaves the signs so that small negative numbers stay short: 0, -1, 1, -2 become
            // 0, 1, 2, 3. Without this, -1 would take ten bytes.
            PutVarint(out, (static_cast<std::uint64_t>(i) << 1) ^ static_cast<std::uint64_t>(i >> 63));
            break;
        }
        case cls_Value::Uint: PutVarint(out, v.AsUint()); break;
        case cls_Value::Real: {
            const double d = v.AsReal();
            PutFixed(out, &d, sizeof d);
            break;
        }
        case cls_Value::Float: {
            const float f = static_cast<float>(v.AsReal());
            PutFixed(out, &f, sizeof f);
            break;
        }
        // Exactly 0 or 1, as the decoder rejects any other byte.
        case cls_Value::Bool: out.push_back(v.AsInt() ? 1 : 0); break;
        case cls_Value::Text:
        case cls_Value::Blob:
            PutVarint(out, v.Bytes().size());
            out.append(v.Bytes());
            break;
        case cls_Value::Ref:
            PutVarint(out, v.GetRef().typeId);
            PutVarint(out, v.GetRef().oid);
            break;
        case cls_Value::List:
            PutVarint(out, v.ItemCount());
            // Packed bytes are the items' encodings back to back, so the result equals that of the
            // loop below.
            if (v.IsPacked()) out.append(v.PackedBytes());
            else
                for (const auto& item : v.Items()) EncodeValue(out, item);
            break;
    }
}

// A cursor over bytes it does not own, which must outlive it. Each read checks what is left before
// it advances, and throws rather than run past the end.
class Decoder {
public:
    Decoder(std::uint64_t uid, const unsigned char* p, std::size_t n) : m_uid(uid), m_p(p), m_begin(p), m_end(p + n) {}
    // The bytes decoded are this text, which a large text or blob that ends them may take over
    // (moved, with the bytes before it erased in place) instead of being copied.
    void MayAdopt(std::string* bytes) { m_adopt = bytes; }

    [[noreturn]] void Fail(const char* what) const {
        DBM_FAIL("The model database is damaged: record " + std::to_string(m_uid) + " " + what + ".");
    }
    std::size_t Remaining() const { return static_cast<std::size_t>(m_end - m_p); }
    bool AtEnd() const { return m_p == m_end; }

    unsigned char Byte() {
        if (m_p >= m_end) Fail("ends in the middle of a value");
        return *m_p++;
    }
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        // Shifts run from 0 to 63, which allows ten bytes. If the tenth still announces another,
        // the number is rejected.
        for (int shift = 0; shift < 64; shift += 7) {
            const unsigned char b = Byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail("holds an over-long number");
    }
    void Fixed(void* out, std::size_t n) {
        if (Remaining() < n) Fail("ends in the middle of a value");
        std::memcpy(out, m_p, n);
        m_p += n;
    }
    std::string Bytes() {
        const std::uint64_t n = Varint();
        // Checked before the string is built, so a damaged length cannot cause a huge allocation
        // or move the cursor past the end.
        if (n > Remaining()) Fail("holds a text or blob longer than its data");
        std::string s(reinterpret_cast<const char*>(m_p), static_cast<std::size_t>(n));
        m_p += n;
        return s;
    }

    cls_Value Value(int depth) {
        if (depth > kMaxDepth) Fail("nests lists too deeply");
        const unsigned char kind = Byte();
        switch (kind) {
            case cls_Value::Null: return cls_Value();
            case cls_Value::Int: {
                const std::uint64_t z = Varint();
                // Undoes the sign interleaving: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
                return cls_Value::MakeInt(static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1));
            }
            case cls_Value::Uint: return cls_Value::MakeUint(Varint());
            case cls_Value::Real: {
                double d;
                Fixed(&d, sizeof d);
                return cls_Value::MakeReal(d);
            }
            case cls_Value::Float: {
                float f;
                Fixed(&f, sizeof f);
                return cls_Value::MakeFloat(f);
            }
            case cls_Value::Bool: {
                const unsigned char b = Byte();
                if (b > 1) Fail("holds an invalid boolean");
                return cls_Value::MakeBool(b != 0);
            }
            case cls_Value::Text:
            case cls_Value::Blob: {
                // Only an attribute's own value may take over the buffer, never a list item. An
                // empty result means nothing was taken and the cursor is back at the length, so
                // Bytes reads it afresh. A successful takeover cannot be empty, as it holds at
                // least 65536 bytes.
                std::string bytes = depth == 0 ? Adopted() : std::string();
                if (bytes.empty()) bytes = Bytes();
                return kind == cls_Value::Text ? cls_Value::MakeText(std::move(bytes)) : cls_Value::MakeBlob(std::move(bytes));
            }
            case cls_Value::Ref: {
                const std::uint64_t type = Varint();
                // Checked before the cast to 32 bits, which would otherwise turn a damaged id into
                // a different one.
                if (type > 0xFFFFFFFFull) Fail("holds an invalid type id");
                const std::uint64_t oid = Varint();
                return cls_Value::MakeRef(static_cast<std::uint32_t>(type), oid);
            }
            case cls_Value::List: {
                const std::uint64_t n = Varint();
                // Each item takes at least its kind byte, so a count above the bytes left must be
                // wrong. The check also limits the reserve below.
                if (n > Remaining()) Fail("holds a list longer than its data");
                std::vector<cls_Value> items;
                items.reserve(static_cast<std::size_t>(n));
                for (std::uint64_t i = 0; i < n; ++i) items.push_back(Value(depth + 1));
                return cls_Value::MakeList(std::move(items));
            }
            default: Fail("holds a value of unknown kind");
        }
    }

private:
    // The adopted bytes of a large text or blob that ends the data (empty when it is not one).
    std::string Adopted() {
        if (!m_adopt) return std::string();
        const unsigned char* at = m_p;
        const std::uint64_t n = Varint();
        // The value must reach exactly to the end, since the whole string becomes the result.
        // Restoring the cursor undoes the read of the length.
        if (n < (std::uint64_t{1} << 16) || n != Remaining()) {
            m_p = at;
            return std::string();
        }
        // Measured before the move. For a single attribute named "data" with 65536 bytes, the
        // offset is 2 header bytes, 1 count, 1 name length, 4 name, 1 kind and 3 length bytes, 12
        // in all.
        const std::size_t offset = static_cast<std::size_t>(m_p - m_begin);
        std::string bytes = std::move(*m_adopt);
        m_adopt = nullptr;
        bytes.erase(0, offset);
        // Nothing may be read through the old pointers after the move. Setting the cursor to the
        // end makes AtEnd true, so Decode finishes normally.
        m_p = m_end;
        return bytes;
    }

    std::uint64_t m_uid;
    const unsigned char* m_p;
    // Start of the data, kept to work out how many bytes precede an adopted value.
    const unsigned char* m_begin;
    const unsigned char* m_end;
    std::string* m_adopt = nullptr;
};

// CRC-32 (reflected, polynomial 0xEDB88320) eight bytes a step: tables[k][b] is the CRC of
// byte b followed by k zero bytes. A load checks every record it reads, and the byte-a-step loop
// was the largest single cost of reading records of a few hundred bytes; the checksum itself is
// the same, so stored files are unaffected.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

CrcTables MakeCrcTables() {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Each row extends the one before it by one zero byte, so rows must be filled in ascending
    // order, after row 0.
    for (std::size_t k = 1; k < 8; ++k)
        for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
    return t;
}

std::uint32_t CrcUpdate(std::uint32_t crc, const void* data, std::size_t n) {
    // Built on the first call and shared by later ones; the language makes this initialization
    // thread-safe.
    static const CrcTables t = MakeCrcTables();
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
        // The running value is mixed into the first four bytes only. Assembling them by shifts
        // gives the same checksum whatever the machine's byte order. The first byte has seven
        // others after it in the step, hence table 7.
        const std::uint32_t lo = crc ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    // Takes the last zero to seven bytes singly: 20 bytes are two steps of eight and four of one.
    for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace

void cls_Record::CollectRefs(std::vector<std::uint64_t>& out) const {
    for (const auto& f : fields) CollectValueRefs(f.second, out);
}

std::string cls_Record::Encode() const {
    // Room for the whole record at once: a list of millions of values otherwise grows the text
    // in steps, each a fresh allocation that is copied into and then given back.
    std::size_t hint = 16;
    // Only an estimate: a low hint costs a reallocation, not correctness. The 16 per attribute
    // cover the name's length, the kind and one number, as an Int needs at most 1 + 10 bytes.
    for (const auto& f : fields) {
        hint += 16 + f.first.size();
        if (f.second.IsPacked()) hint += 8 + f.second.PackedBytes().size();
        else if (f.second.GetKind() == cls_Value::List) hint += f.second.Items().size() * 4;
        else if (f.second.GetKind() == cls_Value::Text || f.second.GetKind() == cls_Value::Blob) hint += f.second.Bytes().size();
    }
    std::string out;
    out.reserve(hint);
    out.push_back(static_cast<char>(kMagic));
    out.push_back(static_cast<char>(kFormat));
    PutVarint(out, fields.size());
    for (const auto& f : fields) {
        PutVarint(out, f.first.size());
        out.append(f.first);
        EncodeValue(out, f.second);
    }
    return out;
}

cls_Record cls_Record::Decode(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version, std::string&& data) {
    // Taken over only by a text or blob of at least 64 KB that ends the data (the whole of a
    // blob record): the data is the decoded value, with a few bytes of header erased.
    const std::string* whole = &data;
    return Decode(uid, typeId, version, whole->data(), whole->size(), &data);
}

// Leaves the caller's buffer untouched: texts and blobs are copied out of it, whatever their size.
cls_Record cls_Record::Decode(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version, const void* data,
                              std::size_t size) {
    return Decode(uid, typeId, version, data, size, nullptr);
}

cls_Record cls_Record::Decode(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version, const void* data,
                              std::size_t size, std::string* adopt) {
    Decoder d(uid, static_cast<const unsigned char*>(data), size);
    d.MayAdopt(adopt);
    // The order matters, as each call consumes a byte. Empty data already fails inside the first
    // one.
    if (d.Byte() != kMagic || d.Byte() != kFormat) d.Fail("has an unknown layout");
    cls_Record r;
    r.uid = uid;
    r.typeId = typeId;
    r.version = version;
    const std::uint64_t n = d.Varint();
    // An attribute needs at least a name length and a kind byte, so this bounds the reserve as
    // well.
    if (n > d.Remaining()) d.Fail("holds more attributes than its data");
    r.fields.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        std::string name = d.Bytes();
        // Find returns the first match, so a second value under the same name could never be read.
        if (r.Find(name)) d.Fail("holds an attribute twice");
        cls_Value v = d.Value(0);
        r.fields.emplace_back(std::move(name), std::move(v));
    }
    if (!d.AtEnd()) d.Fail("holds data after its last attribute");

    // Lists and tables: the stored count must agree with the stored entries.
    const cls_Value* items = r.Find(cls_ItemsField);
    const cls_Value* count = r.Find(cls_CountField);
    const cls_Value* keys = r.Find(cls_KeysField);
    // Any one of the three attributes marks the record as a list or table, and the entries are
    // then required. Count and keys may be absent, but must match when present: three entries with
    // a count of 2 are refused.
    if (items || count || keys) {
        if (!items || items->GetKind() != cls_Value::List) d.Fail("is a list without entries");
        if (count && (!count->IsNumeric() || count->AsUint() != items->Items().size()))
            d.Fail("is a list whose count disagrees with its entries");
        if (keys && (keys->GetKind() != cls_Value::List || keys->Items().size() != items->Items().size()))
            d.Fail("is a table whose keys disagree with its entries");
    }
    return r;
}

// Starts the running checksum with the record's identity, so the same bytes under another uid,
// type or version do not pass as this record's. Follow it with ChecksumAdd for the data and finish
// with ChecksumEnd.
std::uint32_t cls_Record::ChecksumBegin(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version) {
    unsigned char head[16];
    // Lowest byte first on every machine: uid 0x0102 gives head[0] = 0x02 and head[1] = 0x01.
    for (int i = 0; i < 8; ++i) head[i] = static_cast<unsigned char>(uid >> (8 * i));
    for (int i = 0; i < 4; ++i) head[8 + i] = static_cast<unsigned char>(typeId >> (8 * i));
    for (int i = 0; i < 4; ++i) head[12 + i] = static_cast<unsigned char>(version >> (8 * i));
    return CrcUpdate(0xFFFFFFFFu, head, sizeof head);
}

// The data may be cut anywhere, since the running value carries all the state. The pieces from
// EncodeTo can thus be added one by one, in order.
std::uint32_t cls_Record::ChecksumAdd(std::uint32_t running, const void* data, std::size_t size) {
    return CrcUpdate(running, data, size);
}

std::uint32_t cls_Record::Checksum(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version, const void* data,
                                   std::size_t size) {
    return ChecksumEnd(ChecksumAdd(ChecksumBegin(uid, typeId, version), data, size));
}

namespace {
constexpr std::size_t kHandOver = std::size_t{1} << 16;  // bytes EncodeTo hands over as they are
}

// Tells whether EncodeTo will pass some value on directly from its own storage. Keep the kinds and
// the threshold in step with the tests there.
bool cls_Record::HandsValuesOver() const {
    for (const auto& f : fields) {
        const cls_Value& v = f.second;
        if ((v.GetKind() == cls_Value::Text || v.GetKind() == cls_Value::Blob || v.IsPacked()) &&
            v.Bytes().size() >= kHandOver)
            return true;
    }
    return false;
}

// The pieces joined in order equal the result of Encode. A pointer given to piece is good only
// during that call for buffered bytes, because the buffer is cleared and reused.
void cls_Record::EncodeTo(const std::function<void(const char*, std::size_t)>& piece) const {
    std::string buffer;
    const auto flush = [&] {
        if (!buffer.empty()) piece(buffer.data(), buffer.size());
        buffer.clear();
    };
    buffer.push_back(static_cast<char>(kMagic));
    buffer.push_back(static_cast<char>(kFormat));
    PutVarint(buffer, fields.size());
    for (const auto& f : fields) {
        PutVarint(buffer, f.first.size());
        buffer.append(f.first);
        const cls_Value& v = f.second;
        const bool bytes = v.GetKind() == cls_Value::Text || v.GetKind() == cls_Value::Blob;
        if (bytes && v.Bytes().size() >= kHandOver) {
            // Writes by hand the kind and length that EncodeValue would write, so that the large
            // value itself need not be copied into the buffer.
            buffer.push_back(static_cast<char>(v.GetKind()));
            PutVarint(buffer, v.Bytes().size());
            // What is buffered precedes the value in the record, so it must go out first.
            flush();
            piece(v.Bytes().data(), v.Bytes().size());
        } else if (v.IsPacked() && v.PackedBytes().size() >= kHandOver) {
            buffer.push_back(static_cast<char>(cls_Value::List));
            PutVarint(buffer, v.ItemCount());
            flush();
            piece(v.PackedBytes().data(), v.PackedBytes().size());
        } else {
            EncodeValue(buffer, v);
            // Small attributes gather until 65536 bytes are reached, which saves calls and keeps
            // the buffer from growing with the whole record.
            if (buffer.size() >= kHandOver) flush();
        }
    }
    // Sends what is left, including the header of a record without attributes.
    flush();
}

void cls_Value::AppendItem(cls_Value item) {
    Payload& p = Heavy();
    const Kind k = item.GetKind();
    // References and lists are never packed, which is why CollectValueRefs can skip packed lists.
    // A list that already holds separate items stays that way.
    if (k != Ref && k != List && (p.packed || p.items.empty())) {
        p.packed = true;
        // Appending Int 1 and Int 2 to an empty list leaves a kind byte and 2, then a kind byte
        // and 4, in the text, with packedCount at 2.
        EncodeValue(p.text, item);
        ++p.packedCount;
        return;
    }
    Items().push_back(std::move(item));
}

// Changes how the list is held, not what it holds, which is why it can be const. Items are decoded
// into a local vector first, so a decoding failure leaves the packed form intact.
void cls_Value::Unpack() const {
    Payload& p = *m_heavy;
    Decoder in(0, reinterpret_cast<const unsigned char*>(p.text.data()), p.text.size());
    std::vector<cls_Value> items;
    items.reserve(p.packedCount);
    // Starts at depth 1, as for the items of an attribute's list in Decode.
    for (std::size_t i = 0; i < p.packedCount; ++i) items.push_back(in.Value(1));
    // Goes in front, keeping the packed items ahead of whatever the vector already holds.
    p.items.insert(p.items.begin(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    // Swapping with an empty string gives the memory back, whereas clear() may keep it allocated.
    std::string().swap(p.text);
    p.packedCount = 0;
    p.packed = false;
}
