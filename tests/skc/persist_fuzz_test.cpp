// Mutated sketch records: a few hundred copies of a stored sketch, each with one attribute of one
// record changed, removed or pointed elsewhere. Reading each gives a clear error or a whole
// sketch that evaluates, makes its profiles and writes again; it never crashes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/nex/nex_Exception.h"
#include "persist_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_persist;

namespace {

// Names one record of the file. The type is kept beside the uid because EditRecords walks the
// records by type and because a stored reference carries both.
struct Stored {
    std::uint64_t uid;
    std::uint32_t typeId;
};

// Uses EditRecords only to look: the callback returns false for each record, so nothing is written
// back.
std::vector<Stored> StoredRecords(const std::string& path) {
    std::vector<std::uint32_t> types = {cls_ListTypeId, cls_TableTypeId, 0x30A0001u, 0x30A0002u, 0x30A0003u,
                                        0x30A0005u,     0x30A0006u,      0x30A0007u, 0x32E000Du};
    // 850 is 0x352, so this adds the type ids 0x3520001 to 0x3520018, the range in which the
    // sketch classes are registered.
    for (std::uint32_t n = 1; n <= 24; ++n) types.push_back((850u << 16) | n);
    std::vector<Stored> out;
    for (std::uint32_t t : types)
        EditRecords(path, t, [&](cls_Record& r) {
            out.push_back({r.uid, r.typeId});
            return false;
        });
    return out;
}

// One change to one attribute of the record (false when the record has none to change).
bool Mutate(cls_Record& r, const std::vector<Stored>& all, std::mt19937& rng) {
    if (r.fields.empty()) return false;
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Binds to the field inside the record, so the assignments to value below change r itself.
    auto& [name, value] = r.fields[pick(r.fields.size())];
    // One time in ten the attribute goes altogether. The name is copied first, because it refers
    // into the very field being erased.
    if (pick(10) == 0) return r.Erase(std::string(name));
    switch (value.GetKind()) {
        case cls_Value::Int:
        case cls_Value::Uint: {
            const std::int64_t choices[] = {-1, 0, 1, 2, 3, 7, 999, 2147483647, -2147483647, 0x3520003, 0x3520004};
            // Besides small numbers and the ends of the int range, the last two are the entity
            // kinds a constraint stores for a vertex and a curve, so a kind can turn into the
            // other valid one.
            value = cls_Value::MakeInt(choices[pick(std::size(choices))]);
            return true;
        }
        case cls_Value::Real:
        case cls_Value::Float: {
            const double choices[] = {0.0,
                                      -1.0,
                                      1e300,
                                      -1e-300,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      42.5};
            value = cls_Value::MakeReal(choices[pick(std::size(choices))]);
            return true;
        }
        case cls_Value::Bool:
            // Half the time an integer 2 takes the place of the truth value; otherwise the value
            // is flipped.
            value = pick(2) ? cls_Value::MakeInt(2) : cls_Value::MakeBool(value.AsInt() == 0);
            return true;
        case cls_Value::Text: {
            const char* choices[] = {"", "Od", "FG", "COINCIDENT", "DIAMETER", "w*", "x+1", "VALID", "%f"};
            value = cls_Value::MakeText(choices[pick(std::size(choices))]);
            return true;
        }
        case cls_Value::Ref: {
            if (pick(3) == 0) {
                // A null reference that still carries its type.
                value = cls_Value::MakeRef(value.GetRef().typeId, 0);
            } else {
                const Stored& other = all[pick(all.size())];
                // Half the time the type fits the record pointed to; otherwise the old type is
                // kept and may disagree with the record.
                value = cls_Value::MakeRef(pick(2) ? other.typeId : value.GetRef().typeId, other.uid);
            }
            return true;
        }
        case cls_Value::List: {
            auto& items = value.Items();
            if (items.empty()) {
                items.push_back(cls_Value::MakeInt(5));
            } else if (pick(2)) {
                items.pop_back();
            } else {
                items.push_back(items[pick(items.size())]);
            }
            // Usually the count follows, as a writer would leave it; sometimes it disagrees.
            if (pick(4) != 0 && name == cls_ItemsField && r.Find(cls_CountField))
                r.Set(cls_CountField, cls_Value::MakeUint(items.size()));
            return true;
        }
        default:
            return false;
    }
}

// What a sketch handed out must be: every curve's vertices and every relation's entities held.
void ExpectWhole(skc_Sketch& s) {
    for (int id : s.GetGeomIds(true)) {
        const skc_Geom* g = s.ConstGetGeom(id);
        // An id may stand for no curve, as an empty holder does, and that is no fault of the
        // sketch.
        if (!g) continue;
        for (int i = 0; i < g->NmrVertices(); ++i) EXPECT_NE(g->ConstGetVertex(i), nullptr) << "curve " << id;
    }
    for (int id : s.GetConstraintIds(true)) {
        if (const skc_Constraint* c = s.ConstGetConstraint(id)) {
            for (int i = 0; i < c->NmrEntities(); ++i) EXPECT_NE(c->GetEntity(i), nullptr) << "constraint " << id;
        }
    }
    for (int id : s.GetDimensionIds()) {
        if (const skc_Dim* d = s.ConstGetDimension(id)) {
            for (int i = 0; i < d->NmrEntities(); ++i) EXPECT_NE(d->GetEntity(i), nullptr) << "dimension " << id;
        }
    }
    // The results are not checked, since a changed sketch may well have no solution; what counts
    // is that the calls come back.
    s.Evaluate(skc_FullEvaluation);
    s.MakeProfiles(false, nullptr, true, false, nullptr, false);
    cls_WriteSession again;
    s.DBWrite(again.RootVisitor("sketch"));
    again.CheckReferences();
}

}  // namespace

TEST_F(SkcPersist, MutatedRecordsGiveAnErrorOrAWholeSketch) {
    skc_Sketch s;
    BuildFull(s);
    const std::string base = TempPath("fuzz_base");
    Store(base, s);
    const std::vector<Stored> all = StoredRecords(base);
    ASSERT_GT(all.size(), 100u);

    // One seeded generator picks both the records and the changes, so a single added draw shifts
    // every later round.
    std::mt19937 rng(20261218);
    int refused = 0, read = 0;
    // SKC_FUZZ_ROUNDS runs more rounds (the records' order, and so the choices, follow their ids).
    const char* more = std::getenv("SKC_FUZZ_ROUNDS");
    const int rounds = more ? std::atoi(more) : 300;
    for (int round = 0; round < rounds; ++round) {
        const std::string path = TempPath("fuzz");
        // TempPath has already removed the previous round's file of this name; copy_file throws
        // when its target exists.
        std::filesystem::copy_file(base, path);
        const Stored target = all[rng() % all.size()];
        int changed = 0;
        EditRecords(path, target.typeId, [&](cls_Record& r) {
            // EditRecords offers every record of the type, so all but the target are passed by.
            if (r.uid != target.uid) return false;
            changed = Mutate(r, all, rng) ? 1 : 0;
            return changed == 1;
        });
        // The copy left behind here is removed by the next TempPath call or when the test ends.
        if (!changed) continue;
        SCOPED_TRACE("round " + std::to_string(round) + ": record of type " + std::to_string(target.typeId));
        try {
            auto sketch = Load<skc_Sketch>(path);
            ASSERT_TRUE(sketch);
            ExpectWhole(*sketch);
            // Counted only after ExpectWhole, so one of the two exceptions below thrown while
            // evaluating or writing again counts as refused.
            ++read;
        } catch (const dbm_DatabaseException&) {
            ++refused;
        } catch (const nex_Exception&) {
            ++refused;  // an enumeration name outside its table
        }
        std::filesystem::remove(path);
    }
    // Both outcomes have to occur, or the changes would be testing one path alone. At least 42
    // rounds are needed to pass: 21 refused and 21 read.
    EXPECT_GT(refused, 20);
    EXPECT_GT(read, 20);
}

}  // namespace CAE_TEST_FILE
