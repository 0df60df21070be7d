// The return address dialog driven offscreen: what it opens with, what OK
// stores and refreshes, the colour stored the moment it is chosen, and the
// font only by OK.

#include "imagesfixture.h"

#include "foundation/common/isloaded.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "labels/preferences/frmpreflabelenv.h"
#include "labels/preferences/frmretaddr.h"
#include "platform/forms/forms.h"
#include "platform/runtime/colors.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The preview as the dialog's OK reaches it.
class RecordingPreview : public LabelPreviewLink
{
public:
    RecordingPreview() { setLabelPreviewLink(this); }
    ~RecordingPreview() override { setLabelPreviewLink(nullptr); }

    void loadPreview() override {}
    void setZoom(int16_t) override {}
    void LoadEnvix() override {}
    bool previewVisible() const override { return visible; }
    void RefreshVULabel() override { ++refreshes; }

    bool visible = false;
    int refreshes = 0;
};

class ReturnAddress : public ImageLibraryTest
{
protected:
    static frmRetAddr* open()
    {
        auto* dialog = Forms::create<frmRetAddr>();
        dialog->show();
        return dialog;
    }

    static FontRecord storedFont()
    {
        FontRecord font;
        LoadFont(1, font);
        return font;
    }

    static FontRecord courier()
    {
        FontRecord font;
        font.setName(u"Courier New"_s);
        font.setSize(14);
        font.setItalic(true);
        return font;
    }

    RecordingPreview preview;
};

// The stored text (its lines apart by carriage return and line feed), font,
// colour and display choice; option 6 never stored opens unticked.
TEST_F(ReturnAddress, OpensWithTheStoredSettings)
{
    frmRetAddr* dialog = open();
    EXPECT_EQ(dialog->windowTitle(), u"Set Return Address"_s);
    EXPECT_EQ(dialog->Text1->toPlainText(), QString());
    EXPECT_FALSE(dialog->CheckReturnAddress->isChecked());
    EXPECT_EQ(dialog->textColor(), QColor(Qt::black));
    EXPECT_FALSE(dialog->CommandOk->isDefault());
    Forms::unload(dialog);

    SaveMemo(1, u"Ann Abbott\r\n12 Elm Street\r\nSpringfield"_s);
    SaveFont(1, courier());
    SetNOption(521, 255 + 65536 * 128);
    SetNOption(6, 1);
    dialog = open();
    EXPECT_EQ(dialog->Text1->toPlainText(), u"Ann Abbott\n12 Elm Street\nSpringfield"_s);
    EXPECT_EQ(dialog->Text1->font().family(), QFont(u"Courier New"_s).family());
    EXPECT_EQ(dialog->Text1->font().pointSizeF(), 14);
    EXPECT_TRUE(dialog->Text1->font().italic());
    EXPECT_EQ(dialog->textColor(), QColor(255, 0, 128));
    EXPECT_TRUE(dialog->CheckReturnAddress->isChecked());
}

// OK stores the text (an empty one as one blank, lines ended by carriage
// return and line feed), the font and option 6; Cancel stores none of them.
TEST_F(ReturnAddress, OkStoresTextFontAndDisplayCancelNothing)
{
    const struct
    {
        QString typed;
        bool display;
        QString stored;
    } cases[] = {
        {QString(), false, u" "_s},
        {u"Ann\nElm Street"_s, true, u"Ann\r\nElm Street"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        frmRetAddr* dialog = open();
        dialog->Text1->setPlainText(c.typed);
        dialog->CheckReturnAddress->setChecked(c.display);
        dialog->CommandOk->click();
        EXPECT_FALSE(IsLoaded(u"frmRetAddr"_s));
        EXPECT_EQ(LoadMemo(1), c.stored);
        EXPECT_EQ(GetNOption(6, -1), c.display ? 1 : 0);
    }

    scriptedPrompts().answerFont(FontChoice{u"Courier New"_s, 14, true, false, false, false, {}});
    frmRetAddr* dialog = open();
    dialog->CommandFont->click();
    EXPECT_EQ(dialog->Text1->font().family(), QFont(u"Courier New"_s).family());
    EXPECT_TRUE(dialog->Text1->font().bold());
    const FontRecord before = storedFont();
    dialog->Text1->setPlainText(u"Changed"_s);
    dialog->CheckReturnAddress->setChecked(false);
    dialog->CommandCancel->click();
    EXPECT_FALSE(IsLoaded(u"frmRetAddr"_s));
    EXPECT_EQ(storedFont(), before);
    EXPECT_EQ(LoadMemo(1), u"Ann\r\nElm Street"_s);
    EXPECT_EQ(GetNOption(6, -1), 1);

    scriptedPrompts().answerFont(FontChoice{u"Courier New"_s, 14, true, false, false, false, {}});
    dialog = open();
    dialog->CommandFont->click();
    dialog->CommandOk->click();
    EXPECT_EQ(storedFont().name(), u"Courier New"_s);
    EXPECT_TRUE(storedFont().bold());
    EXPECT_EQ(storedFont().size(), 14);
}

// The font dialog is shown the text's font and colour; its cancel changes
// nothing.
TEST_F(ReturnAddress, TheFontDialogStartsFromTheTextAndItsCancelKeepsIt)
{
    SaveFont(1, courier());
    SetNOption(521, 128);
    frmRetAddr* dialog = open();
    const QFont before = dialog->Text1->font();
    scriptedPrompts().answerFont(std::nullopt);
    dialog->CommandFont->click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const FontChoice& shown = scriptedPrompts().asked.first().font;
    EXPECT_EQ(shown.name, before.family());
    EXPECT_EQ(shown.size, 14);
    EXPECT_TRUE(shown.italic);
    EXPECT_EQ(shown.color, QColor(128, 0, 0));
    EXPECT_EQ(dialog->Text1->font(), before);
    EXPECT_EQ(dialog->textColor(), QColor(128, 0, 0));
}

// Font Colour stores option 521 at once, kept after Cancel; the colour
// dialog's cancel changes neither the store nor the text.
TEST_F(ReturnAddress, TheColourIsStoredAtOnce)
{
    SaveMemo(1, u"Kept"_s);
    SetNOption(521, 255);
    frmRetAddr* dialog = open();
    scriptedPrompts().answerColor(std::nullopt);
    dialog->CommandFontColor->click();
    EXPECT_EQ(scriptedPrompts().asked.last().color, QColor(255, 0, 0));
    EXPECT_EQ(GetNOption(521, -1), 255);
    EXPECT_EQ(dialog->textColor(), QColor(255, 0, 0));

    scriptedPrompts().answerColor(QColor(0, 128, 255));
    dialog->CommandFontColor->click();
    EXPECT_EQ(GetNOption(521, -1), 128 * 256 + 255 * 65536);
    EXPECT_EQ(dialog->textColor(), QColor(0, 128, 255));
    dialog->Text1->setPlainText(u"Dropped"_s);
    dialog->CommandCancel->click();
    EXPECT_EQ(GetNOption(521, -1), 128 * 256 + 255 * 65536);
    EXPECT_EQ(LoadMemo(1), u"Kept"_s);
    EXPECT_EQ(GetNOption(6, -12), -12);
}

// OK redraws the preview only while it is shown, and the loaded preference
// dialog's "Display Return Address" follows the choice.
TEST_F(ReturnAddress, OkRefreshesAShownPreviewAndTheOpenPreferenceDialog)
{
    for (bool office : {false, true}) {
        for (bool visible : {false, true}) {
            SCOPED_TRACE(testing::Message() << (office ? "Office" : "Home")
                                            << (visible ? " shown" : " hidden"));
            CachedOfficeEdition = office;
            preview.visible = visible;
            preview.refreshes = 0;
            auto* preferences = Forms::create<frmPrefLabelEnv>(office);
            EXPECT_FALSE(preferences->CheckDisplayReturn->isChecked());
            frmRetAddr* dialog = open();
            dialog->CheckReturnAddress->setChecked(true);
            dialog->CommandOk->click();
            EXPECT_EQ(preview.refreshes, visible ? 1 : 0);
            EXPECT_TRUE(preferences->CheckDisplayReturn->isChecked());
            // The preference dialog's Cancel leaves what the return address
            // dialog stored.
            preferences->btnCancel->click();
            EXPECT_EQ(GetNOption(6, -1), 1);
            SetNOption(6, 0);
        }
    }
    CachedOfficeEdition = false;
}

// The dialog as the screen shows it (kept as a file when
// PENDREL_SCREENSHOTS names a folder).
TEST_F(ReturnAddress, AScreenshot)
{
    SaveMemo(1, u"Ann Abbott\r\n12 Elm Street\r\nSpringfield, IL 62701"_s);
    SetNOption(521, 128 * 65536);
    SetNOption(6, 1);
    frmRetAddr* dialog = open();
    QCoreApplication::processEvents();
    const QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    if (!path.isEmpty())
        shot.save(path + u"/frmRetAddr.png"_s);
    EXPECT_EQ(layoutFaults(dialog), QStringList{});
}

} // namespace
} // namespace pendrel::test
