#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace pendrel {

// What the label and envelope preferences dialog shows in each edition: its
// content boxes with their places, and the sizes of its window, tabs and
// frames, all in twips. The Home edition's dialog is frmPrefLabelEnv, the
// Office edition's frmPrefLabelEnvOE; they differ only here.

// The inner frame a content box lies in: the household's content on the
// Main tab, the individual's on the Individual tab.
enum class ContentFrame { Main, Individual };

// One content check box: its index in the dialog's box array (the option it
// stands for: 300 + index, or 515 itself), its frame, caption and place.
struct ContentBox
{
    int index = 0;
    ContentFrame frame = ContentFrame::Main;
    QString caption;
    int left = 0;
    int top = 0;
    int width = 1215;
};

// The indices the loading and the saving run over: 12 to 92, then 515.
inline constexpr int kFirstContentIndex = 12;
inline constexpr int kLastContentIndex = 92;
inline constexpr int kAddressTypesIndex = 515;

// The number option a content box stands for.
constexpr int contentOption(int index)
{
    return index == kAddressTypesIndex ? kAddressTypesIndex : 300 + index;
}

// The content boxes of the edition's dialog, household boxes first.
const QList<ContentBox>& contentBoxes(bool office);

// The form name of the edition's dialog.
QString preferenceFormName(bool office);

// A rectangle in twips: left, top, width, height.
struct TwipsRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The geometry that differs by edition.
struct PreferenceGeometry
{
    QSize window;              // outer size
    TwipsRect tabStrip;
    int buttonTop = 0;
    int buttonLefts[3] = {};   // OK, Cancel, Help
    QSize tabFrames[6];        // the frames of tabs 1 to 6
    TwipsRect fraMain;
    TwipsRect fraIndividual;
};

const PreferenceGeometry& preferenceGeometry(bool office);

// Whether a stored content option ticks its box: its value rounded half to
// even is 1; an unset option (read as -1) ticks only the individual's name
// (index 21). "Address Types" (515) is ticked only by exactly 1.
bool contentTicked(int index, double stored);

// A stored list or check value as the control takes it: rounded half to
// even.
int storedIndex(double stored);

} // namespace pendrel
