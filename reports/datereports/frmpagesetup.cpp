/*
 * Builds the margin dialog and carries its values to the stored margins and back into the open
 * report. showPageSetup opens it modally when a report activity is current, and Form_Load fills
 * the four boxes from GetMargin through marginText. Accepting checks the boxes first and leaves
 * the dialog open on an error. After that the order matters: store the margins, unload the
 * windows, rebuild the report that CurrentActivity names, and unload the dialog last.
 */
#include "reports/datereports/frmpagesetup.h"

#include "foundation/errors/steps.h"
#include "foundation/shellstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/margins.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr char16_t kModule[] = u"frmPageSetup";

bool isReportActivity(const QString& activity)
{
    static const QStringList codes{u"A"_s, u"P"_s, u"D"_s, u"C"_s, u"B"_s, u"R"_s};
    return codes.contains(activity);
}

} // namespace

QString marginText(double inches)
{
    // Three fixed decimals are cut back from the right: 0.5 becomes "0.500" and then "0.5", while
    // 1 becomes "1.000", then "1." and finally "1". The point is dropped only after the zeros, so
    // the zeros of a whole number such as 10 stay.
    QString text = QString::number(inches, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative value such as -0.0001 rounds to "-0.000" and is trimmed to "-0", which is
    // shown as a plain zero.
    return text == u"-0"_s ? u"0"_s : text;
}

frmPageSetup::frmPageSetup() : Form(u"frmPageSetup"_s)
{
    setWindowTitle(u"Page Setup"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    QFont dialogFont = formFont(8);
    central->setFont(dialogFont);

    auto* frame = new QGroupBox(u"Page Margins"_s, central);
    setGeometryTwips(frame, 120, 120, 3960, 1320);
    auto box = [&](const QString& name, const QString& caption, int left, int top) {
        auto* label = new QLabel(caption, frame);
        setGeometryTwips(label, left, top + 40, 720, 285);
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(name);
        setGeometryTwips(edit, left + 780, top, 900, 315);
        label->setBuddy(edit);
        return edit;
    };
    TextTopMargin = box(u"TextTopMargin"_s, u"Top"_s, 240, 360);
    TextLeftMargin = box(u"TextLeftMargin"_s, u"Left"_s, 240, 840);
    TextBottomMargin = box(u"TextBottomMargin"_s, u"Bottom"_s, 2160, 360);
    TextRightMargin = box(u"TextRightMargin"_s, u"Right"_s, 2160, 840);

    CommandOk = new QPushButton(u"&OK"_s, central);
    CommandOk->setObjectName(u"CommandOk"_s);
    CommandOk->setDefault(true);
    setGeometryTwips(CommandOk, 1080, 1560, 1215, 375);
    CommandCancel = new QPushButton(u"&Cancel"_s, central);
    CommandCancel->setObjectName(u"CommandCancel"_s);
    setGeometryTwips(CommandCancel, 2520, 1560, 1215, 375);
    connect(CommandOk, &QPushButton::clicked, this, [this] { CommandOk_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });

    setFixedSize(twipsToPixels(4230), twipsToPixels(2130));
}

void frmPageSetup::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { TextTopMargin->setText(marginText(GetMargin(TopMarginOption))); });
        step(20, [&] { TextBottomMargin->setText(marginText(GetMargin(BottomMarginOption))); });
        step(30, [&] { TextLeftMargin->setText(marginText(GetMargin(LeftMarginOption))); });
        step(40, [&] { TextRightMargin->setText(marginText(GetMargin(RightMarginOption))); });
    });
}

void frmPageSetup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CommandCancel_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CommandOk_Click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmPageSetup::CommandOk_Click()
{
    runProcedure(u"CommandOK_Click", kModule, [&](Steps& step) {
        bool bad = false;
        step(10, [&] {
            // The loop goes on after a bad box, so with several bad ones the focus ends on the
            // last in this order: top, bottom, left, right.
            for (QLineEdit* box : {TextTopMargin, TextBottomMargin, TextLeftMargin, TextRightMargin})
                if (!IsNumeric(box->text())) {
                    bad = true;
                    box->setFocus();
                }
        });
        if (bad) {
            step(20, [&] {
                MsgBox(u"The margins must be numeric values"_s, vbOKOnly, u"Error"_s);
            });
            return;
        }
        bool tooWide = false;
        // Exactly 2 passes: 1.25 and 0.75 are accepted, 1.25 and 1 are refused. The top and bottom
        // margins take no part in this check.
        step(30, [&] { tooWide = Val(TextRightMargin->text()) + Val(TextLeftMargin->text()) > 2; });
        if (tooWide) {
            step(35, [&] {
                MsgBox(u"Left + Right Margin must be no more than 2 inches"_s, vbOKOnly,
                       u"Margin Error"_s);
            });
            return;
        }
        // The dialog is only hidden here, since the steps below still read its boxes and pass it
        // on as the window behind the rebuild.
        step(40, [&] { hide(); });
        // Stays false across both the unloading and the rebuild, and is set back to true only once
        // the new report has been asked for.
        step(50, [&] { ReturnToAddressBook = false; });
        step(60, [&] {
            // All four boxes are read before the first margin is stored.
            const double top = Val(TextTopMargin->text());
            const double bottom = Val(TextBottomMargin->text());
            const double left = Val(TextLeftMargin->text());
            const double right = Val(TextRightMargin->text());
            SetMargin(TopMarginOption, top);
            SetMargin(BottomMarginOption, bottom);
            SetMargin(LeftMarginOption, left);
            SetMargin(RightMarginOption, right);
        });
        step(70, [&] { mainwindow::UnloadForms(this); });
        step(80, [&] {
            // "B" and "R" are date reports and go to showDateReport; the other four codes, "A",
            // "P", "D" and "C", share the address report window.
            if (CurrentActivity == u"B"_s || CurrentActivity == u"R"_s) {
                showDateReport(CurrentActivity);
            } else if (isReportActivity(CurrentActivity)) {
                // The report window went with the others: a new one is loaded
                // and shows the report on the new margins.
                frmAddressRpt::instance()->RefreshOEReport();
            }
        });
        step(90, [&] { ReturnToAddressBook = true; });
        step(100, [&] { Forms::unload(this); });
    });
}

void frmPageSetup::CommandCancel_Click()
{
    runProcedure(u"CommandCancel_Click", kModule, [&](Steps& step) {
        step(10, [&] { Forms::unload(this); });
    });
}

void showPageSetup()
{
    if (!isReportActivity(CurrentActivity))
        return;
    Forms::create<frmPageSetup>()->showModal();
}

} // namespace pendrel
