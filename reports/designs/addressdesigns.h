#pragma once

#include "platform/report/designregistry.h"
#include "platform/report/reportdesign.h"

#include <QString>
#include <QStringList>

namespace pendrel {

// The address report designs: one family in twelve variants by paper (letter
// or A4), orientation and one to three columns. Every variant holds the same
// tables (Roof, Person, RoofTypeAssignment, RoofSelections), sections, named
// objects, parameters and globals formula; only its paper and the width of
// its sections differ. One row is one household, each once, in sortName
// then RoofNumber order, with its individuals (last, then first name) and its
// address types.

// The twelve names, letter portrait first: OEAddress1Col ... lA4Address3Col.
QStringList addressDesignNames();

// The name of the design for a paper code, an orientation (1 portrait,
// anything else landscape) and a column count, which is clamped into 1 to 3.
QString addressDesignName(int paperSize, int orientation, int columns);

// Builds a variant on an empty design.
void buildAddressDesign(report::ReportDesign& design, const report::DesignVariant& variant);

// Registers the twelve variants in the design registry.
void registerAddressDesigns();

// The planner designs: OEAddressDayTimer (two 5.5 x 8.5 pages side by side
// on a landscape letter sheet, each with its own header and footer) and
// OEAddressDayPortable (one 3.75 x 6.75 page on paper of that size). Tables Roof, Person, RoofSelections, RoofTypeAssignment; their
// switches are parameters, formula field 1 holds an empty formula.
QString plannerDesignName(int plannerPage);
void buildPlannerDesign(report::ReportDesign& design, const report::DesignVariant& variant);
void registerPlannerDesigns();

// Forgets the names noted for the pages of earlier layouts (the letter index
// and the names in the footer); a build runs it before a new layout.
void forgetPageNames();

// The most individuals a household row lists.
inline constexpr int kIndividualsShown = 8;

} // namespace pendrel
