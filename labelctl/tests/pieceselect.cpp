// The stock chooser, headless: lists by paper kind and product, the stock's
// information, the custom envelope's size and the answers it gives.

#include "labelctl/stock/pieceselect.h"
#include "labelctl/stock/pieceselectform.h"
#include "labelctl/tests/stockfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/printers.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

using namespace pendrel;
using namespace vulbl;
using namespace Qt::StringLiterals;

namespace {

// Drives the stock chooser without a user, over a small catalogue written afresh for each test.
// The catalogue holds products by kind of paper, sections of rows by product, and details lines by
// stock; the form follows that chain backwards from a stock's name to its category, product and
// row. Some tests build the form directly and read its widgets, while choose runs the whole
// ShowPieceSelect call and acts in it from a timer, which is how the answer and the changed name
// are checked. The custom envelope's size lives in a file of its own, outside the catalogue.
const char kCatalogue[] =
    "[Laser/InkJet Products]\n"
    "product(1)=Address Labels,for letters\n"
    "product(2)=`\n"
    "product(4)=Envelopes\n"
    "product(101)=Beyond The List\n"
    "[Dot Matrix Products]\n"
    "product=Continuous Labels\n"
    "[Address Labels]\n"
    "Piece(1)=8160 - Address\n"
    "Piece(3)=5264 - Shipping,4 x 3 1/3\n"
    "Piece(201)=Too Far\n"
    "[Envelopes]\n"
    "Piece(1)=Size 10 - Envelope\n"
    "Piece(2)=Custom Envelope\n"
    "[Continuous Labels]\n"
    "Piece(1)=4013 - Continuous Address\n"
    "[Odd Category]\n"
    "Piece(1)=Stray\n"
    "[Details]\n"
    "8160 - Address=Address Labels,2.625 x 1,8.5 x 11,0.1875 x 0.5,2.75 x 1,3 x 10,Letter,CUT\n"
    "5264 - Shipping= address LABELS ,4 x 3.33,8.5 x 11,0.15625 x 0.5,4.1875 x 3.33,2 x 3,"
    "Letter sheet,CUT\n"
    "Size 10 - Envelope=Envelopes,9.5 x 4.125,9.5 x 4.125,0 x 0,9.5 x 4.125,1 x 1,No 10,CUT\n"
    "Custom Envelope=Envelopes,4 x 4,4 x 4,0 x 0,4 x 4,1 x 1,Any,CUT\n"
    "4013 - Continuous Address=Continuous Labels,3.5 x 0.9375,4 x 1,0.25 x 0,3.5 x 1,1 x 1,"
    "Fanfold,CONT\n"
    "Stray=Odd Category,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,Odd,CUT\n";

QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

QStringList rows(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// An empty row can be selected too and gives an empty text, so no selection needs a text of its
// own.
QString selectedRow(const QListWidget* list)
{
    return list->currentItem() ? list->currentItem()->text() : u"<none>"_s;
}

// The chooser ShowPieceSelect has open.
PieceSelectForm* openChooser()
{
    // ShowPieceSelect makes its own form and hands out no pointer, so the form is looked up among
    // the application's windows. Hidden forms are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<PieceSelectForm*>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

class PieceSelect : public vulbl::test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        writeCatalogue(kCatalogue);
    }

    // Runs the chooser on a name, acting in it once it is shown.
    bool choose(QString& name, std::function<void(PieceSelectForm&)> act)
    {
        // The action is queued first, because ShowPieceSelect returns only once the chooser is
        // closed; the timer fires while that call is still running.
        actWhenReady(std::move(act), 200);
        return ShowPieceSelect(name);
    }

    // Acts once the chooser is shown and done filling its lists (filling
    // lets window events run, this one's timer among them).
    static void actWhenReady(std::function<void(PieceSelectForm&)> act, int triesLeft)
    {
        QTimer::singleShot(0, [act, triesLeft] {
            PieceSelectForm* form = openChooser();
            // Each turn that finds no chooser, or a busy one, queues another with one try less.
            // Out of tries, a missing form fails the test below, while a form still busy is acted
            // on as it is.
            if ((!form || form->Busy) && triesLeft > 0) {
                actWhenReady(act, triesLeft - 1);
                return;
            }
            ASSERT_NE(form, nullptr);
            act(*form);
            // An action that presses neither button would otherwise leave ShowPieceSelect waiting
            // for ever.
            if (form->isVisible())
                form->close();
        });
    }

    // The type is the part of the stock's name after the dash, or the whole name without one, so
    // it shows even for a stock the catalogue lacks. The other three come from the details line:
    // its second, sixth and seventh fields.
    void expectInfo(const PieceSelectForm& form, const char* type, const char* size,
                    const char* layout, const char* page)
    {
        EXPECT_EQ(form.type_txt->text(), QString::fromUtf8(type));
        EXPECT_EQ(form.size_txt->text(), QString::fromUtf8(size));
        EXPECT_EQ(form.layout_txt->text(), QString::fromUtf8(layout));
        EXPECT_EQ(form.page_size_txt->text(), QString::fromUtf8(page));
    }
};

TEST_F(PieceSelect, OpensOnTheStocksPaperProductAndRow)
{
    PieceSelectForm form;
    form.setCurrentStock(u"5264 - Shipping"_s);
    // Option 1 is cut sheet paper and option 2 continuous. The stock's details line spells its
    // category " address LABELS ", yet the rows are those of Address Labels, so outer spaces and
    // case do not matter.
    EXPECT_TRUE(form.paper_opt[1]->isChecked());
    EXPECT_FALSE(form.paper_opt[2]->isChecked());
    // A backquote row and a gap both show as empty rows; product(101) and
    // Piece(201) lie beyond the lists; text after a comma is not shown.
    EXPECT_EQ(rows(form.product_cbo), (QStringList{u"Address Labels"_s, u""_s, u""_s,
                                                   u"Envelopes"_s}));
    EXPECT_EQ(form.product_cbo->currentText(), u"Address Labels"_s);
    EXPECT_EQ(rows(form.piece_lst),
              (QStringList{u"8160 - Address"_s, u""_s, u"5264 - Shipping"_s}));
    EXPECT_EQ(selectedRow(form.piece_lst), u"5264 - Shipping"_s);
    expectInfo(form, "Shipping", "4 x 3.33", "2 x 3", "Letter sheet");
    EXPECT_EQ(form.windowTitle(), u"Label Types"_s);
    EXPECT_EQ(form.currentStock(), u"5264 - Shipping"_s);
    // The form is never shown here, so isVisible would be false for the frame in either case;
    // isVisibleTo asks whether it would show along with the form.
    EXPECT_FALSE(form.FrameCustomSize->isVisibleTo(&form));
    EXPECT_EQ(form.Busy, 0);
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(PieceSelect, OpensOnEnvelopesContinuousAndStrayStocks)
{
    {
        PieceSelectForm form;
        form.setCurrentStock(u"size 10 - envelope"_s);  // rows match without regard to case
        EXPECT_EQ(form.product_cbo->currentText(), u"Envelopes"_s);
        EXPECT_EQ(selectedRow(form.piece_lst), u"Size 10 - Envelope"_s);
        EXPECT_EQ(form.windowTitle(), u"Envelope Types"_s);
        // The type keeps the case of the name as it was given, though the row found for it reads
        // Envelope.
        expectInfo(form, "envelope", "9.5 x 4.125", "1 x 1", "No 10");
    }
    {
        PieceSelectForm form;
        form.setCurrentStock(u"4013 - Continuous Address"_s);
        EXPECT_TRUE(form.paper_opt[2]->isChecked());
        EXPECT_EQ(rows(form.product_cbo), QStringList{u"Continuous Labels"_s});  // the plain key
        EXPECT_EQ(selectedRow(form.piece_lst), u"4013 - Continuous Address"_s);
    }
    {
        // A category that no product of its kind carries: the first product
        // stays, the rows come from the category's own section.
        PieceSelectForm form;
        form.setCurrentStock(u"Stray"_s);
        EXPECT_EQ(form.product_cbo->currentText(), u"Address Labels"_s);
        EXPECT_EQ(rows(form.piece_lst), QStringList{u"Stray"_s});
        expectInfo(form, "Stray", "1 x 1", "1 x 1", "Odd");
    }
    {
        // A stock the catalogue does not hold: no information.
        PieceSelectForm form;
        form.setCurrentStock(u"Gone - Labels"_s);
        EXPECT_EQ(form.product_cbo->currentText(), u"Address Labels"_s);
        expectInfo(form, "Labels", "", "", "");
    }
}

TEST_F(PieceSelect, ProductsAndRowsChangeTheCurrentStock)
{
    PieceSelectForm form;
    form.setCurrentStock(u"8160 - Address"_s);
    // The two empty rows count, so Envelopes is at index 3. Changing the product takes its first
    // row as the new stock.
    form.product_cbo->setCurrentIndex(3);
    EXPECT_EQ(form.windowTitle(), u"Envelope Types"_s);
    EXPECT_EQ(rows(form.piece_lst), (QStringList{u"Size 10 - Envelope"_s, u"Custom Envelope"_s}));
    EXPECT_EQ(form.currentStock(), u"Size 10 - Envelope"_s);
    expectInfo(form, "Envelope", "9.5 x 4.125", "1 x 1", "No 10");

    form.piece_lst->setCurrentRow(1);
    EXPECT_EQ(form.currentStock(), u"Custom Envelope"_s);
    EXPECT_TRUE(form.FrameCustomSize->isVisibleTo(&form));

    // An empty product empties the rows and keeps the stock.
    form.product_cbo->setCurrentIndex(1);
    EXPECT_EQ(form.windowTitle(), u"Label Types"_s);
    EXPECT_EQ(form.piece_lst->count(), 0);
    EXPECT_EQ(form.currentStock(), u"Custom Envelope"_s);
}

TEST_F(PieceSelect, ContinuousChangesTheListsButNotTheStock)
{
    QString name = u"5264 - Shipping"_s;
    EXPECT_TRUE(choose(name, [](PieceSelectForm& form) {
        // Unlike a change of product, a change of paper refills both lists without taking a row as
        // the stock, so OK answers with the name it was given.
        form.paper_opt[2]->click();
        EXPECT_EQ(rows(form.product_cbo), QStringList{u"Continuous Labels"_s});
        EXPECT_EQ(rows(form.piece_lst), QStringList{u"4013 - Continuous Address"_s});
        EXPECT_EQ(form.currentStock(), u"5264 - Shipping"_s);
        EXPECT_EQ(form.type_txt->text(), u"Shipping"_s);
        form.ok_btn->click();
    }));
    EXPECT_EQ(name, u"5264 - Shipping"_s);
}

TEST_F(PieceSelect, AnEmptyNameOpensOnCutSheetAndAnswersEmpty)
{
    QString name;
    EXPECT_TRUE(choose(name, [this](PieceSelectForm& form) {
        EXPECT_TRUE(form.paper_opt[1]->isChecked());
        EXPECT_EQ(form.product_cbo->currentText(), u"Address Labels"_s);
        EXPECT_EQ(rows(form.piece_lst),
                  (QStringList{u"8160 - Address"_s, u""_s, u"5264 - Shipping"_s}));
        // The lists fill with the defaults but no row is taken as the stock, so OK answers true
        // with an empty name and not with the first row.
        EXPECT_EQ(form.currentStock(), u""_s);
        expectInfo(form, "", "", "", "");
        EXPECT_EQ(form.windowTitle(), u"Label Types"_s);
        form.ok_btn->click();
    }));
    EXPECT_EQ(name, u""_s);
}

TEST_F(PieceSelect, OkCancelAndTheCloseBox)
{
    QString name = u"8160 - Address"_s;
    EXPECT_TRUE(choose(name, [](PieceSelectForm& form) {
        form.piece_lst->setCurrentRow(2);
        form.ok_btn->click();
    }));
    EXPECT_EQ(name, u"5264 - Shipping"_s);

    EXPECT_FALSE(choose(name, [](PieceSelectForm& form) {
        form.piece_lst->setCurrentRow(0);
        form.cancel_btn->click();
    }));
    EXPECT_EQ(name, u"5264 - Shipping"_s);

    // Closing the window counts as Cancel: row 0 was picked, but the name stays as the last OK
    // left it.
    EXPECT_FALSE(choose(name, [](PieceSelectForm& form) {
        form.piece_lst->setCurrentRow(0);
        form.close();
    }));
    EXPECT_EQ(name, u"5264 - Shipping"_s);
    // Nothing but the custom envelope writes the size file.
    EXPECT_EQ(readCustom(), "<none>");
}

TEST_F(PieceSelect, TheCustomEnvelopesSizeIsCheckedAndKept)
{
    {
        PieceSelectForm form;
        form.setCurrentStock(u"Custom Envelope"_s);
        EXPECT_TRUE(form.FrameCustomSize->isVisibleTo(&form));
        EXPECT_EQ(form.TextCustomWidth->text(), u"4"_s);
        EXPECT_EQ(form.TextCustomHeight->text(), u"4"_s);
    }

    // Each case spoils one number only, so the message shows which box was refused. Text without a
    // leading number is refused just as zero and negative numbers are.
    const struct { const char* width; const char* height; const char* message; } refused[] = {
        {"0", "4", "You must enter a positive number for custom width"},
        {"-2", "4", "You must enter a positive number for custom width"},
        {"wide", "4", "You must enter a positive number for custom width"},
        {"", "4", "You must enter a positive number for custom width"},
        {"9.5", "0", "You must enter a positive number for custom height"},
        {"9.5", "x4", "You must enter a positive number for custom height"},
    };
    for (const auto& r : refused) {
        PieceSelectForm form;
        form.setCurrentStock(u"Custom Envelope"_s);
        form.TextCustomWidth->setText(QString::fromUtf8(r.width));
        form.TextCustomHeight->setText(QString::fromUtf8(r.height));
        // prompts() keeps its record between rounds, so it is emptied for the count of one below
        // to hold. The answer has to be waiting before the click, because the message comes up
        // inside it.
        prompts().asked.clear();
        prompts().answer(vbOK);
        form.ok_btn_Click();
        ASSERT_EQ(prompts().asked.size(), 1) << r.width << " " << r.height;
        EXPECT_EQ(prompts().asked[0].text, QString::fromUtf8(r.message));
        EXPECT_EQ(prompts().asked[0].title, u"Error"_s);
        EXPECT_EQ(prompts().asked[0].style, vbOKOnly);
        EXPECT_FALSE(form.accepted());
        EXPECT_EQ(readCustom(), "<none>");
    }

    QString name = u"Custom Envelope"_s;
    EXPECT_TRUE(choose(name, [](PieceSelectForm& form) {
        form.TextCustomWidth->setText(u"9.5"_s);
        // The leading number counts: the space before it and the text after it are dropped, so "
        // 4.125 in" is kept as 4.125, whereas "x4" above was refused.
        form.TextCustomHeight->setText(u" 4.125 in"_s);
        form.ok_btn->click();
    }));
    EXPECT_EQ(name, u"Custom Envelope"_s);
    EXPECT_EQ(readCustom(), "9.5\n4.125\n");

    // The kept size shows when the chooser opens again.
    PieceSelectForm again;
    // No stock has been set on this form, so the kept size is read when the form is built.
    EXPECT_EQ(again.TextCustomWidth->text(), u"9.5"_s);
    EXPECT_EQ(again.TextCustomHeight->text(), u"4.125"_s);
}

// Choosing another stock leaves the custom envelope's size alone, whatever
// the hidden size boxes hold.
TEST_F(PieceSelect, AnotherStockNeverSpoilsTheCustomSize)
{
    writeCustom("9.5\n4.125\n");
    QString name = u"Custom Envelope"_s;
    EXPECT_TRUE(choose(name, [](PieceSelectForm& form) {
        // Both texts would be refused if the custom envelope were still the stock when OK is
        // pressed.
        form.TextCustomWidth->setText(u"0"_s);
        form.TextCustomHeight->setText(u"nothing"_s);
        form.piece_lst->setCurrentRow(0);
        EXPECT_FALSE(form.FrameCustomSize->isVisibleTo(&form));
        form.ok_btn->click();
    }));
    EXPECT_EQ(name, u"Size 10 - Envelope"_s);
    EXPECT_EQ(readCustom(), "9.5\n4.125\n");
}

// A size that cannot be kept is said so, and the chooser stays open.
TEST_F(PieceSelect, ASizeThatCannotBeKeptIsReported)
{
    writeCustom("9.5\n4.125\n");
    const QString folder = QFileInfo(customPath()).absolutePath();
    // Without write permission the folder takes no new file, while the read and search rights for
    // others still let the ordinary user reach it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                      | QFile::ExeOther);
    // Permissions do not hold back the superuser, so the body runs as an ordinary user. It answers
    // 0 when all is as expected, 1 for an accepted form or a wrong number of messages, and 2 for a
    // wrong text or title.
    const int result = pendrel::test::runAsOrdinaryUser(mDir.path(), [] {
        PieceSelectForm form;
        form.setCurrentStock(u"Custom Envelope"_s);
        form.TextCustomWidth->setText(u"5"_s);
        form.TextCustomHeight->setText(u"3"_s);
        prompts().answer(vbOK);
        form.ok_btn_Click();
        if (form.accepted() || prompts().asked.size() != 1)
            return 1;
        return prompts().asked[0].text.startsWith(
                   u"The custom envelope size could not be saved: "_s)
                       && prompts().asked[0].title == u"Error"_s
                   ? 0
                   : 2;
    });
    // Write permission comes back so that the folder can be emptied again after the test.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readCustom(), "9.5\n4.125\n");
}

TEST_F(PieceSelect, WithoutACatalogueTheListsStayEmpty)
{
    QFile::remove(cataloguePath());
    // Opening without the catalogue brings up three messages, and each needs an answer waiting for
    // it.
    for (int i = 0; i < 3; ++i)
        prompts().answer(vbOK);
    QString name = u"5264 - Shipping"_s;
    EXPECT_FALSE(choose(name, [this](PieceSelectForm& form) {
        EXPECT_EQ(missingMessages(), 3);
        EXPECT_EQ(form.product_cbo->count(), 0);
        EXPECT_EQ(form.piece_lst->count(), 0);
        expectInfo(form, "Shipping", "", "", "");
        // A paper click reads the missing file without a word.
        form.paper_opt[2]->click();
        EXPECT_EQ(form.product_cbo->count(), 0);
        EXPECT_EQ(missingMessages(), 3);
        form.cancel_btn->click();
    }));
    EXPECT_EQ(name, u"5264 - Shipping"_s);
}

TEST_F(PieceSelect, Screenshot)
{
    PieceSelectForm form;
    form.setCurrentStock(u"5264 - Shipping"_s);
    form.show();
    const QImage shot = form.grab().toImage();
    // The picture is measured in device pixels and the form in logical ones, so this holds only at
    // a scale of 1.
    EXPECT_EQ(shot.size(), form.size());
    EXPECT_FALSE(shot.isNull());
    // The folder macro has to be a string literal, because it is joined to the file name at
    // compile time.
    const QString file = QStringLiteral(PENDREL_SCREENSHOT_DIR "/pieceselectform.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    EXPECT_EQ(pendrel::test::layoutFaults(&form), QStringList());

    // The custom size in front of the information.
    form.piece_lst->clear();
    form.setCurrentStock(u"Custom Envelope"_s);
    EXPECT_EQ(pendrel::test::layoutFaults(&form), QStringList());
    EXPECT_TRUE(form.grab().toImage().save(
        QStringLiteral(PENDREL_SCREENSHOT_DIR "/pieceselectform-custom.png")));
}

} // namespace
