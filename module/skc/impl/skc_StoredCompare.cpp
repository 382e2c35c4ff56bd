/*
 * Writes both sketches into memory sessions and walks the two record graphs in step from their
 * roots. Records compares class, version and attributes, Values compares one attribute, and the
 * two call each other through references and lists. The first difference ends the walk and is kept
 * with its path.
 */
#include "skc/impl/skc_StoredCompare.h"

#include <map>
#include <sstream>

#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cls/cls_WriteVisitor.h"
#include "skc/impl/skc_Sketch.h"

namespace {

// Serves one comparison: m_Pairs remembers matched records and is not reset. Both sessions are
// held by reference and must outlive it.
class Comparer {
public:
    Comparer(const cls_WriteSession& a, const cls_WriteSession& b) : m_A(a), m_B(b) {}

    bool Records(std::uint64_t a, std::uint64_t b, const std::string& path) {
        // Two null references give an empty message, which Fail turns into agreement.
        if (a == 0 || b == 0) return Fail(path, a == b ? "" : "a null reference on one side only");
        const auto seen = m_Pairs.find(a);
        if (seen != m_Pairs.end()) return seen->second == b || Fail(path, "shared differently");
        // Entered before the attributes are visited, so a reference that leads back to this record
        // finds the pair and does not recurse for ever.
        m_Pairs.emplace(a, b);
        const cls_Record* ra = m_A.Find(a);
        const cls_Record* rb = m_B.Find(b);
        if (!ra || !rb) return Fail(path, "a record is missing");
        if (ra->typeId != rb->typeId || ra->version != rb->version) return Fail(path, "another class or version");
        // Equal counts, with each name of one side found on the other, rule out an extra attribute
        // in the second record.
        if (ra->fields.size() != rb->fields.size()) return Fail(path, "another number of attributes");
        for (const auto& [name, value] : ra->fields) {
            const cls_Value* other = rb->Find(name);
            if (!other) return Fail(path + "." + name, "missing");
            if (!Values(value, *other, path + "." + name)) return false;
        }
        return true;
    }

    bool Values(const cls_Value& a, const cls_Value& b, const std::string& path) {
        if (a.GetKind() != b.GetKind()) return Fail(path, "another kind of value");
        switch (a.GetKind()) {
            case cls_Value::Ref:
                return Records(a.GetRef().oid, b.GetRef().oid, path);
            case cls_Value::List: {
                if (a.Items().size() != b.Items().size()) return Fail(path, "another number of entries");
                for (std::size_t i = 0; i < a.Items().size(); ++i)
                    if (!Values(a.Items()[i], b.Items()[i], path + "[" + std::to_string(i) + "]")) return false;
                return true;
            }
            default: {
                if (a == b) return true;
                std::ostringstream text;
                // Seventeen digits tell any two different doubles apart, as in 0.30000000000000004
                // against 0.29999999999999999. A kind that is neither numeric nor text leaves the
                // message empty, and Fail then passes the difference over.
                if (a.IsNumeric())
                    text.precision(17), text << a.AsReal() << " against " << b.AsReal();
                else if (a.GetKind() == cls_Value::Text)
                    text << "\"" << a.Bytes() << "\" against \"" << b.Bytes() << "\"";
                return Fail(path, text.str());
            }
        }
    }

    std::string difference;

private:
    bool Fail(const std::string& path, const std::string& what) {
        if (what.empty()) return true;
        difference = path + ": " + what;
        return false;
    }
    const cls_WriteSession& m_A;
    const cls_WriteSession& m_B;
    std::map<std::uint64_t, std::uint64_t> m_Pairs;
};

}  // namespace

bool skc_SameStoredValues(const skc_Sketch& a, const skc_Sketch& b, std::string* difference) {
    cls_WriteSession sa, sb;
    a.DBWrite(sa.RootVisitor("sketch"));
    b.DBWrite(sb.RootVisitor("sketch"));
    Comparer comparer(sa, sb);
    const bool same = comparer.Records(sa.Roots().at(0).ref.oid, sb.Roots().at(0).ref.oid, "skc_Sketch");
    // The caller's string is left untouched when the sketches agree.
    if (!same && difference) *difference = comparer.difference;
    return same;
}
