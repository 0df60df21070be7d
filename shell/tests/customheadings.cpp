// The custom field headings of the Office edition as the user typed them
// (an &, a tag, a < and a > among them, one too long for its place) wherever
// the program shows them: the Details and Individuals pages of the address
// book, the custom report's and the labels' preferences, and the printed
// custom report. A heading that does not fit is marked as cut and whole in
// its tool tip; no & marks a key.

#include "shell/tests/shellfixture.h"

#include "addressbook/office/addressbookoe.h"
#include "foundation/options/options.h"
#include "labels/preferences/frmpreflabelenv.h"
#include "platform/forms/elidingcaptions.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/reportdesign.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/designs/designinstances.h"
#include "reports/preferences/frmpreferences.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"
#include "tests/support/outcomes.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The headings of households (options 500 to 504) and of individuals (510
// to 514), the last household heading 20 characters wide, as the Custom
// Fields dialog allows.
const QStringList kHouseholdHeadings{u"R&D Account #"_s, u"<b>Tier</b> 100%"_s,
                                     u"Shoe & Size"_s, u"Client's Rep <North>"_s,
                                     u"WWWWWWWWWWWWWWWWWWWW"_s};
const QStringList kIndividualHeadings{u"R&D Account #"_s, u"Shoe & Size"_s,
                                      u"<i>Pet</i> & Co"_s, u"a < b > c"_s, u"&Nickname"_s};

// A caption as drawn: a single & marks the next letter as a key and is not
// drawn, "&&" draws one &.
QString drawnCaption(const QString& caption)
{
    QString drawn;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        drawn.append(caption.at(i));
    }
    return drawn;
}

// The control shows `typed` as typed: whole, or cut with "…" at its end and
// whole in its tool tip (which is not read as rich text either). A label
// takes its text as plain text; a check box's caption marks no key.
void expectShownAsTyped(QWidget* control, const QString& typed)
{
    ASSERT_NE(control, nullptr) << typed.toStdString();
    SCOPED_TRACE(control->objectName().toStdString() + " with " + typed.toStdString());
    // Drawn once, as it shows on the screen.
    control->grab();
    QString shown;
    bool cutUnmarked = false;  // wider than its place, drawn without a mark
    if (auto* label = qobject_cast<QLabel*>(control)) {
        EXPECT_TRUE(label->textFormat() == Qt::PlainText
                    || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
            << "read as rich text";
        if (auto* eliding = dynamic_cast<ElidingLabel*>(label)) {
            shown = eliding->shownText();
        } else {
            shown = label->text();
            cutUnmarked = label->sizeHint().width() > label->width();
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        EXPECT_TRUE(QKeySequence::mnemonic(box->text()).isEmpty()) << "a key is marked";
        if (auto* eliding = dynamic_cast<ElidingCheckBox*>(box)) {
            shown = drawnCaption(eliding->shownText());
        } else {
            shown = drawnCaption(box->text());
            cutUnmarked = box->sizeHint().width() > box->width();
        }
    } else {
        FAIL() << control->metaObject()->className();
    }
    EXPECT_FALSE(cutUnmarked) << "cut without a mark";
    if (shown == typed)
        return;
    ASSERT_TRUE(shown.endsWith(u'…')) << "cut without a mark: " << shown.toStdString();
    EXPECT_TRUE(typed.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(QTextDocumentFragment::fromHtml(control->toolTip()).toPlainText(), typed);
}

class CustomHeadings : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        useEdition(true);
        pdf = std::make_shared<PdfPrinter>();
        installPrinters({pdf});
        registerAddressBookRoom();
        main = start();
        ASSERT_TRUE(main && main->isFormLoaded());
        for (int i = 0; i < 5; ++i) {
            SetSOption(500 + i, kHouseholdHeadings[i]);
            SetSOption(510 + i, kIndividualHeadings[i]);
        }
    }

    void TearDown() override
    {
        shutDown();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        installPrinters({});
        forgetDesignInstances();
        ShellTest::TearDown();
    }

    frmMDI* main = nullptr;
    std::shared_ptr<PdfPrinter> pdf;
};

TEST_F(CustomHeadings, TheAddressBookPagesShowThemAsTyped)
{
    auto* book = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s));
    ASSERT_NE(book, nullptr);
    // As after Tools > Custom Fields.
    book->InitializePage();
    for (int i = 0; i < 5; ++i) {
        expectShownAsTyped(book->control(u"lblCustom%1"_s.arg(i + 1)),
                           kHouseholdHeadings[i] + u":"_s);
        expectShownAsTyped(book->control(u"lblIndCustom%1"_s.arg(i + 1)),
                           kIndividualHeadings[i] + u":"_s);
    }
    // The longest heading does not fit beside its box: it is marked as cut.
    const auto* longest = dynamic_cast<ElidingLabel*>(book->control(u"lblCustom5"_s));
    ASSERT_NE(longest, nullptr);
    EXPECT_TRUE(longest->shownText().endsWith(u'…')) << longest->shownText().toStdString();
}

TEST_F(CustomHeadings, TheReportAndLabelPreferencesShowThemAsTyped)
{
    auto* report = Forms::create<frmPreferences>(true, u"C"_s);
    report->show();
    auto* labels = Forms::create<frmPrefLabelEnv>(true);
    labels->show();
    const struct
    {
        const char* name;
        Form* window;
    } windows[] = {{"report preferences", report}, {"label preferences", labels}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        for (int i = 0; i < 5; ++i) {
            expectShownAsTyped(w.window->findChild<QWidget*>(u"Checkitem(%1)"_s.arg(83 + i)),
                               kHouseholdHeadings[i]);
            expectShownAsTyped(w.window->findChild<QWidget*>(u"Checkitem(%1)"_s.arg(88 + i)),
                               kIndividualHeadings[i]);
        }
    }
}

TEST_F(CustomHeadings, TheCustomReportPrintsThemAsTyped)
{
    MainDatabase.execute(u"insert into Roof (RoofNumber, sortName, LastName, RoofName, Custom1, "
                         u"Custom2, Custom4) values (1, 'Evans', 'Evans', 'Evans', 'A-17', "
                         u"'Gold', 'Ann Lee')"_s);
    MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, "
                         u"Custom3) values (1, 11, 'Anna', 'Evans', 'Rex')"_s);
    main->LoadSelections();
    // The custom report's name and custom fields of households and
    // individuals.
    for (int option : {13, 21, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92})
        SetNOption(option, 1);
    SetNOption(905, 0);
    main->menuItem(u"mnuCustom"_s)->trigger();
    auto* window = qobject_cast<frmAddressRpt*>(Forms::find(u"frmAddressRpt"_s));
    ASSERT_TRUE(window && window->Report);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"custom.pdf"_s);
    pdf->setOutputFile(path);
    window->Report->SelectPrinter(QString(), pdf->deviceName(), QString());
    window->Report->PrintOut(false);
    const QString printed = outputOf(u"pdftotext"_s, {path, u"-"_s});
    for (const QString& line : {u"R&D Account #: A-17"_s, u"<b>Tier</b> 100%: Gold"_s,
                                u"Client's Rep <North>: Ann Lee"_s, u"<i>Pet</i> & Co: Rex"_s})
        EXPECT_TRUE(printed.contains(line))
            << line.toStdString() << " in\n" << printed.toStdString();
}

} // namespace
} // namespace pendrel::test
