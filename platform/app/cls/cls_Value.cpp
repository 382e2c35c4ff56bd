/*
 * Implements a value whose scalars lie in the union itself and whose text, blob or list lies in an
 * owned heap Payload behind the same union. A null payload pointer stands for empty content:
 * readers then return a shared empty object, and Heavy allocates when something is to be changed.
 * Lists may be packed, and Items turns such a list into values before giving access.
 */
#include "app/cls/cls_Value.h"

#include <cmath>
#include <cstring>

static_assert(sizeof(cls_Value) == 16, "a stored value is 16 bytes: large lists hold millions of them");

cls_Value::cls_Value(const cls_Value& other) : m_kind(other.m_kind), m_typeId(other.m_typeId) {
    if (other.HasPayload()) m_heavy = other.m_heavy ? new Payload(*other.m_heavy) : nullptr;
    else std::memcpy(&m_i, &other.m_i, sizeof m_i);  // the whole union: a double's bits as they are
}

cls_Value& cls_Value::operator=(const cls_Value& other) {
    // The copy is complete before the old payload goes, so a failed allocation leaves this value
    // as it was.
    if (this != &other) *this = cls_Value(other);
    return *this;
}

cls_Value::cls_Value(cls_Value&& other) noexcept : m_kind(other.m_kind), m_typeId(other.m_typeId) {
    std::memcpy(&m_i, &other.m_i, sizeof m_i);
    // The source keeps its kind and reads as empty; with the pointer left in place, both
    // destructors would delete the payload.
    if (other.HasPayload()) other.m_heavy = nullptr;
}

cls_Value& cls_Value::operator=(cls_Value&& other) noexcept {
    if (this != &other) {
        if (HasPayload()) delete m_heavy;
        m_kind = other.m_kind;
        m_typeId = other.m_typeId;
        std::memcpy(&m_i, &other.m_i, sizeof m_i);
        if (other.HasPayload()) other.m_heavy = nullptr;
    }
    return *this;
}

cls_Value::~cls_Value() {
    if (HasPayload()) delete m_heavy;
}

cls_Value::Payload& cls_Value::Heavy() {
    if (!HasPayload()) {
        // A scalar asked for its items or bytes: it becomes an empty list (as it always read empty).
        m_kind = List;
        m_heavy = nullptr;
    }
    if (!m_heavy) m_heavy = new Payload();
    return *m_heavy;
}

const std::string& cls_Value::Bytes() const {
    static const std::string kNone;
    return HasPayload() && m_heavy ? m_heavy->text : kNone;
}

const std::vector<cls_Value>& cls_Value::Items() const {
    static const std::vector<cls_Value> kNone;
    if (IsPacked()) Unpack();
    return HasPayload() && m_heavy ? m_heavy->items : kNone;
}

std::vector<cls_Value>& cls_Value::Items() {
    if (IsPacked()) Unpack();
    return Heavy().items;
}

std::size_t cls_Value::ItemCount() const {
    if (m_kind != List || !m_heavy) return 0;
    return m_heavy->packed ? m_heavy->packedCount : m_heavy->items.size();
}

std::int64_t cls_Value::AsInt() const {
    switch (m_kind) {
        case Real:
        case Float:
            if (!std::isfinite(m_d)) return 0;
            // The bounds lie just inside the signed 64-bit range of about 9.22e18, since
            // converting a double outside it is undefined: 1e19 gives INT64_MAX, -2.7 gives -2.
            if (m_d >= 9.2e18) return INT64_MAX;
            if (m_d <= -9.2e18) return INT64_MIN;
            return static_cast<std::int64_t>(m_d);
        case Int:
        case Uint:
        case Bool:
            return m_i;
        default:
            return 0;
    }
}

double cls_Value::AsReal() const {
    switch (m_kind) {
        case Real:
        case Float:
            return m_d;
        case Uint:
            // The union holds the bits as signed, so without the inner cast 2^64 - 1 would come
            // out as -1.
            return static_cast<double>(static_cast<std::uint64_t>(m_i));
        case Int:
        case Bool:
            return static_cast<double>(m_i);
        default:
            return 0.0;
    }
}

bool operator==(const cls_Value& a, const cls_Value& b) {
    if (a.m_kind != b.m_kind) return false;
    switch (a.m_kind) {
        case cls_Value::Null: return true;
        case cls_Value::Int:
        case cls_Value::Uint:
        case cls_Value::Bool: return a.m_i == b.m_i;
        case cls_Value::Real:
        // NaN differs from itself in C++, so two NaNs are matched explicitly and a copy equals its
        // source.
        case cls_Value::Float: return a.m_d == b.m_d || (std::isnan(a.m_d) && std::isnan(b.m_d));
        case cls_Value::Text:
        case cls_Value::Blob: return a.Bytes() == b.Bytes();
        case cls_Value::List:
            // Two packed lists compare by their stored bytes; when one alone is packed, Items
            // unpacks it first.
            if (a.IsPacked() && b.IsPacked()) return a.ItemCount() == b.ItemCount() && a.Bytes() == b.Bytes();
            return a.Items() == b.Items();
        case cls_Value::Ref: return a.m_typeId == b.m_typeId && a.m_oid == b.m_oid;
    }
    return false;
}
