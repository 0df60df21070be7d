// The label image over the real label library: printed once per label or
// envelope inside its own box and never over the address, held once in the
// file, and shown or taken off the open preview by its preferences.

#include "layouteditordriver.h"
#include "previewfixture.h"

#include "foundation/edition/edition.h"
#include "labels/images/frmimagelibrary.h"
#include "labels/labelcontrol/labellibrary.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "labels/preferences/frmpreflabelenv.h"
#include "labels/preferences/labelprefstables.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/frmprint.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "tests/support/childprocess.h"
#include "tests/support/pdfscripts.h"

#include "foundation/fonts/fonts.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class PreviewPicture : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        setLabelLibraryPath(QStringLiteral(PENDREL_LABEL_LIBRARY));
        pdf = std::make_shared<PdfPrinter>();
        installPrinters({pdf});
        installLabelPreview();
    }
    void TearDown() override
    {
        PreviewTest::TearDown();
        installPrinters({});
        setLabelLibraryPath(QString());
        setLabelPreviewLink(nullptr);
        setLabelPreferencesCommand({});
    }

    frmEnvix* open(int count, const QString& mode)
    {
        setLabels(count);
        labelRun().LabelMode = mode;
        frmEnvix* preview = frmEnvix::instance();
        EXPECT_NE(preview->vuLabel1, nullptr);
        preview->LoadEnvix();
        return preview;
    }

    // Prints every sheet into that file, as OK on the range dialog does.
    QString printAll(frmEnvix* preview, const QString& name)
    {
        const QString path = mFolder.filePath(name);
        pdf->setOutputFile(path);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<frmPrint*>(Forms::find(u"frmPrint"_s));
            ASSERT_NE(dialog, nullptr);
            dialog->txtCopies->setText(u"1"_s);
            dialog->cmdOK->click();
        });
        preview->PrintItNow();
        return path;
    }

    // The pixels of the first page in the colours of the stored picture
    // (blue with a yellow disc), in the boxes given in points and outside
    // all of them.
    struct PictureInk
    {
        QList<int> inside;
        int outside = 0;
    };
    static PictureInk pictureInk(const QString& path, const QList<QRectF>& boxes)
    {
        const QImage page = pdfPage(path);
        PictureInk ink;
        ink.inside.fill(0, boxes.size());
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.hsvSaturation() <= 96 || c.value() <= 64)
                    continue;
                const QPointF at(x / 2.0, y / 2.0);  // 144 dpi, in points
                qsizetype found = -1;
                for (qsizetype i = 0; i < boxes.size() && found < 0; ++i)
                    if (boxes[i].contains(at))
                        found = i;
                if (found < 0)
                    ++ink.outside;
                else
                    ++ink.inside[found];
            }
        return ink;
    }

    // The picture item's box on each label of the first sheet, in points,
    // half a point more all round.
    static QList<QRectF> pictureBoxes(vulbl::vuLabelControl& label)
    {
        const vulbl::SheetRef sheet = label.SheetProperties();
        const vulbl::ItemRef item = label.ItemProperties(3);
        QList<QRectF> boxes;
        for (int row = 0; row < sheet->NumDown(); ++row)
            for (int column = 0; column < sheet->NumAcross(); ++column)
                boxes.append(QRectF((sheet->Marginleft() + column * sheet->PiecePitchAcross()
                                     + item->Left1()) * 72,
                                    (sheet->MarginTop() + row * sheet->PiecePitchDown()
                                     + item->Top()) * 72,
                                    item->Width() * 72, item->Height() * 72)
                                 .adjusted(-0.5, -0.5, 0.5, 0.5));
        return boxes;
    }

    // The words of the first page, where pdftotext finds them.
    static QList<QRectF> wordBoxes(const QString& path)
    {
        QList<QRectF> boxes;
        for (const PdfWord& word : pdfWords(path))
            if (word.page == 1)
                boxes.append(word.box);
        return boxes;
    }

    // Pixels of the sheet the control shows in the picture's blue.
    static int picturePixels(vulbl::vuLabelControl& label)
    {
        DoEvents();
        const QImage shot = label.grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - 30) < 30 && std::abs(c.green() - 90) < 30
                    && std::abs(c.blue() - 160) < 30)
                    ++count;
            }
        return count;
    }

    // The preview opened on a sheet of 30 labels 5160 without a picture,
    // and that sheet printed and drawn.
    QImage plainSheet(frmEnvix*& preview)
    {
        SetSOption(1, u"5160 - Address"_s);
        preview = open(30, u"Labels"_s);
        if (!preview->vuLabel1)
            return {};
        return pdfPage(printAll(preview, u"plain.pdf"_s));
    }

    // A picture file with a transparent ground and an opaque blue disc in
    // its middle.
    QString transparentPicture(const QString& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 90, 160));
        painter.drawEllipse(QPointF(width / 2.0, height / 2.0), height / 4.0, height / 4.0);
        painter.end();
        const QString path = mPictures.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The address's ink on the first page: the near-black pixels inside the
    // words' boxes (points, the page drawn at 144 dots per inch).
    static QList<QPoint> addressInk(const QImage& page, const QList<QRectF>& words)
    {
        QList<QPoint> ink;
        for (const QRectF& word : words) {
            const QRect pixels = QRectF(word.topLeft() * 2, word.size() * 2).toAlignedRect();
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QColor c = page.pixelColor(x, y);
                    if (std::max({c.red(), c.green(), c.blue()}) < 40)
                        ink.append(QPoint(x, y));
                }
        }
        return ink;
    }

    // The preview closed and opened again on the same run, as after a
    // restart of the program.
    frmEnvix* reopen(frmEnvix* preview, int count, const QString& mode)
    {
        Forms::unload(preview);
        DoEvents();
        return open(count, mode);
    }

    // Stocks of several widths, labels and an envelope.
    struct Stock
    {
        const char* name;
        const char* mode;
        int count;  // pieces of the run
    };
    static constexpr Stock kStocks[] = {
        {"8160 - Address", "Labels", 6},      {"5160 - Address", "Labels", 6},
        {"5260 - Address", "Labels", 6},      {"5261 - Address", "Labels", 6},
        {"5162 - Address", "Labels", 6},      // two across, taller
        {"L7160 - Address A4", "Labels", 6},  // three across, A4
        {"Size 10 - Envelope", "Envelopes", 2},
    };

    // The preview opened on a stock never laid out, with the label image
    // chosen or none.
    frmEnvix* openNeverLaidOut(const Stock& stock, int32_t image)
    {
        const QString mode = QString::fromUtf8(stock.mode);
        SetNOption(800, image);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        SetSOption(mode == u"Envelopes" ? 11 : 1, QString::fromUtf8(stock.name));
        frmEnvix* preview = open(stock.count, mode);
        EXPECT_EQ(preview->vuLabel1 ? preview->vuLabel1->PieceName() : QString(),
                  QString::fromUtf8(stock.name));
        return preview;
    }

    // Layout > OK in the real editor, with nothing changed there.
    static void untouchedLayoutOk(frmEnvix* preview)
    {
        acceptLayoutEditor();
        preview->CommandLayout->click();
    }

    // Every piece of the first sheet, in points.
    static QList<QRectF> pieceBoxes(vulbl::vuLabelControl& label)
    {
        const vulbl::SheetRef sheet = label.SheetProperties();
        QList<QRectF> boxes;
        for (int row = 0; row < sheet->NumDown(); ++row)
            for (int column = 0; column < sheet->NumAcross(); ++column)
                boxes.append(QRectF((sheet->Marginleft() + column * sheet->PiecePitchAcross()) * 72,
                                    (sheet->MarginTop() + row * sheet->PiecePitchDown()) * 72,
                                    sheet->PieceWidth() * 72, sheet->PieceHeight() * 72));
        return boxes;
    }

    // Does `act` on the loaded window of that name once it waits for the
    // user.
    template <typename Window>
    static void whenShown(const QString& name, std::function<void(Window&)> act,
                          int triesLeft = 200)
    {
        QTimer::singleShot(0, [name, act, triesLeft] {
            auto* window = qobject_cast<Window*>(Forms::find(name));
            if ((!window || !window->isVisible()) && triesLeft > 0) {
                whenShown<Window>(name, act, triesLeft - 1);
                return;
            }
            ASSERT_NE(window, nullptr) << name.toStdString();
            act(*window);
        });
    }

    // Preferences in the preview, the real dialog of the edition: `act` on
    // its Images tab, then OK; the preview fills again.
    static void inPreferences(frmEnvix* preview, std::function<void(frmPrefLabelEnv&)> act)
    {
        setLabelPreferencesCommand([] { showLabelPreferences(); });
        whenShown<frmPrefLabelEnv>(preferenceFormName(IsThisOfficeEdition()),
                                   [act](frmPrefLabelEnv& dialog) {
                                       dialog.TabStrip1->setCurrentIndex(2);
                                       act(dialog);
                                       dialog.btnOK->click();
                                   });
        preview->CommandPrefs->click();
    }

    // Add Image, and that picture chosen in the image library.
    static void addImage(frmPrefLabelEnv& dialog, int32_t image)
    {
        whenShown<frmImageLibrary>(u"frmImageLibrary"_s, [image](frmImageLibrary& library) {
            for (int row = 0; row < library.lstImages->count(); ++row)
                if (library.lstImages->item(row)->data(Qt::UserRole).toInt() == image)
                    library.lstImages->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            library.cmdOK->click();
        });
        dialog.cmdAddImage->click();
    }

    // Remove Image, confirmed.
    static void removeImage(frmPrefLabelEnv& dialog)
    {
        scriptedPrompts().answer(vbYes);
        dialog.cmdRemoveImage->click();
    }

    // The words of the first page, a tenth of an inch larger all round.
    static QList<QRectF> wordsWithTheirGap(const QString& path)
    {
        QList<QRectF> boxes = wordBoxes(path);
        for (QRectF& box : boxes)
            box.adjust(-7.2, -7.2, 7.2, 7.2);
        return boxes;
    }

    // An address the user placed in the layout editor, or a layout stored
    // by the last version, then the picture added in the preferences: every
    // picture inside its own piece, clear of every word by the gap; the
    // picture removed, the sheet as before it.
    struct PlacedAddress
    {
        const char* what;
        Stock stock;
        bool office;
        std::function<void(QDialog&)> layout;  // then OK; none for no layout OK
        std::function<void()> stored;          // rows stored, for a fresh preview
    };
    void addAndRemoveThePicture(const PlacedAddress& c)
    {
        SCOPED_TRACE(c.what);
        CachedOfficeEdition = c.office;
        const int32_t image = store(picture(u"logo.png"_s, 80, 60));
        const QString mode = QString::fromUtf8(c.stock.mode);
        frmEnvix* preview = openNeverLaidOut(c.stock, 0);
        ASSERT_NE(preview->vuLabel1, nullptr);
        if (c.layout) {
            const vulbl::ItemRef before = preview->vuLabel1->ItemProperties(1)->Copy();
            acceptLayoutEditor(c.layout);
            preview->CommandLayout->click();
            const vulbl::ItemRef after = preview->vuLabel1->ItemProperties(1);
            EXPECT_GT(std::max({std::fabs(after->Left1() - before->Left1()),
                                std::fabs(after->Top() - before->Top()),
                                std::fabs(after->Width() - before->Width()),
                                std::fabs(after->Height() - before->Height())}),
                      0.01f)
                << "the address as the user placed it";
        }
        if (c.stored) {
            untouchedLayoutOk(preview);
            Forms::unload(preview);
            DoEvents();
            c.stored();
            preview = open(c.stock.count, mode);
        }
        const QImage plain = pdfPage(printAll(preview, u"plain.pdf"_s));

        inPreferences(preview, [image](frmPrefLabelEnv& dialog) { addImage(dialog, image); });
        EXPECT_EQ(GetNOption(800, -1), image);
        expectBesideTheWords(printAll(preview, u"pictured.pdf"_s), *preview->vuLabel1,
                             c.stock.count);
        removeAndClose(preview, plain);
        CachedOfficeEdition = false;
    }

    // The picture printed once on each piece of the run, inside its piece
    // and clear of every word by the gap.
    static void expectBesideTheWords(const QString& pictured, vulbl::vuLabelControl& label,
                                     int count)
    {
        EXPECT_EQ(pdfImages(pictured).size(), count);
        const PictureInk nearWords = pictureInk(pictured, wordsWithTheirGap(pictured));
        EXPECT_EQ(std::accumulate(nearWords.inside.cbegin(), nearWords.inside.cend(), 0), 0)
            << "picture pixels on or beside the letters";
        const QList<QRectF> pieces = pieceBoxes(label);
        const PictureInk inPieces = pictureInk(pictured, pieces);
        EXPECT_EQ(inPieces.outside, 0);
        for (qsizetype i = 0; i < std::min<qsizetype>(pieces.size(), count); ++i)
            EXPECT_GT(inPieces.inside[i], 50) << "piece " << i + 1;
    }

    // Remove Image in the preferences: the sheet prints as `before`; then
    // the preview is closed.
    void removeAndClose(frmEnvix* preview, const QImage& before)
    {
        inPreferences(preview, removeImage);
        EXPECT_EQ(GetNOption(800, -1), 0);
        EXPECT_EQ(pdfPage(printAll(preview, u"removed.pdf"_s)), before);
        for (const auto& asked : scriptedPrompts().asked)
            EXPECT_EQ(asked.title, u"Confirm Image Removal"_s);
        scriptedPrompts().asked.clear();
        Forms::unload(preview);
        DoEvents();
    }

    std::shared_ptr<PdfPrinter> pdf;
};

// In the layout editor: the address's position boxes typed, in the order
// given ("Top", "Height", "Left", "Width" as PositionBox numbers them).
std::function<void(QDialog&)> typed(std::initializer_list<std::pair<PositionBox, const char*>> keys)
{
    const QList<std::pair<PositionBox, const char*>> typing(keys);
    return [typing](QDialog& editor) {
        for (const auto& [which, text] : typing) {
            QLineEdit* box = positionBox(editor, which);
            ASSERT_NE(box, nullptr);
            typeInto(*box, QString::fromUtf8(text));
        }
    };
}

// In the layout editor: the address dragged by that many pixels.
std::function<void(QDialog&)> dragged(QPoint by)
{
    return [by](QDialog& editor) {
        QWidget* address = addressBox(editor);
        ASSERT_NE(address, nullptr);
        dragBox(*address, by);
    };
}

// A picture chosen after Layout > OK with nothing changed, once or twice, on
// label stocks of several widths and on an envelope: every picture lies
// inside its own label, beside the address, which made room for it, and on
// no word; the texts read back as without it. Closing and opening the
// preview between the steps changes nothing.
TEST_F(PreviewPicture, APictureChosenAfterUntouchedLayoutOksLandsInsideItsLabelBesideTheAddress)
{
    const int32_t image = store(picture(u"logo.png"_s, 80, 60));
    for (const Stock& s : kStocks) {
        for (const bool restarts : {false, true}) {
            const int oks = restarts ? 2 : 1;
            SCOPED_TRACE(testing::Message() << s.name << ", " << oks << " OK"
                                            << (restarts ? ", reopened between the steps" : ""));
            const QString mode = QString::fromUtf8(s.mode);
            const bool envelopes = mode == u"Envelopes";
            const int count = s.count;
            frmEnvix* preview = openNeverLaidOut(s, 0);
            ASSERT_NE(preview->vuLabel1, nullptr);
            const QString plain = printAll(preview, u"plain.pdf"_s);

            for (int ok = 0; ok < oks; ++ok) {
                untouchedLayoutOk(preview);
                if (restarts)
                    preview = reopen(preview, count, mode);
            }
            setLabelPreferencesCommand([image] { SetNOption(800, image); });
            preview->CommandPrefs->click();
            if (restarts)
                preview = reopen(preview, count, mode);
            const QString pictured = printAll(preview, u"pictured.pdf"_s);

            vulbl::vuLabelControl& label = *preview->vuLabel1;
            const vulbl::ItemRef picture = label.ItemProperties(3);
            const vulbl::ItemRef address = label.ItemProperties(1);
            const vulbl::SheetRef sheet = label.SheetProperties();
            EXPECT_GE(picture->Left1(), 0);
            EXPECT_GE(picture->Top(), 0);
            EXPECT_LE(picture->Left1() + picture->Width(), sheet->PieceWidth());
            EXPECT_LE(picture->Top() + picture->Height(), sheet->PieceHeight());
            EXPECT_GE(address->Left1(), picture->Left1() + picture->Width() + 0.1f)
                << "the address makes room";

            EXPECT_EQ(pdfPageTexts(pictured), pdfPageTexts(plain));
            EXPECT_EQ(pdfImages(pictured).size(), count);
            const PictureInk onWords = pictureInk(pictured, wordBoxes(pictured));
            EXPECT_EQ(std::accumulate(onWords.inside.cbegin(), onWords.inside.cend(), 0), 0);
            if (!envelopes) {
                const PictureInk inPieces = pictureInk(pictured, pieceBoxes(label));
                EXPECT_EQ(inPieces.outside, 0);
                for (int i = 0; i < count; ++i)
                    EXPECT_GT(inPieces.inside[i], 50) << "label " << i + 1;
            } else {
                EXPECT_GT(onWords.outside, 50);
            }
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            Forms::unload(preview);
            DoEvents();
        }
    }
}

// A sheet of 5160 labels with the image: on each label once, in its box at
// the left; every word of the addresses clear of it and read back as on the
// sheet without the image; the file holds the image once.
TEST_F(PreviewPicture, ALabelSheetPrintsThePictureOnceInItsBoxAndTheAddressesUntouched)
{
    SetSOption(1, u"5160 - Address"_s);
    frmEnvix* preview = open(30, u"Labels"_s);
    const QString plain = printAll(preview, u"plain.pdf"_s);
    Forms::unload(preview);
    MainDatabase.execute(u"delete from PieceLayout"_s);

    chooseImage();
    preview = open(30, u"Labels"_s);
    ASSERT_NE(preview->vuLabel1, nullptr);
    const QString pictured = printAll(preview, u"pictured.pdf"_s);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    EXPECT_EQ(pdfPageTexts(pictured), pdfPageTexts(plain));
    const QList<PdfPlacedImage> images = pdfImages(pictured);
    ASSERT_EQ(images.size(), 30);
    for (const PdfPlacedImage& image : images)
        EXPECT_EQ(image.object, images.first().object);

    const QList<QRectF> boxes = pictureBoxes(*preview->vuLabel1);
    const PictureInk ink = pictureInk(pictured, boxes);
    EXPECT_EQ(ink.outside, 0);
    for (qsizetype i = 0; i < ink.inside.size(); ++i)
        EXPECT_GT(ink.inside[i], 50) << "label " << i + 1;
    const PictureInk onWords = pictureInk(pictured, wordBoxes(pictured));
    EXPECT_EQ(std::accumulate(onWords.inside.cbegin(), onWords.inside.cend(), 0), 0);
}

// Envelopes with a return address, the stamp box and the image: the image
// once on each envelope, clear of every word of both addresses, which read
// back as without it; the file holds it once.
TEST_F(PreviewPicture, EnvelopesPrintThePictureOnceClearOfBothAddresses)
{
    SetNOption(6, 1);
    SetNOption(7, 1);
    SaveMemo(1, u"Korvex Sender\r1 Main St\rDayton, OH 45402\r"_s);
    frmEnvix* preview = open(3, u"Envelopes"_s);
    const QString plain = printAll(preview, u"plain.pdf"_s);
    Forms::unload(preview);
    MainDatabase.execute(u"delete from PieceLayout"_s);

    chooseImage();
    preview = open(3, u"Envelopes"_s);
    const QString pictured = printAll(preview, u"pictured.pdf"_s);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    const QStringList texts = pdfPageTexts(pictured);
    EXPECT_EQ(texts, pdfPageTexts(plain));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(u"Korvex Sender"));
    EXPECT_TRUE(texts[0].contains(u"Name 1"));
    const QList<PdfPlacedImage> images = pdfImages(pictured);
    ASSERT_EQ(images.size(), 3);
    for (qsizetype i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].page, i + 1);
        EXPECT_EQ(images[i].object, images.first().object);
    }
    const PictureInk onWords = pictureInk(pictured, wordBoxes(pictured));
    EXPECT_EQ(std::accumulate(onWords.inside.cbegin(), onWords.inside.cend(), 0), 0);
    EXPECT_GT(onWords.outside, 50);  // the image is there, beside them
}

// The open preview follows the preferences at once: the image chosen there
// shows when they close, and taken away it goes, the address back in the
// place it had before; the print then holds no image.
TEST_F(PreviewPicture, TheOpenPreviewShowsAndDropsThePictureAsThePreferencesSay)
{
    for (const char* mode : {"Labels", "Envelopes"}) {
        SCOPED_TRACE(mode);
        SetNOption(800, 0);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        SetSOption(1, u"5160 - Address"_s);
        frmEnvix* preview = open(6, QString::fromUtf8(mode));
        ASSERT_NE(preview->vuLabel1, nullptr);
        vulbl::vuLabelControl& label = *preview->vuLabel1;
        preview->resize(1000, 700);
        DoEvents();
        auto pictureShown = [&] { return picturePixels(label); };
        const int before = pictureShown();
        const float left = label.ItemProperties(1)->Left1();
        const float width = label.ItemProperties(1)->Width();

        const int32_t image = store(picture(u"logo.png"_s, 80, 60));
        setLabelPreferencesCommand([image] { SetNOption(800, image); });
        preview->CommandPrefs->click();
        EXPECT_GT(pictureShown(), before + 20);
        EXPECT_GT(label.ItemProperties(1)->Left1(), left);

        setLabelPreferencesCommand([] { SetNOption(800, 0); });
        preview->CommandPrefs->click();
        EXPECT_EQ(pictureShown(), before);
        EXPECT_FLOAT_EQ(label.ItemProperties(1)->Left1(), left);
        EXPECT_FLOAT_EQ(label.ItemProperties(1)->Width(), width);
        EXPECT_TRUE(pdfImages(printAll(preview, QString::fromUtf8(mode) + u".pdf"_s)).isEmpty());

        // Closed and opened again: the address keeps its place.
        Forms::unload(preview);
        preview = open(6, QString::fromUtf8(mode));
        EXPECT_FLOAT_EQ(preview->vuLabel1->ItemProperties(1)->Left1(), left);
        EXPECT_FLOAT_EQ(preview->vuLabel1->ItemProperties(1)->Width(), width);
        Forms::unload(preview);
        DoEvents();
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A picture moved, sized or only kept in the layout editor, then removed in
// the preferences: the address takes back the room it made for the picture,
// and the sheet prints as one that never had a picture, in the open preview
// and opened again.
TEST_F(PreviewPicture, APictureEditedInTheLayoutAndRemovedLeavesTheSheetAsWithoutOne)
{
    frmEnvix* preview = nullptr;
    const QImage plain = plainSheet(preview);
    ASSERT_FALSE(plain.isNull());

    const struct
    {
        const char* what;
        std::function<void(QDialog&)> act;
        bool boxChanged;
    } cases[] = {
        {"moved",
         [](QDialog& editor) {
             QWidget* box = pictureBox(editor);
             ASSERT_NE(box, nullptr);
             dragBox(*box, QPoint(20, 0));
         },
         true},
        {"sized",
         [](QDialog& editor) {
             QWidget* box = pictureBox(editor);
             ASSERT_NE(box, nullptr);
             dragBox(*box);   // selects it
             QLineEdit* width = positionBox(editor, WidthBox);
             ASSERT_NE(width, nullptr);
             width->setText(u"0.4"_s);
         },
         true},
        {"kept as placed", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Forms::unload(preview);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        chooseImage();
        preview = open(30, u"Labels"_s);
        const vulbl::ItemRef before = preview->vuLabel1->ItemProperties(3)->Copy();
        acceptLayoutEditor(c.act);
        preview->CommandLayout->click();
        const vulbl::ItemRef after = preview->vuLabel1->ItemProperties(3);
        EXPECT_EQ(std::fabs(after->Left1() - before->Left1()) > 0.1f
                      || std::fabs(after->Width() - before->Width()) > 0.1f,
                  c.boxChanged);

        setLabelPreferencesCommand([] { SetNOption(800, 0); });
        preview->CommandPrefs->click();
        EXPECT_EQ(pdfPage(printAll(preview, u"removed.pdf"_s)), plain);

        Forms::unload(preview);
        preview = open(30, u"Labels"_s);
        EXPECT_EQ(pdfPage(printAll(preview, u"reopened.pdf"_s)), plain);
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// Layout > OK with nothing changed keeps every item where it was, to the
// last decimal of a place that stocks measured in thirds, millimetres or
// sixteenths give it: the sheet prints as before, with the picture or
// without it, and a second OK prints the sheet of the first.
TEST_F(PreviewPicture, AnUntouchedLayoutOkPrintsTheSheetAsBefore)
{
    const int32_t image = store(picture(u"logo.png"_s, 80, 60));
    QList<Stock> stocks(std::cbegin(kStocks), std::cend(kStocks));
    stocks += {{"5395 - Name Badge", "Labels", 6},
               {"5366 - File Folder", "Labels", 6},
               {"L7163 - Address A4", "Labels", 6},
               {"DL - Envelope", "Envelopes", 2}};
    for (const Stock& s : stocks) {
        for (const bool pictured : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.name << (pictured ? ", with the picture" : ""));
            frmEnvix* preview = openNeverLaidOut(s, pictured ? image : 0);
            ASSERT_NE(preview->vuLabel1, nullptr);
            vulbl::vuLabelControl& label = *preview->vuLabel1;
            // The address and the picture.
            const std::array<vulbl::ItemRef, 2> items{label.ItemProperties(1)->Copy(),
                                                      label.ItemProperties(3)->Copy()};
            const QImage before = pdfPage(printAll(preview, u"before.pdf"_s));

            untouchedLayoutOk(preview);
            EXPECT_EQ(pdfPage(printAll(preview, u"once.pdf"_s)), before);
            for (const int n : {1, 3}) {
                const vulbl::ItemRef was = items[n == 1 ? 0 : 1];
                const vulbl::ItemRef now = label.ItemProperties(n);
                EXPECT_EQ(now->Left1(), was->Left1()) << "item " << n;
                EXPECT_EQ(now->Top(), was->Top()) << "item " << n;
                EXPECT_EQ(now->Width(), was->Width()) << "item " << n;
                EXPECT_EQ(now->Height(), was->Height()) << "item " << n;
            }
            untouchedLayoutOk(preview);
            EXPECT_EQ(pdfPage(printAll(preview, u"twice.pdf"_s)), before);
            // Opened again on what the OKs stored.
            preview = reopen(preview, s.count, QString::fromUtf8(s.mode));
            EXPECT_EQ(pdfPage(printAll(preview, u"reopened.pdf"_s)), before);
            Forms::unload(preview);
            DoEvents();
        }
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A layout stored by an earlier version, which kept no place of the address
// without the picture, in which the user moved the picture: with the
// picture removed the sheet prints as one that never had a picture, in the
// open preview and opened again. An address the user moved himself stays.
TEST_F(PreviewPicture, AnEarlierVersionsLayoutWithAMovedPictureGivesTheRoomBackWithoutIt)
{
    frmEnvix* preview = nullptr;
    const QImage plain = plainSheet(preview);
    ASSERT_FALSE(plain.isNull());
    const float stockLeft = preview->vuLabel1->ItemProperties(1)->Left1();

    const struct
    {
        const char* what;
        const char16_t* left;  // of the address, as the earlier version stored it
        const char16_t* width;
        bool madeRoom;
    } cases[] = {
        {"the address as making room left it", u"0.96", u"1.66", true},
        {"the address moved by the user", u"1.2", u"1.42", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Forms::unload(preview);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        chooseImage();
        preview = open(30, u"Labels"_s);
        acceptLayoutEditor([](QDialog& editor) {
            QWidget* box = pictureBox(editor);
            ASSERT_NE(box, nullptr);
            dragBox(*box, QPoint(10, 0));
        });
        preview->CommandLayout->click();
        Forms::unload(preview);
        // What the earlier version had stored: no place without the picture.
        MainDatabase.execute(u"update PieceLayout set Left = ?, Width = ?, "
                             "LeftWithoutImage = null, WidthWithoutImage = null "
                             "where ItemNumber = 1"_s,
                             {dao::Value(QString::fromUtf16(c.left)),
                              dao::Value(QString::fromUtf16(c.width))});

        preview = open(30, u"Labels"_s);
        setLabelPreferencesCommand([] { SetNOption(800, 0); });
        preview->CommandPrefs->click();
        const QImage removed = pdfPage(printAll(preview, u"removed.pdf"_s));
        Forms::unload(preview);
        preview = open(30, u"Labels"_s);
        const QImage reopened = pdfPage(printAll(preview, u"reopened.pdf"_s));
        const float left = preview->vuLabel1->ItemProperties(1)->Left1();
        if (c.madeRoom) {
            EXPECT_EQ(removed, plain);
            EXPECT_EQ(reopened, plain);
            EXPECT_FLOAT_EQ(left, stockLeft);
        } else {
            EXPECT_FLOAT_EQ(left, QString::fromUtf16(c.left).toFloat());
        }
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A picture deleted from the image library while the preview is open goes
// from the preview at once and from what it prints, which is then the sheet
// that never had a picture. Deleted by another program that shares the
// library, it no longer prints either.
TEST_F(PreviewPicture, APictureDeletedFromTheLibraryGoesFromTheOpenPreviewAndItsPrint)
{
    frmEnvix* preview = nullptr;
    const QImage plain = plainSheet(preview);
    ASSERT_FALSE(plain.isNull());

    for (const bool here : {true, false}) {
        SCOPED_TRACE(here ? "deleted in the image library" : "deleted by another program");
        Forms::unload(preview);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        const int32_t image = chooseImage();
        preview = open(30, u"Labels"_s);
        preview->resize(1000, 700);
        EXPECT_GT(picturePixels(*preview->vuLabel1), 20);
        if (here) {
            auto* library = Forms::create<frmImageLibrary>();
            library->prepareMaintenance();
            library->show();
            ASSERT_EQ(library->lstImages->selectedItems().size(), 1);
            ASSERT_EQ(library->lstImages->selectedItems().first()->data(Qt::UserRole).toInt(),
                      image);
            scriptedPrompts().answer(vbYes);
            library->cmdDelete->click();
            EXPECT_EQ(picturePixels(*preview->vuLabel1), 0);
            Forms::unload(library);
        } else {
            const int deleted = test::runWithin(20, [image] {
                dao::Database db = openImagesDatabase();
                deleteImages(db, {image});
                return 0;
            });
            ASSERT_EQ(deleted, 0);
        }
        const QString printed = printAll(preview, u"deleted.pdf"_s);
        EXPECT_TRUE(pdfImages(printed).isEmpty());
        EXPECT_EQ(pdfPage(printed), plain);
    }
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);   // the library's question
}

// A picture whose box the layout editor let overlap the address: printed
// under the address, so that no picture hides a letter; its transparent
// ground stays transparent in the library and in the PDF (a soft mask), and
// the address's pixels are those of the same sheet without the picture.
TEST_F(PreviewPicture, APictureOverlappingTheAddressHidesNoLetterAndKeepsItsTransparency)
{
    const struct
    {
        const char* what;
        bool transparentGround;
    } cases[] = {{"a transparent PNG", true}, {"an opaque picture", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        SetSOption(1, u"5160 - Address"_s);
        const QString file = c.transparentGround ? transparentPicture(u"seal.png"_s, 80, 60)
                                                 : picture(u"logo.png"_s, 80, 60);
        SetNOption(800, store(file));
        frmEnvix* preview = open(30, u"Labels"_s);
        ASSERT_NE(preview->vuLabel1, nullptr);
        // The picture's box moved a little in the editor and widened over
        // the address's left (widened only, the address would make room).
        const float placed = preview->vuLabel1->ItemProperties(3)->Left1();
        const float moved = placed >= 0.06f ? placed - 0.05f : placed + 0.05f;
        acceptLayoutEditor([placed, moved](QDialog& editor) {
            QWidget* box = pictureBox(editor);
            ASSERT_NE(box, nullptr);
            dragBox(*box);
            QLineEdit* left = positionBox(editor, LeftBox);
            ASSERT_NE(left, nullptr);
            left->setText(QString::number(moved, 'f', 2));
            QLineEdit* width = positionBox(editor, WidthBox);
            ASSERT_NE(width, nullptr);
            width->setText(QString::number(placed + 1 - moved, 'f', 2));
        });
        preview->CommandLayout->click();
        vulbl::vuLabelControl& label = *preview->vuLabel1;
        const vulbl::ItemRef image = label.ItemProperties(3);
        const vulbl::ItemRef address = label.ItemProperties(1);
        EXPECT_GT(image->Left1() + image->Width(), address->Left1() + 0.2f);

        const QString pictured = printAll(preview, u"pictured.pdf"_s);
        image->setVisible(false);
        const QString without = printAll(preview, u"without.pdf"_s);
        image->setVisible(true);

        const QList<QRectF> words = wordBoxes(without);
        const QImage withPage = pdfPage(pictured);
        const QImage withoutPage = pdfPage(without);
        const QList<QPoint> ink = addressInk(withoutPage, words);
        ASSERT_GT(ink.size(), 1000);
        int hidden = 0;
        for (const QPoint& at : ink) {
            const QColor shown = withPage.pixelColor(at);
            if (std::max({shown.red(), shown.green(), shown.blue()}) >= 40)
                ++hidden;
        }
        EXPECT_EQ(hidden, 0);
        // The picture prints on every label all the same.
        for (const int inside : pictureInk(pictured, pictureBoxes(label)).inside)
            EXPECT_GT(inside, 20);
        const QList<PdfPlacedImage> images = pdfImages(pictured);
        ASSERT_EQ(images.size(), 30);
        if (c.transparentGround) {
            int changed = 0;
            for (const QRectF& word : words) {
                const QRect pixels = QRectF(word.topLeft() * 2, word.size() * 2).toAlignedRect();
                if (withPage.copy(pixels) != withoutPage.copy(pixels))
                    ++changed;
            }
            EXPECT_EQ(changed, 0) << "words of " << words.size();
            EXPECT_TRUE(pdfImageMasked(pictured, images.first().object));
        }
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
        Forms::unload(preview);
    }
}

// Label stocks three and two across whose address the user moved, by a drag
// or by typing, or sized: the picture added afterwards prints beside the
// address, which makes room, and is taken away leaving the sheet as before.
TEST_F(PreviewPicture, APictureAddedAfterTheUserPlacedTheAddressPrintsBesideItOnLabels)
{
    const PlacedAddress cases[] = {
        {"5160, the address dragged left", {"5160 - Address", "Labels", 6}, true,
         dragged(QPoint(-3, 0)), {}},
        {"5160, the address's width and left typed", {"5160 - Address", "Labels", 6}, false,
         typed({{WidthBox, "2"}, {LeftBox, "0.5"}}), {}},
        {"5162, the address's height and top typed", {"5162 - Address", "Labels", 6}, true,
         typed({{HeightBox, "0.8"}, {TopBox, "0.3"}}), {}},
        {"L7160, the address dragged left", {"L7160 - Address A4", "Labels", 6}, false,
         dragged(QPoint(-2, 0)), {}},
        {"5161, the address's width and left typed", {"5161 - Address", "Labels", 6}, false,
         typed({{WidthBox, "2.5"}, {LeftBox, "1"}}), {}},
    };
    for (const PlacedAddress& c : cases)
        addAndRemoveThePicture(c);
}

// Envelopes whose address the user moved, and one never laid out whose
// address is narrow: the picture keeps the gap from the address.
TEST_F(PreviewPicture, APictureAddedAfterTheUserPlacedTheAddressPrintsBesideItOnEnvelopes)
{
    const PlacedAddress cases[] = {
        {"Size 10, the address's top typed", {"Size 10 - Envelope", "Envelopes", 2}, false,
         typed({{TopBox, "2"}}), {}},
        {"Size 6 3/4, never laid out", {"Size 6 3/4 - Envelope", "Envelopes", 2}, false, {}, {}},
        {"Size 6 3/4, the address's left typed", {"Size 6 3/4 - Envelope", "Envelopes", 2}, true,
         typed({{LeftBox, "3"}}), {}},
        {"DL, the address's top and height typed", {"DL - Envelope", "Envelopes", 2}, false,
         typed({{TopBox, "2.2"}, {HeightBox, "1"}}), {}},
    };
    for (const PlacedAddress& c : cases)
        addAndRemoveThePicture(c);
}

// 8160 as the last version stored it after its second OK with nothing
// changed once a picture was chosen: the address pulled to 0.24 in and 2.38
// in wide by its rounding, and the picture's box pulled onto the label at
// its left edge, under the address. The picture added prints beside the
// address all the same.
TEST_F(PreviewPicture, ThePictureBoxTheLastVersionPulledUnderTheAddressPrintsBesideIt)
{
    addAndRemoveThePicture(
        {"8160 as the last version stored it", {"8160 - Address", "Labels", 6}, false, {}, [] {
             MainDatabase.execute(u"update PieceLayout set Left = '0.24', Top = '0.01', "
                                  "Width = '2.38', Height = '0.99', LeftWithoutImage = null, "
                                  "WidthWithoutImage = null where ItemNumber = 1"_s);
             MainDatabase.execute(u"update PieceLayout set Left = '0', Top = '0.01', "
                                  "Width = '0.59', Height = '0.99', IsVisible = ? "
                                  "where ItemNumber = 3"_s,
                                  {dao::Value(true)});
         }});
}

// The address moved, the picture added, Layout > OK with nothing changed or
// not, the picture removed, the program restarted or not, the address moved
// again and the picture added again, on label stocks of several shapes and
// an envelope, in both editions: the picture prints beside the address as
// it stands then, inside its piece and clear of every word, and removed it
// leaves the sheet of the same moves that never had a picture.
TEST_F(PreviewPicture, APictureAddedAfterASecondRoundOfMovesPrintsBesideTheAddress)
{
    const int32_t image = store(picture(u"logo.png"_s, 80, 60));
    const auto adding = [image](frmPrefLabelEnv& dialog) { addImage(dialog, image); };
    const struct
    {
        const char* what;
        Stock stock;
        bool office;
        std::function<void(QDialog&)> first, second;
    } cases[] = {
        {"5161, height and top typed, then top", {"5161 - Address", "Labels", 6}, false,
         typed({{HeightBox, "0.5"}, {TopBox, "0.4"}}), typed({{TopBox, "0.2"}})},
        {"5160, width and left typed, then left", {"5160 - Address", "Labels", 6}, true,
         typed({{WidthBox, "2"}, {LeftBox, "0.5"}}), typed({{LeftBox, "0.2"}})},
        {"5162, dragged down, then its height typed", {"5162 - Address", "Labels", 6}, true,
         dragged(QPoint(0, 6)), typed({{HeightBox, "0.7"}})},
        {"Size 10, top typed, then left", {"Size 10 - Envelope", "Envelopes", 2}, false,
         typed({{TopBox, "1.8"}}), typed({{LeftBox, "3.6"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CachedOfficeEdition = c.office;
        const QString mode = QString::fromUtf8(c.stock.mode);
        // The same moves with never a picture.
        frmEnvix* preview = openNeverLaidOut(c.stock, 0);
        ASSERT_NE(preview->vuLabel1, nullptr);
        for (const auto& move : {c.first, c.second}) {
            acceptLayoutEditor(move);
            preview->CommandLayout->click();
        }
        const QString neverPath = printAll(preview, u"never.pdf"_s);
        const QImage never = pdfPage(neverPath);
        const QStringList neverTexts = pdfPageTexts(neverPath);
        Forms::unload(preview);
        DoEvents();

        for (const bool untouchedOk : {true, false})
            for (const bool restart : {false, true}) {
                SCOPED_TRACE(testing::Message() << (untouchedOk ? "an untouched OK" : "no OK")
                                                << (restart ? ", restarted" : ""));
                preview = openNeverLaidOut(c.stock, 0);
                acceptLayoutEditor(c.first);
                preview->CommandLayout->click();
                inPreferences(preview, adding);
                if (untouchedOk)
                    untouchedLayoutOk(preview);
                inPreferences(preview, removeImage);
                if (restart)
                    preview = reopen(preview, c.stock.count, mode);
                acceptLayoutEditor(c.second);
                preview->CommandLayout->click();
                inPreferences(preview, adding);
                if (restart)
                    preview = reopen(preview, c.stock.count, mode);

                const QString pictured = printAll(preview, u"pictured.pdf"_s);
                expectBesideTheWords(pictured, *preview->vuLabel1, c.stock.count);
                EXPECT_EQ(pdfPageTexts(pictured), neverTexts);
                removeAndClose(preview, never);
            }
    }
    CachedOfficeEdition = false;
}

// The longest addresses of a household list on the smallest stocks, the
// picture added in the preferences: every word of each address prints, as
// without the picture, none broken inside or left out with a line at the
// label's foot (a line may wrap where the label has the height); where the
// label has no room for the address beside the picture, the picture is
// smaller or none, and it never prints on a word. Removed, it leaves the
// sheet as before.
TEST_F(PreviewPicture, TheLongestAddressesPrintWholeBesideThePictureOnTheSmallestStocks)
{
    const QStringList addresses{
        u"Ann Abbott\r14 Linden Ct\rGeorgetown, TX 78626\r"_s,
        u"Patricia Thompson\r88 Robinson Rd\rSpringfield, IL 62704\r"_s,
        u"The Walker Family\r9 Anderson Ave\rPortland, OR 97205\r"_s,
        u"Michael Williams\r2200 Madison Blvd\rSalem, MA 01970\r"_s,
    };
    QStringList words;
    for (const QString& address : addresses)
        words += address.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    words.sort();
    const int32_t image = store(picture(u"logo.png"_s, 80, 60));
    const struct
    {
        const char* stock;
        bool office;
    } cases[] = {{"5167 - Return Address", false},
                 {"5195 - Return Address", true},
                 {"5395 - Name Badge", false},
                 {"5260 - Address", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        CachedOfficeEdition = c.office;
        SetNOption(800, 0);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        SetSOption(1, QString::fromUtf8(c.stock));
        labelRun().LabelMode = u"Labels"_s;
        labelRun().LabelTextArray = QStringList{QString()} + addresses;
        frmEnvix* preview = frmEnvix::instance();
        ASSERT_NE(preview->vuLabel1, nullptr);
        preview->LoadEnvix();
        ASSERT_EQ(preview->vuLabel1->PieceName(), QString::fromUtf8(c.stock));
        auto printedWords = [](const QString& path) {
            QStringList found;
            for (const PdfWord& word : pdfWords(path))
                found.append(word.text);
            found.sort();
            return found;
        };
        const QString plain = printAll(preview, u"plain.pdf"_s);
        ASSERT_EQ(printedWords(plain), words) << "the addresses as they print without a picture";

        inPreferences(preview, [image](frmPrefLabelEnv& dialog) { addImage(dialog, image); });
        const QString pictured = printAll(preview, u"pictured.pdf"_s);
        EXPECT_EQ(printedWords(pictured), words);
        const PictureInk nearWords = pictureInk(pictured, wordsWithTheirGap(pictured));
        EXPECT_EQ(std::accumulate(nearWords.inside.cbegin(), nearWords.inside.cend(), 0), 0);
        EXPECT_EQ(pictureInk(pictured, pieceBoxes(*preview->vuLabel1)).outside, 0);

        removeAndClose(preview, pdfPage(plain));
    }
    CachedOfficeEdition = false;
}

// One address of the run too long for its label even without the picture
// (one word wider than the label), on label stocks from the smallest up, in
// both editions: that label prints as without the picture, every other one
// prints the picture inside its own piece, on no word, with each label's
// words as without it; the preview says in words how many go without it.
TEST_F(PreviewPicture, AnAddressTooLongAnywayTakesThePictureFromItsOwnLabelOnly)
{
    const QStringList addresses{
        u"Ann Abbott\r14 Elm St\rAda, OK 74820\r"_s,
        u"Joe Lee\r9 Oak Ave\rSalem, MA 01970\r"_s,
        u"Household Northwesternunitedstatesofamericaandcanadaregion\r1 Long Rd\rDayton, OH 45402\r"_s,
        u"Sue Ray\r2 Ash Ct\rErie, PA 16501\r"_s,
        u"Tom Fox\r7 Elm St\rAda, OK 74820\r"_s,
    };
    const int longOne = 2;  // its piece, from 0
    const int32_t image = store(picture(u"logo.png"_s, 80, 60));
    const struct
    {
        const char* stock;
        bool office;
        bool smaller;  // the other addresses need a picture narrower than a quarter
    } cases[] = {{"5160 - Address", false, false},       {"5160 - Address", true, false},
                 {"5161 - Address", true, false},        {"5167 - Return Address", false, true},
                 {"5195 - Return Address", true, false}, {"5260 - Address", false, false},
                 {"5395 - Name Badge", true, false}};
    // The words printed on each piece of the first page.
    auto wordsByPiece = [](const QString& path, const QList<QRectF>& pieces) {
        QList<QStringList> found(pieces.size());
        for (const PdfWord& word : pdfWords(path))
            for (qsizetype i = 0; i < pieces.size(); ++i)
                if (word.page == 1 && pieces[i].contains(word.box.center()))
                    found[i].append(word.text);
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stock << (c.office ? ", Office" : ", Home"));
        CachedOfficeEdition = c.office;
        SetNOption(800, 0);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        SetSOption(1, QString::fromUtf8(c.stock));
        labelRun().LabelMode = u"Labels"_s;
        labelRun().LabelTextArray = QStringList{QString()} + addresses;
        frmEnvix* preview = frmEnvix::instance();
        ASSERT_NE(preview->vuLabel1, nullptr);
        preview->LoadEnvix();
        ASSERT_EQ(preview->vuLabel1->PieceName(), QString::fromUtf8(c.stock));
        const QList<QRectF> pieces = pieceBoxes(*preview->vuLabel1).mid(0, addresses.size());
        const QString plain = printAll(preview, u"plain.pdf"_s);
        const QList<QStringList> plainWords = wordsByPiece(plain, pieces);
        EXPECT_TRUE(preview->LabelPictureNote->isHidden());

        inPreferences(preview, [image](frmPrefLabelEnv& dialog) { addImage(dialog, image); });
        const QString pictured = printAll(preview, u"pictured.pdf"_s);
        EXPECT_EQ(wordsByPiece(pictured, pieces), plainWords) << "each label's words";
        EXPECT_EQ(pdfImages(pictured).size(), addresses.size() - 1);
        const PictureInk inPieces = pictureInk(pictured, pieces);
        EXPECT_EQ(inPieces.outside, 0);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            if (i == longOne)
                EXPECT_EQ(inPieces.inside[i], 0) << "the long address's label";
            else
                EXPECT_GT(inPieces.inside[i], 50) << "piece " << i + 1;
        const PictureInk nearWords = pictureInk(pictured, wordsWithTheirGap(pictured));
        EXPECT_EQ(std::accumulate(nearWords.inside.cbegin(), nearWords.inside.cend(), 0), 0)
            << "picture pixels on or beside the letters";
        EXPECT_FALSE(preview->LabelPictureNote->isHidden());
        EXPECT_EQ(preview->LabelPictureNote->text(),
                  (c.smaller ? u"The picture prints smaller. "_s : QString())
                      + u"1 label prints without the picture: its address would not fit "
                        "beside it."_s);

        removeAndClose(preview, pdfPage(plain));
    }
    CachedOfficeEdition = false;
}

// Small stocks whose address the user sized in the layout editor, then the
// picture added, in both editions, with one address of the run too long for
// its label anyway: each label prints either the picture, on none of its
// words and with its words as without the picture, or exactly as without
// the picture; the ordinary addresses keep it, and the preview counts those
// without it.
TEST_F(PreviewPicture, OnSizedAddressesOfSmallStocksEachLabelKeepsThePictureOrItsOwnPrint)
{
    const QStringList addresses{
        u"Jo Ng\r4 Elm St\rAda, OK\r"_s,
        u"Al Fu\r9 Oak Ct\rErie, PA\r"_s,
        u"Household Northwesternunitedstatesofamericaandcanadaregion\r1 Long Rd\rDayton, OH 45402\r"_s,
        u"Sue Ray\r2 Ash Ct\rLima, OH\r"_s,
    };
    const int32_t image = store(picture(u"logo.png"_s, 80, 60));
    const struct
    {
        const char* what;
        Stock stock;
        bool office;
        std::function<void(QDialog&)> layout;
    } cases[] = {
        {"5167, width 1", {"5167 - Return Address", "Labels", 4}, true, typed({{WidthBox, "1"}})},
        {"5195, height 0.4", {"5195 - Return Address", "Labels", 4}, false,
         typed({{HeightBox, "0.4"}})},
        {"5260, width 1.5", {"5260 - Address", "Labels", 4}, true, typed({{WidthBox, "1.5"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CachedOfficeEdition = c.office;
        SetNOption(800, 0);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        SetSOption(1, QString::fromUtf8(c.stock.name));
        labelRun().LabelMode = u"Labels"_s;
        labelRun().LabelTextArray = QStringList{QString()} + addresses;
        frmEnvix* preview = frmEnvix::instance();
        ASSERT_NE(preview->vuLabel1, nullptr);
        preview->LoadEnvix();
        acceptLayoutEditor(c.layout);
        preview->CommandLayout->click();
        const QList<QRectF> pieces = pieceBoxes(*preview->vuLabel1).mid(0, addresses.size());
        const QString plain = printAll(preview, u"plain.pdf"_s);
        const QImage plainPage = pdfPage(plain);

        inPreferences(preview, [image](frmPrefLabelEnv& dialog) { addImage(dialog, image); });
        const QString pictured = printAll(preview, u"pictured.pdf"_s);
        const QImage picturedPage = pdfPage(pictured);
        const PictureInk inPieces = pictureInk(pictured, pieces);
        EXPECT_EQ(inPieces.outside, 0);
        int without = 0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "piece " << i + 1);
            const QRect pixels = QRectF(pieces[i].topLeft() * 2, pieces[i].size() * 2).toAlignedRect();
            QStringList before, after;
            for (const PdfWord& word : pdfWords(plain))
                if (pieces[i].contains(word.box.center()))
                    before.append(word.text);
            for (const PdfWord& word : pdfWords(pictured))
                if (pieces[i].contains(word.box.center()))
                    after.append(word.text);
            EXPECT_EQ(after, before);
            if (inPieces.inside[i] == 0) {
                ++without;
                EXPECT_EQ(picturedPage.copy(pixels), plainPage.copy(pixels)) << "as without it";
            }
        }
        const PictureInk nearWords = pictureInk(pictured, wordsWithTheirGap(pictured));
        EXPECT_EQ(std::accumulate(nearWords.inside.cbegin(), nearWords.inside.cend(), 0), 0);
        EXPECT_EQ(inPieces.inside[2], 0) << "the address too long anyway";
        EXPECT_LT(without, addresses.size() - 1) << "ordinary addresses keep the picture";
        EXPECT_EQ(pdfImages(pictured).size(), addresses.size() - without);
        EXPECT_TRUE(preview->LabelPictureNote->text().contains(
            (without == 1 ? u"1 label prints"_s : u"%1 labels print"_s.arg(without))))
            << preview->LabelPictureNote->text().toStdString();

        removeAndClose(preview, plainPage);
    }
    CachedOfficeEdition = false;
}

// The picture beside the address widened by the user in the layout editor,
// on labels in both editions, the preview opened again or not: the address
// makes room, so that on every label the picture's ink ends at least the
// gap of 1/8 inch before the first letters, and no word is lost.
TEST_F(PreviewPicture, APictureTheUserWidenedKeepsItsGapFromTheWords)
{
    const int32_t image = store(picture(u"logo.png"_s, 80, 60));
    const struct
    {
        const char* what;
        Stock stock;
        bool office;
        const char* width;
        bool reopened;
    } cases[] = {
        {"5160 to 1.2 in", {"5160 - Address", "Labels", 6}, false, "1.2", false},
        {"5160 to 1.2 in, reopened", {"5160 - Address", "Labels", 6}, true, "1.2", true},
        {"5162 to 1.4 in", {"5162 - Address", "Labels", 6}, true, "1.4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CachedOfficeEdition = c.office;
        frmEnvix* preview = openNeverLaidOut(c.stock, 0);
        ASSERT_NE(preview->vuLabel1, nullptr);
        const QString plain = printAll(preview, u"plain.pdf"_s);
        inPreferences(preview, [image](frmPrefLabelEnv& dialog) { addImage(dialog, image); });
        const QByteArray width(c.width);
        acceptLayoutEditor([width](QDialog& editor) {
            QWidget* box = pictureBox(editor);
            ASSERT_NE(box, nullptr);
            dragBox(*box);
            QLineEdit* typed = positionBox(editor, WidthBox);
            ASSERT_NE(typed, nullptr);
            typeInto(*typed, QString::fromLatin1(width));
        });
        preview->CommandLayout->click();
        EXPECT_NEAR(preview->vuLabel1->ItemProperties(3)->Width(), width.toFloat(), 0.005f);
        if (c.reopened)
            preview = reopen(preview, c.stock.count, u"Labels"_s);
        EXPECT_TRUE(preview->LabelPictureNote->isHidden()) << "every address fits beside it";
        const QString pictured = printAll(preview, u"pictured.pdf"_s);
        QStringList before = pdfPageTexts(plain).join(u' ').split(u' ', Qt::SkipEmptyParts);
        QStringList after = pdfPageTexts(pictured).join(u' ').split(u' ', Qt::SkipEmptyParts);
        before.sort();
        after.sort();
        EXPECT_EQ(after, before);

        // On each label: the rightmost pixel of the picture and the left
        // edge of its first word, in points.
        const QList<QRectF> pieces = pieceBoxes(*preview->vuLabel1).mid(0, c.stock.count);
        const QImage page = pdfPage(pictured);
        const QList<PdfWord> words = pdfWords(pictured);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            double inkRight = -1;
            for (int y = int(pieces[i].top() * 2); y < int(pieces[i].bottom() * 2); ++y)
                for (int x = int(pieces[i].left() * 2); x < int(pieces[i].right() * 2); ++x) {
                    const QColor p = page.pixelColor(x, y);
                    if (p.hsvSaturation() > 96 && p.value() > 64)
                        inkRight = std::max(inkRight, (x + 1) / 2.0);
                }
            double firstLetter = 1e9;
            for (const PdfWord& word : words)
                if (word.page == 1 && pieces[i].contains(word.box.center()))
                    firstLetter = std::min(firstLetter, word.box.left());
            ASSERT_GT(inkRight, pieces[i].left()) << "piece " << i + 1 << " has the picture";
            EXPECT_GE(firstLetter - inkRight, 0.125 * 72 - 1) << "piece " << i + 1;
        }
        inPreferences(preview, removeImage);
        EXPECT_EQ(pdfPage(printAll(preview, u"removed.pdf"_s)), pdfPage(plain))
            << "without the picture the address takes its place back";
        scriptedPrompts().asked.clear();
        Forms::unload(preview);
        DoEvents();
    }
    CachedOfficeEdition = false;
}

} // namespace
} // namespace pendrel::test
