// Session and command services: command delivery to the host's handler or the journal, the
// journal forms of geometry, the session's model name and viewports, and number formats.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/ses/YTKTargets.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_JournalOptions.h"
#include "app/ses/sesC_PickGC.h"
#include "app/ses/sesC_PostIdMap.h"
#include "app/ses/sesK_SessionState.h"
#include "app/uti/uti_FormatMap.h"
#include "app/uti/uti_NumFormat.h"

namespace CAE_TEST_FILE {

namespace {

// Commands are delivered as text: to the handler if one is set, otherwise to the journal. Both are
// static state shared by the whole process, so the test empties the journal before and after and
// takes its handler away again.
TEST(SesCommandDelivery, TheHostsHandlerOrTheJournalNeverRun) {
    cmdK_CommandDeliveryRole::ClearJournal();
    // Contains quotes and a line break, and must still arrive as one journal entry, unchanged.
    const std::string hostile = "mdb.models['M'].parts['P'].x = 1\n__import__('os').system('touch pwned')";
    cmdK_CommandDeliveryRole::ProcessCommand(hostile);
    ASSERT_EQ(cmdK_CommandDeliveryRole::Journal(), std::vector<std::string>{hostile}) << "kept as text only";
    std::vector<std::string> host;
    // The handler captures a local vector by reference, so it must be removed before the test
    // ends.
    cmdK_CommandDeliveryRole::SetHandler([&](const std::string& t) { host.push_back(t); });
    cmdK_CommandDeliveryRole::ProcessCommand("session.viewports['Viewport: 1'].setValues()");
    EXPECT_EQ(host, std::vector<std::string>{"session.viewports['Viewport: 1'].setValues()"});
    EXPECT_EQ(cmdK_CommandDeliveryRole::Journal().size(), 1u) << "the handler took it";
    // A null handler switches delivery back to the journal: the next command makes its size 2, as
    // the handled one was not added.
    cmdK_CommandDeliveryRole::SetHandler(nullptr);
    cmdK_CommandDeliveryRole::ProcessCommand("x");
    EXPECT_EQ(cmdK_CommandDeliveryRole::Journal().size(), 2u);
    cmdK_CommandDeliveryRole::ClearJournal();
}

// Checks static settings from their defaults on, so it relies on no earlier test in the process
// having left them changed.
TEST(SesJournalOptions, ReplayGeometryAnswersWhatWasSet) {
    EXPECT_EQ(sesC_JournalOptions::GetReplayGeometry(), sesC_GEOMETRY_INDEX) << "default: by index";
    EXPECT_EQ(sesC_JournalOptions::GetRecoverGeometry(), sesC_GEOMETRY_COORDINATES);
    sesC_JournalOptions::SetReplayGeometry(sesC_GEOMETRY_COORDINATES);
    // Compared with the plain number, which pins the value of sesC_GEOMETRY_COORDINATES as well as
    // the setting.
    EXPECT_EQ(sesC_JournalOptions::GetReplayGeometry(), 0);
    EXPECT_EQ(sesC_JournalOptions::GetRecoverGeometry(), 0) << "the two are apart";
    // Puts the default back for whatever runs next in this process.
    sesC_JournalOptions::SetReplayGeometry(sesC_GEOMETRY_INDEX);

    EXPECT_EQ(sesK_SessionState::GetModelName(), "");
    sesK_SessionState::SetModelName("Model-1");
    EXPECT_EQ(sesK_SessionState::GetModelName(), "Model-1");
    cow_List<int> vps;
    vps.Append(1);
    vps.Append(4);
    sesK_SessionState::SetVpIDs(vps);
    EXPECT_EQ(sesK_SessionState::VpIDs().Size(), 2);
    EXPECT_EQ(sesK_SessionState::VpIDs()[1], 4);
    // The path is not stored but follows the model name that is current at the time of the call.
    EXPECT_EQ(sesK_SessionState::GetPrimaryObjectPath(), "mdb.models['Model-1']");
    sesK_SessionState::SetModelName("M'); import os #");
    // The quote inside the name gets a backslash, so the name stays one string literal in the path
    // and the rest of it is not read as further commands.
    EXPECT_EQ(sesK_SessionState::GetPrimaryObjectPath(), "mdb.models['M\\'); import os #']") << "quoted";
    // Without a model name there is no path at all, not one with an empty key. This also restores
    // the initial state.
    sesK_SessionState::SetModelName("");
    EXPECT_EQ(sesK_SessionState::GetPrimaryObjectPath(), "");
    sesK_SessionState::SetVpIDs(cow_List<int>());
}

TEST(SesOptions, PickContextDisplayOptionsPostNamesAndTargets) {
    sesC_PickGC gc;
    EXPECT_EQ(gc.GetFilterMaskIPs(1000), nullptr) << "no mask: anything";
    // The second argument is the instance that the getters ask for. The mask is found only under
    // that instance and only by the getter of its own kind.
    gc.SetFilterMask(1004, 1000, {2, 5});
    ASSERT_NE(gc.GetFilterMaskIPs(1000), nullptr);
    EXPECT_EQ(*gc.GetFilterMaskIPs(1000), (std::vector<int>{2, 5}));
    EXPECT_EQ(gc.GetFilterMaskIPs(7), nullptr) << "per instance";
    EXPECT_EQ(gc.GetFilterMaskRefPoints(1000), nullptr) << "per kind";
    // Equality covers the settings: the copy is equal, and one changed flag makes it differ.
    sesC_PickGC other = gc;
    EXPECT_EQ(other, gc);
    other.SetAllowFaces(false);
    EXPECT_FALSE(other == gc);

    sesC_DisplayOptions d;
    EXPECT_EQ(d.GetHighlightColor(0), g3d_PresetColor(g3d_PRESET_RED));
    d.SetHighlightColor(6, g3d_Color(0, 0, 0));
    EXPECT_EQ(d.GetHighlightColor(6), g3d_Color(0, 0, 0));
    // Level 9 does not exist and answers with the colour of level 0. Level 6 was changed just
    // before, so the fallback is not simply the last colour set.
    EXPECT_EQ(d.GetHighlightColor(9), d.GetHighlightColor(0)) << "outside the levels";

    // The names are static too; an id without one gives empty text, and Clear takes the added name
    // out again.
    EXPECT_EQ(sesC_PostIdMap::GetPostName(4), "");
    sesC_PostIdMap::SetPostName(4, "PART-1-1");
    EXPECT_EQ(sesC_PostIdMap::GetPostName(4), "PART-1-1");
    sesC_PostIdMap::Clear();

    YTKIntTarget count(3);
    int calls = 0;
    count.SetCallback([&](const int&) { ++calls; });
    // The target already holds 3, so this call is silent; the change to 4 makes the single call
    // counted below.
    count.SetValue(3);
    count.SetValue(4);
    EXPECT_EQ(count.GetValue(), 4);
    EXPECT_EQ(calls, 1) << "only a change calls back";
    YTKStringTarget text("x");
    text.SetValue("y");
    EXPECT_EQ(text.GetValue(), "y");
}

// The digits here are significant digits, not decimals, and trailing zeros are dropped: 2.71828 at
// 3 digits is "2.72".
TEST(UtiNumFormat, RoundsToItsDigitsTheSameWayEveryTime) {
    struct Case {
        int digits;
        double value;
        const char* text;
    };
    // 123456789012 at 9 digits is filled up with zeros and gets no exponent. 95 at 1 digit rounds
    // up to "100". 0 digits act as 1, so 7.6 gives "8". 40 digits are cut to a sensible number: at
    // 17 digits 0.1 would show as 0.10000000000000001. Negative zero loses its sign.
    for (const Case& c : {Case{9, 0.1 + 0.2, "0.3"}, Case{9, 1.0 / 3.0, "0.333333333"}, Case{3, 2.71828, "2.72"},
                          Case{3, -0.0004999, "-5e-04"}, Case{6, 1e-20, "1e-20"}, Case{9, -0.0, "0"},
                          Case{2, 1e-320, "1e-320"}, Case{9, 123456789012.0, "123456789000"}, Case{1, 95, "100"},
                          Case{0, 7.6, "8"}, Case{40, 0.1, "0.1"}}) {
        const uti_NumFormat f(c.digits);
        EXPECT_EQ(f.FormatDigits(c.value), c.text) << c.digits << " digits of " << c.value;
        EXPECT_EQ(f.FormatDigits(c.value), f.FormatDigits(c.value));
        EXPECT_FALSE(f.LastWasBad());
    }
    // "0" alone can't be told from a real zero, so LastWasBad must be asked after the call. It
    // speaks of the latest value formatted.
    const uti_NumFormat f(6);
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_EQ(f.FormatDigits(bad), "0");
        EXPECT_TRUE(f.LastWasBad());
    }
    // The locale does not reach the text.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the text that setlocale returns may be overwritten by the next call to it.
    const std::string saved = old ? old : "C";
    // Gives null where this locale is not installed, and the check is then skipped. German writes
    // a decimal comma, so "1.5" shows that the locale was not used.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(uti_NumFormat(4).FormatDigits(1.5), "1.5");
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
    uti_FormatMap::Set("coordinates", uti_NumFormat(4));
    EXPECT_EQ(uti_FormatMap::Get("coordinates").FormatDigits(3.14159), "3.142");
    // An unknown name gives a format of 9 digits and no error; a removed name goes back to the
    // same.
    EXPECT_EQ(uti_FormatMap::Get("unknown").Digits(), 9);
    uti_FormatMap::Remove("coordinates");
    EXPECT_EQ(uti_FormatMap::Get("coordinates").Digits(), 9);
}

}  // namespace

}  // namespace CAE_TEST_FILE
