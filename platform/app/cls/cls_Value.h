#pragma once
// One stored attribute value of a record (see cls_Record): a scalar, a text, a blob, a
// reference to another record (its type id and uid; uid 0 is a null reference), or a list of
// values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cls_Ref {
    std::uint32_t typeId = 1;
    std::uint64_t oid = 0;
    bool IsNull() const { return oid == 0; }
};

class cls_Value {
public:
    enum Kind : std::uint8_t { Null = 0, Int = 1, Uint = 2, Real = 3, Float = 4, Bool = 5, Text = 6, Blob = 7, Ref = 8, List = 9 };

    cls_Value() = default;
    cls_Value(const cls_Value& other);
    cls_Value& operator=(const cls_Value& other);
    cls_Value(cls_Value&& other) noexcept;
    cls_Value& operator=(cls_Value&& other) noexcept;
    ~cls_Value();

    static cls_Value MakeInt(std::int64_t v) { cls_Value x; x.m_kind = Int; x.m_i = v; return x; }
    static cls_Value MakeUint(std::uint64_t v) { cls_Value x; x.m_kind = Uint; x.m_i = static_cast<std::int64_t>(v); return x; }
    static cls_Value MakeReal(double v) { cls_Value x; x.m_kind = Real; x.m_d = v; return x; }
    static cls_Value MakeFloat(float v) { cls_Value x; x.m_kind = Float; x.m_d = v; return x; }
    static cls_Value MakeBool(bool v) { cls_Value x; x.m_kind = Bool; x.m_i = v ? 1 : 0; return x; }
    static cls_Value MakeText(std::string v) { cls_Value x; x.m_kind = Text; x.Heavy().text = std::move(v); return x; }
    static cls_Value MakeBlob(std::string bytes) { cls_Value x; x.m_kind = Blob; x.Heavy().text = std::move(bytes); return x; }
    static cls_Value MakeRef(std::uint32_t typeId, std::uint64_t oid) { cls_Value x; x.m_kind = Ref; x.m_typeId = typeId; x.m_oid = oid; return x; }
    static cls_Value MakeList(std::vector<cls_Value> items = {}) { cls_Value x; x.m_kind = List; x.Heavy().items = std::move(items); return x; }

    Kind GetKind() const { return m_kind; }
    bool IsNumeric() const { return m_kind == Int || m_kind == Uint || m_kind == Real || m_kind == Float || m_kind == Bool; }

    // Numeric views; only meaningful for numeric kinds (IsNumeric).
    std::int64_t AsInt() const;
    std::uint64_t AsUint() const { return static_cast<std::uint64_t>(AsInt()); }
    double AsReal() const;

    const std::string& Bytes() const;   // text or blob
    // The reference of a Ref value (a null reference of "no class" for any other kind).
    cls_Ref GetRef() const { return m_kind == Ref ? cls_Ref{m_typeId, m_oid} : cls_Ref{}; }
    // Makes the value the reference given.
    void SetRef(const cls_Ref& ref) { *this = MakeRef(ref.typeId, ref.oid); }
    const std::vector<cls_Value>& Items() const;
    std::vector<cls_Value>& Items();

    // Entries added to a list one by one (a list record being written): entries that are not
    // references or lists are kept as their stored bytes while the list holds nothing else, a
    // few bytes an entry instead of a value. Items() gives them as values again (made on first
    // use); the stored form is the same either way.
    void AppendItem(cls_Value item);
    std::size_t ItemCount() const;
    void ReserveBytes(std::size_t n) { Heavy().text.reserve(n); }
    bool IsPacked() const { return m_kind == List && m_heavy && m_heavy->packed; }
    const std::string& PackedBytes() const { return Bytes(); }

    friend bool operator==(const cls_Value& a, const cls_Value& b);

private:
    // Texts, blobs and lists live apart, and a value is 16 bytes: a record of a large mesh
    // holds millions of scalar values in its lists while it is saved or read.
    struct Payload {
        std::string text;              // a text's or blob's bytes; a packed list's stored entries
        std::vector<cls_Value> items;  // a list's entries (an unpacked list)
        std::size_t packedCount = 0;
        bool packed = false;
    };
    Payload& Heavy();
    void Unpack() const;  // cls_Record.cpp: a packed list's entries made values
    bool HasPayload() const { return m_kind == Text || m_kind == Blob || m_kind == List; }

    Kind m_kind = Null;
    std::uint32_t m_typeId = 0;  // Ref
    union {
        std::int64_t m_i = 0;  // Int, Uint, Bool
        double m_d;            // Real, Float
        std::uint64_t m_oid;   // Ref
        Payload* m_heavy;      // Text, Blob, List (owned; null while empty)
    };
};
