// Every dialog of the label library as the user meets it, on the shipped
// stock catalogue: in each of its views and with each tab in front, at the
// fonts in use, no caption is cut, runs over a frame's line or stands
// against the window's edge, and no control runs into another.

#include "labelctl/control/vulabel.h"
#include "labelctl/editor/layouteditform.h"
#include "labelctl/editor/layouteditor.h"
#include "labelctl/editor/piecedetail.h"
#include "labelctl/envelope/vumail.h"
#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "labelctl/stock/pieceselectform.h"
#include "labelctl/support/vuabout.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vulbl;
using namespace Qt::StringLiterals;

namespace {

class LibraryDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pendrel::setShellFolderPath(pendrel::CSIDL_SYSTEMX86, QStringLiteral(PENDREL_STOCK_SOURCE));
        pendrel::setShellFolderPath(pendrel::CSIDL_APPDATA, mData.path());
    }
    void TearDown() override
    {
        pendrel::setShellFolderPath(pendrel::CSIDL_SYSTEMX86, QString());
        pendrel::setShellFolderPath(pendrel::CSIDL_APPDATA, QString());
    }

    // What the layout check finds in a shown dialog, one fault a line.
    static std::string faultsOf(QWidget* dialog)
    {
        dialog->show();
        QApplication::processEvents();
        return pendrel::test::layoutFaultsInEveryTab(dialog).join(u'\n').toStdString();
    }

    QTemporaryDir mData{pendrel::test::sandboxRoot() + u"/dialogs-XXXXXX"_s};
};

// The stock chooser on every stock of every product of both paper kinds,
// and with the custom envelope's size in front of the information.
TEST_F(LibraryDialogs, StockChooser)
{
    PieceSelectForm form;
    form.setCurrentStock(u"5160 - Address"_s);
    ASSERT_GT(form.product_cbo->count(), 1);
    EXPECT_EQ(faultsOf(&form), "") << "as it opens";
    for (int paper : {1, 2}) {
        form.paper_opt[paper]->click();
        for (int product = 0; product < form.product_cbo->count(); ++product) {
            form.product_cbo->setCurrentIndex(product);
            for (int piece = 0; piece < form.piece_lst->count(); ++piece) {
                form.piece_lst->setCurrentRow(piece);
                EXPECT_EQ(faultsOf(&form), "") << form.piece_lst->item(piece)->text().toStdString();
            }
        }
    }
}

// The layout editor on a small label and on an envelope. The item boxes
// and their handles on the piece are the user's layout, not the window's:
// they may overlap, and a handle stands half off the piece at its edge.
TEST_F(LibraryDialogs, LayoutEditor)
{
    for (QSizeF piece : {QSizeF(2.625, 1), QSizeF(9.5, 4.125)}) {
        std::array<ItemRef, 7> items;
        for (ItemRef& item : items) {
            item = std::make_shared<vuItemCls>();
            item->setWidth(1);
            item->setHeight(0.5f);
            item->setVisible(true);
        }
        BarCodeRef barCode = std::make_shared<vuBarCodeCls>();
        PieceLayoutEditForm form;
        LoadEditorFromRecords(form, float(piece.width()), float(piece.height()), items, barCode);
        form.show();
        QApplication::processEvents();
        QStringList faults = pendrel::test::layoutFaultsInEveryTab(&form);
        faults.removeIf(
            [](const QString& fault) { return fault.startsWith(u"client/piece_frame/"); });
        EXPECT_EQ(faults.join(u'\n').toStdString(), "") << piece.width() << " x " << piece.height();
    }
}

// The property page on a label control and on an envelope control, in the
// font in use and in the desktops' sans serifs at a large size, where the
// stock's name needs more room than it was drawn with.
TEST_F(LibraryDialogs, PropertyPage)
{
    vuLabel label;
    label.InitProperties();
    label.setPieceName(u"5160 - Address"_s);
    vuMail mail;
    const QFont inUse = QApplication::font();
    QList<QFont> fonts{inUse};
    for (const QString& family : {u"DejaVu Sans"_s, u"Noto Sans"_s, u"Liberation Sans"_s})
        fonts.append(QFont(family, 11));
    for (const QFont& font : fonts) {
        QApplication::setFont(font);
        for (QWidget* control : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&mail)}) {
            PieceDetail page;
            page.setSelectedControls({control});
            EXPECT_EQ(faultsOf(&page), "")
                << control->metaObject()->className() << " in " << font.family().toStdString();
        }
    }
    QApplication::setFont(inUse);
}

TEST_F(LibraryDialogs, AboutBox)
{
    vuAbout box;
    EXPECT_EQ(faultsOf(&box), "");
}

} // namespace
