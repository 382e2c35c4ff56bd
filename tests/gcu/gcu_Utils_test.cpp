// Point references from a command's arguments given as three coordinates: the range limit,
// numbers that are no numbers, and arguments left ready for the next reading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/gsl/gsl_References.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "gcu/impl/gcu_Utils.h"

namespace CAE_TEST_FILE {

namespace {

// The tests hand the new tuple to omu_Arguments::Add and do not delete it themselves.
omu_PrimTuple* Tuple(double x, double y, double z) {
    auto* t = new omu_PrimTuple();
    t->Put(x);
    t->Put(y);
    t->Put(z);
    return t;
}

TEST(GcuUtils, ACoordinateTupleUpToTheLimitMakesAPoint) {
    // An empty keyword means the tuple is added without a name and read by position; "point" means
    // it is added and looked up by name. Both readings must give the same point.
    for (const char* keyword : {"", "point"}) {
        SCOPED_TRACE(keyword);
        omu_Arguments args;
        if (*keyword)
            args.Add(keyword, Tuple(0, 0, 1e15));
        else
            args.Add(Tuple(0, 0, 1e15));
        std::unique_ptr<gsl_Dot> dot(gcu_CreateCoordinateDot(args, keyword));
        ASSERT_NE(dot, nullptr);
        // The limit itself lies inside the range: 1e15 is accepted and comes back unchanged, so an
        // exact compare is right here.
        EXPECT_EQ(dot->GetPoint().Z(), 1e15);
        EXPECT_EQ(dot->GetPoint().X(), 0);
    }
}

TEST(GcuUtils, AKeywordTupleIsFoundBesidePositionalArguments) {
    omu_Arguments args;
    args.Add(new omu_PrimString("Datum pt-1"));
    args.Add("point", Tuple(4, 5, 6));
    std::unique_ptr<gsl_Dot> dot(gcu_CreateCoordinateDot(args, "point"));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->GetPoint().Y(), 5.0);
    // Positionally the string comes first: no point.
    EXPECT_EQ(gcu_CreateCoordinateDot(args, ""), nullptr);
}

TEST(GcuUtils, CoordinatesOutOfRangeOrNotNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad value sits in the second coordinate between two good ones, so checking just the
    // first or last would not be enough. A NaN compares false with every bound, so a plain
    // "greater than the limit" test would let it through.
    for (double bad : {1.1e15, -1.1e15, nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        omu_Arguments args;
        args.Add("point", Tuple(0, bad, 1));
        try {
            std::unique_ptr<gsl_Dot> dot(gcu_CreateCoordinateDot(args, "point"));
            // Reached only when nothing was thrown; the failure is recorded and the loop goes on
            // to the next value.
            ADD_FAILURE() << "accepted";
        } catch (const nex_TextException& e) {
            EXPECT_EQ(std::string(e.Text().c_str()), "Coordiantes out of range");
        }
    }
}

TEST(GcuUtils, OtherArgumentsGiveNoPointAndStayReadable) {
    omu_Arguments args;
    args.Add("name", new omu_PrimString("RP-1"));
    // A keyword that is absent gives null, not an exception.
    EXPECT_EQ(gcu_CreateCoordinateDot(args, "point"), nullptr);
    // Two coordinates are no point; the arguments are still read from the start.
    omu_Arguments shortTuple;
    // The pointer is kept so that the later reading can be shown to yield this very tuple and not
    // an equal one.
    auto* two = new omu_PrimTuple();
    two->Put(1.0);
    two->Put(2.0);
    shortTuple.Add("point", two);
    EXPECT_EQ(gcu_CreateCoordinateDot(shortTuple, "point"), nullptr);
    shortTuple.Begin();
    const omu_PrimTuple* again = nullptr;
    EXPECT_TRUE(shortTuple.Get("point", again));
    EXPECT_EQ(again, two);
    shortTuple.End();
}

}  // namespace

}  // namespace CAE_TEST_FILE
