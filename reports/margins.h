#pragma once

namespace pendrel {

// The report margins: number options in thousandths of an inch.
enum MarginOptions : int {
    TopMarginOption = 200,
    BottomMarginOption = 201,
    LeftMarginOption = 202,
    RightMarginOption = 203,
};

// A report margin in inches, 0 to 3: a negative or missing option reads as
// 1 inch, a stored value above 3 inches as 3.
double GetMargin(int OptionNumber);

// Stores a margin given in inches as thousandths, rounded half to even,
// without checking its range; a value too large to store goes to ErrorProc
// as an overflow.
void SetMargin(int OptionNumber, const double& inches);

} // namespace pendrel
