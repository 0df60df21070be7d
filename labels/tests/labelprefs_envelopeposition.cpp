// The envelope position dialog driven offscreen: what it opens with from
// options 400 to 402, what OK stores, the automatic and manual states, the
// offset moving the envelopes, and the six pictures on recorded drawing.

#include "foundation/common/isloaded.h"
#include "foundation/options/options.h"
#include "labels/preferences/envelopepicture.h"
#include "labels/preferences/frmselectcustomposition.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// A paint device that records what is drawn on it, in the painter's own
// coordinates: filled rectangles with their colour, outlined rectangles and
// lines with the pen's colour.
class RecordingDevice : public QPaintDevice
{
public:
    // QPainter reports its state through updateState before the drawing that depends on it, so the
    // engine keeps copies of pen and brush. The drawing calls turn them into one text per shape,
    // in drawing order, which a test can compare as a plain list.
    struct Engine : QPaintEngine
    {
        // Claiming every feature keeps QPainter from emulating any of them, so shapes arrive
        // untransformed and not broken down into other primitives.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            // A value in the state object is meaningful only when its dirty flag is set; an
            // unflagged one keeps what an earlier call stored.
            if (state.state() & QPaintEngine::DirtyPen)
                pen = state.pen();
            if (state.state() & QPaintEngine::DirtyBrush)
                brush = state.brush();
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawRects(const QRect* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                record(QRectF(rects[i]));
        }
        // Both overloads end in record, so the text is the same whether the painter hands over
        // whole or fractional rectangles.
        void drawRects(const QRectF* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                record(rects[i]);
        }
        void drawLines(const QLine* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                ops.append(u"line %1,%2 %3,%4 %5"_s.arg(lines[i].x1()).arg(lines[i].y1())
                               .arg(lines[i].x2()).arg(lines[i].y2()).arg(pen.color().name()));
        }
        void drawLines(const QLineF* lines, int count) override
        {
            // Each line is rounded to whole coordinates and passed on alone. The temporary array
            // lives until the call returns, so the pointer into it stays valid.
            for (int i = 0; i < count; ++i)
                drawLines(std::array{lines[i].toLine()}.data(), 1);
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override
        {
            // Only the fact is noted, without points. A shape that reaches the engine as a polygon
            // thus adds an entry and makes a list comparison fail instead of vanishing.
            ops.append(u"polygon"_s);
        }
        Type type() const override { return QPaintEngine::User; }

        // Gives at most one entry per rectangle: a brush makes it a fill even if a pen is set too,
        // an outline needs a pen and no brush, and with neither nothing is noted.
        void record(const QRectF& rect)
        {
            const QRect r = rect.toRect();
            const QString where = u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            if (brush.style() != Qt::NoBrush)
                ops.append(u"fill "_s + where + u' ' + brush.color().name());
            if (pen.style() != Qt::NoPen && brush.style() == Qt::NoBrush)
                ops.append(u"rect "_s + where + u' ' + pen.color().name());
        }

        QPen pen;
        QBrush brush;
        QTransform transform;
        QStringList ops;
    };

    QPaintEngine* paintEngine() const override { return &mEngine; }
    QStringList ops() const { return mEngine.ops; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            // Larger than the biggest picture drawn here, whose longer side is 1095.
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as a fixed-point number, so the ratio of 1 has to be multiplied
            // by Qt's own scale.
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return 1;
        }
    }

private:
    // Mutable because paintEngine is const yet must hand out an engine that the painter can
    // change.
    mutable Engine mEngine;
};

class EnvelopePosition : public HomeDatabase
{
protected:
    static frmSelectCustomPosition* open()
    {
        auto* dialog = Forms::create<frmSelectCustomPosition>();
        // Showing comes before any check, since isVisible is false for every child of a window
        // that is not shown.
        dialog->show();
        return dialog;
    }

    // The chosen frames: the positions whose frame is marked.
    static QList<int> marked(const frmSelectCustomPosition* dialog)
    {
        // Goes by the frames' colour, not by SelectedPosition, so it tests what the user sees. As
        // a list it also exposes two frames marked at once, or none.
        QList<int> positions;
        for (int p = 1; p <= 6; ++p)
            if (dialog->Picture1[p]->fill() == QColor(255, 224, 192))
                positions.append(p);
        return positions;
    }
};

// What opens from the stored options: the position (1 to 6, anything else
// as 1), the offset (Bottom only for 2) and the automatic box (ticked for 1
// or never set).
TEST_F(EnvelopePosition, OpensFromTheStoredOptions)
{
    // An empty optional means the option has no stored value. 5.5 must open as 6, so a fraction is
    // rounded and not cut off. 1e9 does not fit the 16 bits of the selected position and must
    // still open as 1. The box is ticked for -1 as well as for 1, but not for 2.
    const struct
    {
        std::optional<double> position, offset, automatic;
        int16_t selected;
        QString offsetShown;
        bool ticked;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 1, u"Top"_s, true},
        {3, 2, 0, 3, u"Bottom"_s, false},
        {6, 1, 1, 6, u"Top"_s, true},
        {5.5, 0, -1, 6, u"Top"_s, true},
        {0, 2, 2, 1, u"Bottom"_s, false},
        {7, 2, 0, 1, u"Bottom"_s, false},
        {-4, 0, 0, 1, u"Top"_s, false},
        {1e9, 0, 0, 1, u"Top"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.value_or(-99));
        // Without this, an option left unset by one case would still hold the value of the case
        // before.
        MainDatabase.execute(u"delete from NumberOptions"_s);
        if (c.position)
            SetNOption(400, *c.position);
        if (c.offset)
            SetNOption(401, *c.offset);
        if (c.automatic)
            SetNOption(402, *c.automatic);
        frmSelectCustomPosition* dialog = open();
        EXPECT_EQ(dialog->SelectedPosition, c.selected);
        EXPECT_EQ(dialog->cmbOffset->currentText(), c.offsetShown);
        EXPECT_EQ(dialog->chkAutoEnvelope->isChecked(), c.ticked);
        for (int p = 1; p <= 6; ++p) {
            EXPECT_EQ(dialog->Picture1[p]->isEnabled(), !c.ticked) << p;
            EXPECT_EQ(dialog->Picture2[p]->isVisible(), !c.ticked) << p;
        }
        EXPECT_EQ(dialog->cmbOffset->isEnabled(), !c.ticked);
        EXPECT_EQ(dialog->Label1->isEnabled(), !c.ticked);
        // In the automatic state no frame carries the marking colour, so the choice can be read
        // from the frames only when the box is unticked.
        if (!c.ticked) {
            EXPECT_EQ(marked(dialog), QList<int>{c.selected});
        }
        Forms::unload(dialog);
    }
}

// OK stores all three options, also while automatic; Cancel none.
TEST_F(EnvelopePosition, OkStoresTheChoiceCancelNothing)
{
    frmSelectCustomPosition* dialog = open();
    // The box is still ticked here and the list disabled, but setting the index from code works
    // all the same. Index 1 is stored as 2, index 0 further down as 0.
    dialog->cmbOffset->setCurrentIndex(1);
    dialog->cmdOK->click();
    EXPECT_FALSE(IsLoaded(u"frmSelectCustomPosition"_s));
    // The second argument comes back when nothing is stored; -1 is none of the expected values, so
    // a missing option cannot pass for a stored one.
    EXPECT_EQ(GetNOption(400, -1), 1);
    EXPECT_EQ(GetNOption(401, -1), 2);
    EXPECT_EQ(GetNOption(402, -1), 1);

    dialog = open();
    // Unticking has to come first: the envelopes are hidden and the frames disabled while the box
    // is ticked.
    dialog->chkAutoEnvelope->setChecked(false);
    QTest::mouseClick(dialog->Picture2[5], Qt::LeftButton);   // on the envelope
    EXPECT_EQ(marked(dialog), QList<int>{5});
    dialog->cmbOffset->setCurrentIndex(0);
    dialog->cmdOK->click();
    EXPECT_EQ(GetNOption(400, -1), 5);
    EXPECT_EQ(GetNOption(401, -1), 0);
    EXPECT_EQ(GetNOption(402, -1), 0);

    dialog = open();
    // This dialog opened with the 5, 0 and 0 stored above. Position, box and offset are all
    // changed before Cancel, so any one of them being stored would show.
    QTest::mouseClick(dialog->Picture1[2], Qt::LeftButton);
    EXPECT_EQ(marked(dialog), QList<int>{2});
    dialog->chkAutoEnvelope->setChecked(true);
    dialog->cmbOffset->setCurrentIndex(1);
    dialog->cmdCancel->click();
    EXPECT_FALSE(IsLoaded(u"frmSelectCustomPosition"_s));
    EXPECT_EQ(GetNOption(400, -1), 5);
    EXPECT_EQ(GetNOption(401, -1), 0);
    EXPECT_EQ(GetNOption(402, -1), 0);
}

// Unticking the box marks the stored position; ticking it greys the frames
// and ignores their clicks.
TEST_F(EnvelopePosition, TheAutomaticBoxSwitchesTheFrames)
{
    // Option 402 stays unset, which opens the dialog ticked; the stored 4 is held in
    // SelectedPosition although no frame shows it.
    SetNOption(400, 4);
    frmSelectCustomPosition* dialog = open();
    ASSERT_TRUE(dialog->chkAutoEnvelope->isChecked());
    // Taken from the dialog's palette because the button colour depends on the style in use.
    const QColor buttonFace = dialog->palette().color(QPalette::Button);
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(dialog->Picture1[p]->fill(), buttonFace) << p;
    QTest::mouseClick(dialog->Picture1[2], Qt::LeftButton);
    EXPECT_EQ(dialog->SelectedPosition, 4);

    dialog->chkAutoEnvelope->setChecked(false);
    EXPECT_EQ(marked(dialog), QList<int>{4});
    for (int p = 1; p <= 6; ++p) {
        EXPECT_TRUE(dialog->Picture2[p]->isVisible()) << p;
        EXPECT_EQ(dialog->Picture2[p]->fill(),
                  p == 4 ? QColor(255, 255, 192) : QColor(240, 240, 240)) << p;
    }
    EXPECT_TRUE(dialog->cmbOffset->isEnabled());
}

// The envelopes sit left, centred or right in their frames, at the top or,
// with Bottom, all at the bottom at once.
TEST_F(EnvelopePosition, BottomMovesEveryEnvelopeDown)
{
    // Opens in the manual state, with the offset list enabled and the envelopes visible.
    SetNOption(402, 0);
    frmSelectCustomPosition* dialog = open();
    const QSize frame = dialog->Picture1[1]->size();
    for (int offset : {0, 1}) {
        dialog->cmbOffset->setCurrentIndex(offset);
        for (int p = 1; p <= 6; ++p) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " position " << p);
            const QRect envelope = dialog->Picture2[p]->geometry();
            const QSize size(twipsToPixels(envelopeSize(p).width()),
                             twipsToPixels(envelopeSize(p).height()));
            EXPECT_EQ(envelope.size(), size);
            // Index 1 is Bottom: the envelope's lower edge meets the frame's, so y is the height
            // left over.
            EXPECT_EQ(envelope.y(), offset == 1 ? frame.height() - size.height() : 0);
            // Positions run in two rows of three: 1 and 4 give column 0, 2 and 5 column 1, 3 and 6
            // column 2.
            const int column = (p - 1) % 3;
            // One pixel of tolerance, since halving and converting from twips can round
            // differently from halving whole pixels.
            EXPECT_NEAR(envelope.x(),
                        column == 0   ? 0
                        : column == 1 ? (frame.width() - size.width()) / 2
                                      : frame.width() - size.width(),
                        1);
        }
    }
    // The geometry in twips, as it is worked out.
    const QSize frameTwips = kEnvelopeFrameSize;
    // The centred envelope has 2 x 420 = 840 twips to spare in width, the right-hand one 360. The
    // difference of 480 is that of the two picture widths, 1095 - 615.
    EXPECT_EQ(envelopePlace(2, kOffsetBottom, frameTwips, 0), QPoint(420, 788));
    EXPECT_EQ(envelopePlace(6, kOffsetTop, frameTwips, 500), QPoint(360, 0));
    // An offset of 1 takes y from the last argument, 500, whereas Top above gives 0 despite the
    // same 500.
    EXPECT_EQ(envelopePlace(4, 1, frameTwips, 500), QPoint(0, 500));
}

// Each picture: its background, the stamp's square and three address lines
// in the ink, landscape for 1 to 3 and portrait for 4 to 6.
TEST(EnvelopePictures, TheSixPicturesOnRecordedDrawing)
{
    const QString ink = u"#000080"_s;
    // Order counts: the background must come first or it would cover the rest. These pictures are
    // 615 wide and 1095 high.
    const QStringList landscape{
        u"fill 0,0 615x1095 #ffffc0"_s,  u"rect 15,15 130x130 "_s + ink,
        u"line 220,700 220,400 "_s + ink, u"line 280,700 280,400 "_s + ink,
        u"line 340,700 340,400 "_s + ink,
    };
    // The address lines are those above with x and y exchanged, 220,700 becoming 700,220. The
    // stamp is not: its x goes from 15 to 910, towards the right edge.
    const QStringList portrait{
        u"fill 0,0 1095x615 #ffffc0"_s,  u"rect 910,15 130x130 "_s + ink,
        u"line 700,220 400,220 "_s + ink, u"line 700,280 400,280 "_s + ink,
        u"line 700,340 400,340 "_s + ink,
    };
    for (int position = 1; position <= 6; ++position) {
        SCOPED_TRACE(position);
        // A new device for each position starts with an empty list. Declared before the painter,
        // it also outlives it.
        RecordingDevice device;
        QPainter painter(&device);
        paintEnvelope(painter, position, QColor(255, 255, 192), QColor(0, 0, 128));
        painter.end();
        EXPECT_EQ(device.ops(), position <= 3 ? landscape : portrait);
    }
}

// The dialog as the screen shows it, in its manual state (kept as a file
// when PENDREL_SCREENSHOTS names a folder).
TEST_F(EnvelopePosition, AScreenshot)
{
    SetNOption(400, 5);
    SetNOption(401, 2);
    // The manual state is needed for the colour checks below, as the automatic one hides the
    // envelopes and greys the frames.
    SetNOption(402, 0);
    frmSelectCustomPosition* dialog = open();
    QCoreApplication::processEvents();
    const QImage shot = dialog->grab().toImage();
    // Stops here on failure, because the pixels read below need a real image.
    ASSERT_FALSE(shot.isNull());
    const QString path = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    if (!path.isEmpty())
        shot.save(path + u"/frmSelectCustomPosition.png"_s);
    // The chosen envelope shows its yellow inside its orange frame.
    const QPoint inside = dialog->Picture2[5]->mapTo(dialog, QPoint(5, 30));
    EXPECT_EQ(QColor(shot.pixel(inside)), QColor(255, 255, 192));
    // Bottom moves the envelope down, which leaves the frame's upper corner uncovered for this
    // check.
    const QPoint frame = dialog->Picture1[5]->mapTo(dialog, QPoint(3, 3));
    EXPECT_EQ(QColor(shot.pixel(frame)), QColor(255, 224, 192));
    EXPECT_EQ(layoutFaults(dialog), QStringList{});
}

} // namespace
} // namespace pendrel::test
