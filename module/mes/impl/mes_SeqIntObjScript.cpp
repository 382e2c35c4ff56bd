// "MeshSequence": the script surface (index, sequenceFromLabels, getFromLabel,
// getSequenceFromMask, _findAt, _getClassSizes).
#include <string>

#include "app/gsl/gsl_Point.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "mes/impl/mes_SeqIntObj.h"

namespace {

// Builds the one message form used by these handlers, for instance "labels: integers expected". It
// throws on every call, so callers can use their cast result right after the check.
[[noreturn]] void BadItem(const char* argument, const char* what) {
    throw omu_ValueErrorException(atr_String((std::string(argument) + ": " + what + " expected").c_str()));
}

long IntOf(const omu_Primitive* p, const char* argument) {
    const auto* i = dynamic_cast<const omu_PrimInt*>(p);
    if (!i) BadItem(argument, "integers");
    return i->Value();
}

// Tries the float type first and leaves the rest to IntOf, which raises the error for an item that
// is neither float nor integer.
double NumberOf(const omu_Primitive* p) {
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(p)) return f->Value();
    return static_cast<double>(IntOf(p, "coordinates"));
}

// A point from a tuple of two or three numbers (z = 0 when missing).
gsl_Point PointOf(const omu_PrimTuple& t) {
    // Fewer than two numbers cannot make a point. Entries after the third are not read.
    if (t.Size() < 2) BadItem("coordinates", "points of two or three numbers");
    return gsl_Point(NumberOf(t.Get(0)), NumberOf(t.Get(1)), t.Size() > 2 ? NumberOf(t.Get(2)) : 0.0);
}

// Saturates where long is wider than int: 3000000000 becomes 2147483647. A plain cast could wrap
// an oversized label round to a different, valid-looking one.
int ClampInt(long v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v); }

}  // namespace

// Static adapters between the script call and mes_SeqIntObj: they read the arguments, close the
// list, call the member that does the work and wrap its result in new primitives. A null return
// stands for "no result" at this level.
struct mes_SeqHandlers {
    // The cast is unchecked, so these handlers must stay registered for mes_SeqIntObj alone, as
    // Describe does.
    static mes_SeqIntObj& Self(omu_InterfaceObj& o) { return static_cast<mes_SeqIntObj&>(o); }

    static omu_Primitive* Index(omu_InterfaceObj& o, omu_Arguments& args) {
        mes_SeqIntObj& self = Self(o);
        // When Rebuilt gives a fresh sequence the call starts over on it. This has to come before
        // any argument is read, because the nested call reads them itself.
        if (auto fresh = self.Rebuilt()) return Index(*fresh, args);
        if (!self.IndexSupported()) return nullptr;
        omu_InterfaceObj* item = args.ReadObject("item", self.ItemTypeName(), false);
        args.Close();
        if (!item) return nullptr;
        // The cast checks nothing; it relies on ReadObject having been given ItemTypeName to
        // select the type.
        const bmg_HitRecord record = static_cast<const mes_ItemIntObj*>(item)->Record();
        const std::optional<int> at = self.GetIndex(record);
        // Position 0 is a valid answer, so absence is carried by the optional and not by a special
        // number.
        return at ? new omu_PrimInt(*at) : nullptr;
    }

    static omu_Primitive* FromLabels(omu_InterfaceObj& o, omu_Arguments& args) {
        mes_SeqIntObj& self = Self(o);
        const omu_PrimTuple* labels = args.ReadTuple("labels", true);
        args.Close();
        std::vector<int> values;
        for (std::size_t i = 0; i < labels->Size(); ++i) values.push_back(ClampInt(IntOf(labels->Get(i), "labels")));
        return self.SequenceFromLabels(values).release();
    }

    static omu_Primitive* FromLabel(omu_InterfaceObj& o, omu_Arguments& args) {
        mes_SeqIntObj& self = Self(o);
        const long label = args.ReadInt("label");
        args.Close();
        const std::optional<bmg_HitRecord> record = self.GetFromLabel(ClampInt(label));
        return record ? mes_MakeItem(self.m_Owner, *record) : nullptr;
    }

    static omu_Primitive* FromMask(omu_InterfaceObj& o, omu_Arguments& args) {
        mes_SeqIntObj& self = Self(o);
        const omu_PrimTuple* mask = args.ReadTuple("mask", true);
        args.Close();
        cow_List<cow_String> strings;
        for (std::size_t i = 0; i < mask->Size(); ++i) {
            const auto* s = dynamic_cast<const omu_PrimString*>(mask->Get(i));
            if (!s) BadItem("mask", "strings");
            strings.Append(cow_String(s->Value()));
        }
        return self.GetSequenceFromMask(strings).release();
    }

    // One point given as numbers gives one value; a tuple of points a tuple with a place per
    // item given (None where nothing lies near, and for the items after one that is no point).
    static omu_Primitive* FindAt(omu_InterfaceObj& o, omu_Arguments& args) {
        mes_SeqIntObj& self = Self(o);
        const omu_PrimTuple* coordinates = args.ReadTuple("coordinates", true);
        args.Close();
        if (coordinates->Size() == 0) return nullptr;
        std::vector<gsl_Point> points;
        // The first item decides the form. With (1.0, 2.0, 3.0) it is a number, so the whole tuple
        // is read as one point and the loop ends.
        bool single = false;
        for (std::size_t i = 0; i < coordinates->Size(); ++i) {
            const auto* t = dynamic_cast<const omu_PrimTuple*>(coordinates->Get(i));
            if (!t) {
                if (i == 0) {
                    points.push_back(PointOf(*coordinates));
                    single = true;
                }
                // A later item that is no tuple ends the reading: of four items with a number in
                // third place, two points are searched and the last two places get None.
                break;
            }
            points.push_back(PointOf(*t));
        }
        const std::vector<std::optional<bmg_HitRecord>> found = self.FindAt(points);
        auto make = [&](std::size_t i) -> omu_Primitive* {
            // Places inside a tuple are filled with a None object, not a null pointer. The size
            // test covers items that were not read as points.
            if (i >= found.size() || !found[i]) return new omu_PrimNone;
            return mes_MakeItem(self.m_Owner, *found[i]);
        };
        if (single) return make(0);
        auto* out = new omu_PrimTuple(coordinates->Size());
        for (std::size_t i = 0; i < coordinates->Size(); ++i) out->Set(i, make(i));
        return out;
    }

    static omu_Primitive* ClassSizes(omu_InterfaceObj& o, omu_Arguments& args) {
        mes_SeqIntObj& self = Self(o);
        // Called before the arguments are read, so on a wrong kind of sequence the attribute error
        // wins over an argument error.
        if (self.m_Kind != bme_ELEMENT) self.GetClassSizes(true);  // raises the attribute error
        const bool compress = args.ReadBool("compress", true);
        args.Close();
        const std::optional<std::vector<int>> sizes = self.GetClassSizes(compress);
        // A missing result gives null, while an empty list of sizes still gives an empty tuple.
        if (!sizes) return nullptr;
        auto* out = new omu_PrimTuple(sizes->size());
        for (std::size_t i = 0; i < sizes->size(); ++i) out->Set(i, new omu_PrimInt((*sizes)[i]));
        return out;
    }

    // The row of nulls marks the end, since DescribeType is passed no count; new methods go before
    // it.
    static constexpr omu_MethodTableEntry kMethods[] = {
        {"index", &Index},           {"sequenceFromLabels", &FromLabels}, {"getFromLabel", &FromLabel},
        {"getSequenceFromMask", &FromMask}, {"_findAt", &FindAt},          {"_getClassSizes", &ClassSizes},
        {nullptr, nullptr}};
    static constexpr omu_MemberTableEntry kMembers[] = {{nullptr, nullptr, nullptr}};
};

void mes_SeqIntObj::Describe() {
    DescribeType(TypeName(), mes_SeqHandlers::kMethods, mes_SeqHandlers::kMembers, nullptr, nullptr);
}
