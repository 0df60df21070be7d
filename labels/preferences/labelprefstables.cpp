/*
 * Supplies the fixed data that tells the two editions of the preferences dialog apart, and turns
 * stored option values into control states. The box lists and the geometry are built once, on
 * first request, and handed out by const reference, so a caller may keep the reference for the
 * life of the program. The office flag alone picks the table. The two conversion functions keep no
 * state and share the same rounding, apart from the one option that is compared exactly.
 */
#include "labels/preferences/labelprefstables.h"

#include "platform/runtime/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Rows without a sixth value take the 1215 twip width that ContentBox gives by default.
QList<ContentBox> homeBoxes()
{
    using enum ContentFrame;
    return {
        {13, Main, u"Name"_s, 120, 120},
        {14, Main, u"Address"_s, 120, 405},
        {15, Main, u"Phone"_s, 120, 960},
        {16, Main, u"Cell"_s, 1680, 120},
        {17, Main, u"Fax"_s, 1680, 405},
        {18, Main, u"Email"_s, 1680, 675},
        {19, Main, u"Important Date"_s, 3120, 120, 1350},
        {20, Main, u"Notes"_s, 3120, 405},
        {27, Main, u"Country"_s, 120, 675},
        {515, Main, u"Address Types"_s, 3120, 675, 1395},
        {21, Individual, u"Name"_s, 120, 120, 1335},
        {23, Individual, u"Work Phone"_s, 1560, 480},
        {24, Individual, u"Birthday"_s, 3120, 480, 1095},
        {25, Individual, u"Email"_s, 1560, 120, 1335},
        {26, Individual, u"Notes"_s, 3120, 120, 1335},
        {37, Individual, u"Work"_s, 120, 480},
    };
}

// The list grows in three parts so that the Main boxes, the generated ones included, all come
// before the Individual ones. A new Main box must go in before the Individual rows are added.
QList<ContentBox> officeBoxes()
{
    using enum ContentFrame;
    QList<ContentBox> boxes{
        {13, Main, u"Name"_s, 120, 120},
        {14, Main, u"Address"_s, 120, 1320},
        {15, Main, u"Home"_s, 120, 1920},
        {16, Main, u"Cell"_s, 120, 2220},
        {17, Main, u"Fax"_s, 1500, 120},
        {18, Main, u"Email"_s, 1500, 1320},
        {19, Main, u"Anniversary"_s, 1500, 1920, 1350},
        {20, Main, u"Notes"_s, 3060, 1620},
        {22, Main, u"Work"_s, 1500, 420},
        {27, Main, u"Country"_s, 120, 1620},
        {28, Main, u"Job Title"_s, 120, 1020},
        {31, Main, u"Pager"_s, 1500, 720},
        {32, Main, u"Website"_s, 1500, 1620},
        {33, Main, u"Other Phone"_s, 1500, 1020},
        {34, Main, u"Title"_s, 120, 420},
        {35, Main, u"Company"_s, 120, 720},
        {42, Main, u"Birthday"_s, 1500, 2220, 1350},
    };
    // The custom field boxes run to the frame's right edge.
    const int mainTops[] = {120, 420, 720, 1020, 1320};
    // Gives indices 83 to 87, captioned 1 to 5. Each is 4815 - 3060 = 1755 twips wide; 4815 is the
    // width of fraMain in the Office geometry, so the two must change together.
    for (int k = 0; k < 5; ++k)
        boxes.append({83 + k, Main, u"Custom Field %1"_s.arg(k + 1), 3060, mainTops[k], 4815 - 3060});
    boxes.append({515, Main, u"Address Types"_s, 3060, 1920, 1395});
    boxes += QList<ContentBox>{
        {21, Individual, u"Name"_s, 120, 120, 1335},
        {23, Individual, u"Work"_s, 120, 2040},
        {24, Individual, u"Birthday"_s, 1560, 1725, 1095},
        {25, Individual, u"Email"_s, 1560, 765, 1335},
        {26, Individual, u"Notes"_s, 3060, 1725, 1335},
        {36, Individual, u"Job Title"_s, 120, 765},
        {38, Individual, u"Title"_s, 120, 435},
        {39, Individual, u"Cell"_s, 120, 1395},
        {40, Individual, u"Fax"_s, 120, 1725},
        {41, Individual, u"Pager"_s, 1560, 120},
        {43, Individual, u"Other Phone"_s, 1560, 435},
        {44, Individual, u"Anniversary"_s, 1560, 1395},
        {45, Individual, u"Home"_s, 120, 1080},
        {46, Individual, u"Website"_s, 1560, 1080, 1335},
    };
    const int individualTops[] = {120, 435, 765, 1080, 1395};
    // Gives indices 88 to 92, the last being kLastContentIndex. The width is 5175 - 3060 = 2115
    // twips, measured against the Office fraIndividual.
    for (int k = 0; k < 5; ++k)
        boxes.append({88 + k, Individual, u"Custom Field %1"_s.arg(k + 1), 3060,
                      individualTops[k], 5175 - 3060});
    return boxes;
}

} // namespace

const QList<ContentBox>& contentBoxes(bool office)
{
    static const QList<ContentBox> home = homeBoxes();
    static const QList<ContentBox> oe = officeBoxes();
    return office ? oe : home;
}

QString preferenceFormName(bool office)
{
    return office ? u"frmPrefLabelEnvOE"_s : u"frmPrefLabelEnv"_s;
}

const PreferenceGeometry& preferenceGeometry(bool office)
{
    // The values are matched to the members by order alone, so a new member of PreferenceGeometry
    // needs its value at the same place in both tables.
    static const PreferenceGeometry home{
        {6255, 4905},
        {120, 240, 5775, 3495},
        3960,
        {2880, 3960, 5040},
        {{4815, 2475}, {5055, 2535}, {4815, 2655}, {4815, 1815}, {4935, 1575}, {4935, 2655}},
        {120, 360, 4575, 1455},
        {120, 840, 4815, 975},
    };
    static const PreferenceGeometry oe{
        {6165, 5775},
        {240, 240, 5535, 4455},
        4800,
        {2640, 3720, 4800},
        {{4815, 3435}, {5175, 3975}, {5055, 3615}, {4815, 1815}, {4935, 1215}, {4935, 1935}},
        {0, 240, 4815, 2775},
        {0, 840, 5175, 2535},
    };
    return office ? oe : home;
}

int storedIndex(double stored)
{
    // Held within int so that a wild stored value is refused, not wrapped.
    const double limit = std::numeric_limits<int>::max();
    // The clamp comes after the rounding and before the cast, because casting a double outside
    // int's range is undefined. 2.5 gives 2, 3.5 gives 4, and 1e12 gives 2147483647.
    return int(std::clamp(roundHalfEven(stored), -limit, limit));
}

bool contentTicked(int index, double stored)
{
    // Tested before any rounding: a stored 1.2 leaves this box clear, while it would tick another
    // box, since 1.2 rounds to 1.
    if (index == kAddressTypesIndex)
        return stored == 1;
    // The individual's name is on until the user turns it off.
    if (index == 21 && stored == -1)
        return true;
    return roundHalfEven(stored) == 1;
}

} // namespace pendrel
