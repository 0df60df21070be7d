#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pendrel {

// One run of labels or envelopes, shared by the label selection window, the
// preview, the date report and the main window's Copy to Clipboard.
//
// The arrays follow the program's growing-array convention: index 0 is not a
// label, labels stand at 1 to size() - 1, and an empty list is an array never
// dimensioned (no labels).
struct LabelRun
{
    // Input of a build: a RoofNumber (> 0) asks for a household label, a
    // PersonNumber with its sign changed (< 0) for an individual's label,
    // 0 for nothing. Index 0 is not read.
    QList<int32_t> LabelSourceIds;
    // Label k's text: lines each ended by a carriage return (no line feed).
    QStringList LabelTextArray;
    // Label k's source id, parallel to LabelTextArray.
    QList<int32_t> LabelIdArray;
    // "Labels" or "Envelopes": what the preview prints.
    QString LabelMode;

    // The number of labels (the arrays' upper bound).
    int32_t labelCount() const
    {
        return LabelTextArray.isEmpty() ? 0 : int32_t(LabelTextArray.size() - 1);
    }
    // Erases both arrays (no labels).
    void clearLabels()
    {
        LabelTextArray.clear();
        LabelIdArray.clear();
    }
};

// The program's label run.
LabelRun& labelRun();

// Builds one label text per entry of run.LabelSourceIds under the label
// options, replacing run.LabelTextArray and run.LabelIdArray. Ids of
// records that do not exist, and records that give no text, leave no label
// and no gap. While a build runs (it lets window messages through every 100
// labels) a second call returns at once. A failure goes to ErrorProc; when
// the build is left, the arrays hold the labels built so far.
void BuildLabelArray(LabelRun& run);

// Whether a build is running.
bool labelBuildRunning();

} // namespace pendrel
