#pragma once

#include "platform/report/reportobjects.h"

#include <QDate>
#include <QSizeF>
#include <QVariant>

namespace pendrel::report {

// A parameter of a design: its current value (a text, a Boolean or a 16-bit
// integer), used by the design's bindings.
class ParameterField
{
public:
    explicit ParameterField(const QString& name) : mName(name) {}

    QString Name() const { return mName; }
    void ClearCurrentValueAndRange() { mValue = QVariant(); }
    void AddCurrentValue(const QString& value) { mValue = value; }
    void AddCurrentValue(bool value) { mValue = value; }
    void AddCurrentValue(qint16 value) { mValue = int(value); }
    // A bare literal would silently become a Boolean.
    void AddCurrentValue(const char*) = delete;
    void AddCurrentValue(const char16_t*) = delete;
    // Null until a value is given.
    QVariant CurrentValue() const { return mValue; }
    void setCurrentValue(const QVariant& value) { mValue = value; }

private:
    QString mName;
    QVariant mValue;
};

class ParameterFields : public Collection<ParameterField>
{
public:
    // The parameter of that name; a missing one raises an error.
    ParameterField& GetItemByName(const QString& name) const;
};

// A formula of a design: its stored text. The texts the program writes
// declare and set globals, which the design's bindings read.
class FormulaField
{
public:
    explicit FormulaField(const QString& name) : mName(name) {}
    QString Name() const { return mName; }
    QString Text() const { return mText; }
    void setText(const QString& text) { mText = text; }

private:
    QString mName;
    QString mText;
};

using FormulaFields = Collection<FormulaField>;

// A table the design reads: the database file it lies in.
class DatabaseTable
{
public:
    explicit DatabaseTable(const QString& name) : mName(name) {}
    QString Name() const { return mName; }
    QString Location() const { return mLocation; }
    void setLocation(const QString& path) { mLocation = path; }

private:
    QString mName;
    QString mLocation;
};

// The design's data: its tables and the query it runs on the first table's
// file.
class ReportDatabase
{
public:
    Collection<DatabaseTable>& Tables() { return mTables; }
    const Collection<DatabaseTable>& Tables() const { return mTables; }
    // Opens each table's file read-only; a file that cannot be opened raises
    // its database error.
    void Verify() const;

private:
    Collection<DatabaseTable> mTables;
};

// One report design: sections of named objects, parameters, formulas, the
// data it reads, its margins and its paper and printer settings. Designs are
// built by code (see DesignRegistry); a caller changes them through these
// members and then shows, prints or writes them.
class ReportDesign
{
public:
    explicit ReportDesign(const QString& name = QString());
    ReportDesign(const ReportDesign&) = delete;
    ReportDesign& operator=(const ReportDesign&) = delete;

    QString name() const { return mName; }

    // What a print of the report is called: its print job's title and the
    // file Print to PDF proposes. The design's name until the report gives
    // its own (the title its window shows).
    QString documentName() const { return mDocumentName.isEmpty() ? mName : mDocumentName; }
    void setDocumentName(const QString& name) { mDocumentName = name; }

    // Sections and objects.
    report::Sections& Sections() { return mSections; }
    const report::Sections& Sections() const { return mSections; }
    Section& addSection(const QString& name, AreaKind kind, int height);
    // A section or an object by its design name, any letter case; a missing
    // name raises 438 (Object doesn't support this property or method).
    Section& section(const QString& name) const;
    ReportObject& object(const QString& name) const;
    bool hasObject(const QString& name) const;

    // A subreport by its object's name or its design's name.
    ReportDesign& OpenSubreport(const QString& name) const;

    report::ParameterFields& ParameterFields() { return mParameters; }
    const report::ParameterFields& ParameterFields() const { return mParameters; }
    ParameterField& addParameter(const QString& name);

    int FormulaSyntax() const { return mFormulaSyntax; }
    void setFormulaSyntax(int syntax) { mFormulaSyntax = syntax; }
    report::FormulaFields& FormulaFields() { return mFormulas; }
    const report::FormulaFields& FormulaFields() const { return mFormulas; }
    FormulaField& addFormula(const QString& name);
    // The globals the formula texts set, by name in lower case.
    QVariantMap globals() const;

    ReportDatabase& Database() { return mDatabase; }
    const ReportDatabase& Database() const { return mDatabase; }
    // The rows the design shows: one select on the first table's file.
    QString query() const { return mQuery; }
    void setQuery(const QString& sql) { mQuery = sql; }
    // A design over many rows first names them: the select of their keys in
    // the order the report shows them. The renderer copies the keys, in one
    // short read, into ReportKeys (seq from 1 in that order, key), a table of
    // its own connection's temporary database; the query then joins that
    // table and takes ?1 and ?2, the first and last seq of a piece, and is
    // run once per piece. No read lasts as long as the paging: in a shared
    // folder a read that is under way keeps every other user from saving.
    QString keysQuery() const { return mKeysQuery; }
    void setKeysQuery(const QString& sql) { mKeysQuery = sql; }

    // Margins in twips from the paper's edges.
    int TopMargin() const { return mTop; }
    void setTopMargin(int twips) { mTop = twips; }
    int BottomMargin() const { return mBottom; }
    void setBottomMargin(int twips) { mBottom = twips; }
    int LeftMargin() const { return mLeft; }
    void setLeftMargin(int twips) { mLeft = twips; }
    int RightMargin() const { return mRight; }
    void setRightMargin(int twips) { mRight = twips; }

    // Printer settings: the paper by Windows number (0 the printer's own),
    // the orientation (0 the printer's own, 1 portrait, 2 landscape), the
    // paper source and duplex mode, and the printer (empty: the current one).
    int PaperSize() const { return mPaperSize; }
    void setPaperSize(int code) { mPaperSize = code; }
    int PaperOrientation() const { return mOrientation; }
    void setPaperOrientation(int orientation) { mOrientation = orientation; }
    int PaperSource() const { return mPaperSource; }
    void setPaperSource(int source) { mPaperSource = source; }
    int PrinterDuplex() const { return mDuplex; }
    void setPrinterDuplex(int duplex) { mDuplex = duplex; }
    // A paper of the design's own size, upright (width before length), in
    // twips: while one is set the design prints on it, and PaperSize only
    // names the paper the printer set-up starts from. Empty: none.
    QSizeF customPaper() const { return mCustomPaper; }
    void setCustomPaper(const QSizeF& twips) { mCustomPaper = twips; }
    // The design's pages printed side by side on one sheet of its paper:
    // each page is laid out at its own size, the sheet's width shared
    // equally among them, with its own margins, page header and footer.
    int pagesPerSheet() const { return mPagesPerSheet; }
    void setPagesPerSheet(int pages) { mPagesPerSheet = std::max(1, pages); }
    QString DriverName() const { return mDriver; }
    QString PrinterName() const { return mPrinter; }
    QString PortName() const { return mPort; }
    void SelectPrinter(const QString& driver, const QString& printer, const QString& port);

    // The print dialog (when prompt is true), then the whole report printed on
    // the design's settings. A cancelled dialog prints nothing. A printer
    // that fails raises its error; "Print to PDF" leaves no partial file.
    void PrintOut(bool prompt);
    // The printer set-up dialog; OK leaves the choice in the design's
    // settings, Cancel leaves them as they were. A printer gone before or
    // while the dialog is shown is told once; a choice made on a gone one is
    // left as Cancel leaves it. The current printer is changed only where it
    // went away (to the one in its place). `flags` is kept for callers and
    // means nothing.
    void PrinterSetup(int flags);

    // A new page whenever the first `characters` of a row's `column` (any
    // letter case) differ from the row before, while the Boolean parameter
    // `parameter` is True: the group's "new page before" condition. An
    // empty column breaks nothing.
    struct PageBreakGroup
    {
        QString column;
        int characters = 1;
        QString parameter;
    };
    const PageBreakGroup& pageBreakGroup() const { return mPageBreak; }
    void setPageBreakGroup(const PageBreakGroup& group) { mPageBreak = group; }

    // Told of each row as it is placed, with the page it lands on (also
    // when no object shows the row's values): what a page's header and
    // footer say about the rows on it is gathered here.
    using RowObserver = std::function<void(const RenderContext&)>;
    const RowObserver& rowObserver() const { return mRowObserver; }
    void setRowObserver(RowObserver observer) { mRowObserver = std::move(observer); }

    // The date shown as the print date: today until a date is given.
    QDate printDate() const;
    void setPrintDate(const QDate& date) { mPrintDate = date; }

private:
    PageBreakGroup mPageBreak;
    RowObserver mRowObserver;
    QString mName;
    QString mDocumentName;
    report::Sections mSections;
    report::ParameterFields mParameters;
    report::FormulaFields mFormulas;
    ReportDatabase mDatabase;
    QString mQuery;
    QString mKeysQuery;
    int mFormulaSyntax = 0;
    int mTop = 1440;
    int mBottom = 1440;
    int mLeft = 1440;
    int mRight = 1440;
    int mPaperSize = 0;
    int mOrientation = 0;
    int mPaperSource = 0;
    int mDuplex = 1;
    QSizeF mCustomPaper;
    int mPagesPerSheet = 1;
    QString mDriver;
    QString mPrinter;
    QString mPort;
    QDate mPrintDate;
};

} // namespace pendrel::report
