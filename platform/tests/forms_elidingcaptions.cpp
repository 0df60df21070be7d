// Labels and check boxes that show a caption as it stands: where it does not
// fit it ends with "…" and is whole in the tool tip, which goes again once
// the caption fits; a tool tip given by the window stays; a check box cut by
// the frame that holds it is marked as cut too.

#include "platform/forms/elidingcaptions.h"
#include "platform/forms/typedcaption.h"

#include <QKeySequence>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

QString plainTip(const QWidget& widget)
{
    return QTextDocumentFragment::fromHtml(widget.toolTip()).toPlainText();
}

TEST(TypedCaption, EveryAmpersandShowsAndMarksNoKey)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"R&D Account #", u"R&&D Account #"}, {u"Shoe & Size", u"Shoe && Size"},
        {u"&&", u"&&&&"}, {u"Plain", u"Plain"}, {u"", u""}};
    for (const auto& [typed, caption] : cases) {
        EXPECT_EQ(typedCaption(QString::fromUtf16(typed)), QString::fromUtf16(caption));
        EXPECT_TRUE(QKeySequence::mnemonic(typedCaption(QString::fromUtf16(typed))).isEmpty());
    }
}

TEST(ElidingLabel, CutTextIsMarkedAndWholeInTheTip)
{
    const QString text = u"<b>Tier</b> & Client's Rep <North>"_s;
    ElidingLabel label(text);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    const int whole = label.sizeHint().width();
    label.show();

    label.resize(whole, 20);
    EXPECT_EQ(label.shownText(), text);
    EXPECT_TRUE(label.toolTip().isEmpty());

    label.resize(whole / 2, 20);
    const QString cut = label.shownText();
    ASSERT_TRUE(cut.endsWith(u'…')) << cut.toStdString();
    EXPECT_TRUE(text.startsWith(cut.chopped(1)));
    EXPECT_EQ(plainTip(label), text);

    label.resize(whole, 20);
    EXPECT_TRUE(label.toolTip().isEmpty()) << "the tip goes once the text fits";

    label.setToolTip(u"The window's own tip"_s);
    label.resize(whole / 2, 20);
    label.resize(whole, 20);
    EXPECT_EQ(label.toolTip(), u"The window's own tip"_s);
}

TEST(ElidingCheckBox, CaptionCutByItsWidthOrItsFrameIsMarked)
{
    const QString typed = u"R&D Account & More Text"_s;
    QWidget frame;
    frame.resize(400, 40);
    auto* box = new ElidingCheckBox(typedCaption(typed), &frame);
    const int whole = box->sizeHint().width();
    frame.show();
    box->setGeometry(0, 0, whole, 20);
    EXPECT_EQ(box->shownText(), box->text());
    EXPECT_TRUE(box->toolTip().isEmpty());

    const struct
    {
        const char* name;
        int boxWidth;
        int frameWidth;
    } cases[] = {{"narrower than its caption", whole / 2, 400},
                 {"wide, in a frame that cuts it", whole, whole / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.resize(c.frameWidth, 40);
        box->setGeometry(0, 0, c.boxWidth, 20);
        const QString cut = box->shownText();
        ASSERT_TRUE(cut.endsWith(u'…')) << cut.toStdString();
        EXPECT_TRUE(typedCaption(typed).startsWith(cut.chopped(1)));
        EXPECT_EQ(plainTip(*box), typed);
    }
}

} // namespace
} // namespace pendrel::test
