#pragma once

#include "platform/report/reportdesign.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace pendrel {

// Small steps the standard and the planner build both take on a design.

// Whether a number option is exactly 1 (a missing option reads -1).
bool isOn(int option);

void setShown(const report::ReportDesign& design, const QString& name, bool shown);

// Each object shown exactly when its option is on.
void shownByOption(const report::ReportDesign& design,
                   std::initializer_list<std::pair<const char*, int>> objects);

// The font of a font slot onto a report object.
void giveFont(report::ReportObject& object, int fontSlot);

// Gives the object the after-format condition formula every report object
// of these designs carries; an object that takes none is left as it is.
void afterFormatFormula(report::ReportObject& object);

// The parameter OE: whether this is the Office edition.
void setEditionParameter(report::ReportDesign& design);

// The custom-field captions lblCustom1 to 5 (households) and lblIndCustom1
// to 5 (individuals), each followed by ":".
void setCaptionParameters(report::ReportDesign& design, const QStringList& roofCaptions,
                          const QStringList& personCaptions);

} // namespace pendrel
