// "Print to PDF": pages of their own sizes, text in any script where it was
// printed, and a file that is whole or not there at all.

#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/tests/printer_pdffixture.h"
#include "tests/support/outcomes.h"
#include "tests/support/pdfscripts.h"
#include "tests/support/childprocess.h"
#include "tests/support/fontset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendrel;

namespace {

using pendrel::test::outputOf;
using pendrel::test::raisedBy;

// The same fonts on every machine, with one for CJK and a colour emoji font.
[[maybe_unused]] const bool pinned = test::useFontSet("scripts.conf");

using test::PdfTest;

TEST_F(PdfTest, PagesHaveTheirSizesAndTextsLieWherePrinted)
{
    const QString target = dir.filePath(QStringLiteral("labels.pdf"));
    device->setOutputFile(target);
    printTwoPages();

    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("labels.pdf")});

    const QString info = outputOf(QStringLiteral("pdfinfo"),
                             {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                              QStringLiteral("9"), target});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+1 size:\\s+612 x 792 pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+684 x 297 pts"))))
        << info.toStdString();

    const QString boxes = outputOf(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), target, QStringLiteral("-")});
    const struct { const char* word; double x; double y; } words[] = {
        {"Hello", 72, 144},     // 1440, 2880 twips
        {"Envelope", 360, 144}, // 7200, 2880 twips on the turned envelope
    };
    for (const auto& w : words) {
        const QRegularExpression pattern(
            QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1<").arg(QString::fromUtf8(w.word)));
        const QRegularExpressionMatch match = pattern.match(boxes);
        ASSERT_TRUE(match.hasMatch()) << w.word << "\n" << boxes.toStdString();
        EXPECT_NEAR(match.captured(1).toDouble(), w.x, 1.5) << w.word;
        EXPECT_NEAR(match.captured(2).toDouble(), w.y, 2.5) << w.word;
    }
}

TEST_F(PdfTest, TextInEveryFaceReadsBackAndPicturesAndRulesAreOnThePage)
{
    const QString target = dir.filePath(QStringLiteral("faces.pdf"));
    device->setOutputFile(target);
    QFont bold(QStringLiteral("Liberation Serif"), 14);
    bold.setBold(true);
    const struct { QFont font; QString text; } lines[] = {
        {QFont(QStringLiteral("Liberation Sans"), 10), QStringLiteral("AVATAR Wave To")},
        {QFont(QStringLiteral("Liberation Sans"), 10), QStringLiteral("Zoë Müller-Øster")},
        {bold, QStringLiteral("Straße 12½")},
        {QFont(QStringLiteral("Liberation Mono"), 8), QStringLiteral("(45402) [1234]")},
    };
    printer().setCurrentY(720);
    for (const auto& line : lines) {
        printer().setCurrentX(720);
        printer().setFont(line.font);
        printer().Print(line.text);
    }
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(200, 0, 0, 128));
    printer().PaintPicture(picture, 720, 7200, 1440, 720);
    printer().setDrawStyle(1);
    printer().Line(QPointF(720, 8640), QPointF(7200, 8640));
    printer().setDrawStyle(0);
    printer().setForeColor(Qt::blue);
    printer().Line(QPointF(720, 9000), QPointF(2160, 9720), LineShape::Box);
    printer().EndDoc();

    const QString text = outputOf(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    for (const auto& line : lines)
        EXPECT_TRUE(text.contains(line.text)) << line.text.toStdString() << "\n"
                                              << text.toStdString();
    const QString fonts = outputOf(QStringLiteral("pdffonts"), {target});
    EXPECT_EQ(fonts.count(QStringLiteral("CID TrueType")), 3) << fonts.toStdString();
    const QString images = outputOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), target});
    EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\s40\\s+20\\s+rgb"))))
        << images.toStdString();
    // The page draws without complaint.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"),
                                              QStringLiteral("-png"), target,
                                              dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(30000));
    EXPECT_EQ(render.exitCode(), 0);
    EXPECT_TRUE(render.readAllStandardError().isEmpty());
}

// A picture's transparent parts stay transparent: the file holds the
// picture with a soft mask, and where it is transparent the page shows what
// was drawn below it and the paper; where it is opaque, the picture.
TEST_F(PdfTest, APicturesTransparentPartsShowWhatLiesBelow)
{
    const QString target = dir.filePath(QStringLiteral("seal.pdf"));
    device->setOutputFile(target);
    printer().setForeColor(QColor(0, 0, 255));
    printer().Line(QPointF(1440, 1440), QPointF(2880, 4320), LineShape::FilledBox);
    // Transparent on its left half, opaque red on its right.
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(20, 0, 20, 40, QColor(220, 0, 0));
    printer().PaintPicture(picture, 720, 1440, 2880, 2880);
    printer().EndDoc();

    const QList<test::PdfPlacedImage> images = test::pdfImages(target);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(test::pdfImageMasked(target, images.first().object));
    const QImage page = test::pdfPage(target);
    ASSERT_FALSE(page.isNull());
    // Twips to the page's pixels at 144 dots per inch: the file's printable
    // area is the whole page.
    auto at = [&](double x, double y) { return page.pixelColor(QPoint(int(x / 10), int(y / 10))); };
    EXPECT_EQ(at(1000, 2000), QColor(Qt::white));   // paper through the picture
    EXPECT_EQ(at(1800, 2000), QColor(0, 0, 255));   // the box below it
    EXPECT_EQ(at(2800, 2000), QColor(220, 0, 0));   // the picture itself
}

// Text in any script prints in the fonts the screen falls back to, shaped
// and as wide as the screen lays it out, and reads back as the text it was;
// the fonts go in as subsets of the glyphs used.
TEST_F(PdfTest, EveryScriptPrintsAsTheScreenShowsItInFontSubsets)
{
    const QString target = dir.filePath(QStringLiteral("scripts.pdf"));
    device->setOutputFile(target);
    const QFont font(QStringLiteral("Liberation Sans"), 14);
    struct Line { const char* script; QString text; };
    const QList<Line> lines = {
        {"Latin", QStringLiteral("AVATAR Straße")},
        {"Hebrew", QStringLiteral("שלום עולם")},
        {"Arabic", QStringLiteral("مرحبا بالعالم")},
        {"emoji", QStringLiteral("Smile 😀 ☺")},
        {"CJK", QStringLiteral("东京都中央区")},
    };
    printer().setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        printer().setCurrentX(720);
        printer().setCurrentY(720 * (i + 1));
        printer().Print(lines[i].text);
    }
    printer().EndDoc();

    const QString text = test::pdfReadingText(target);
    // Each line as pdftotext places it, top to bottom.
    const QString boxes = outputOf(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-bbox-layout"), target, QStringLiteral("-")});
    QList<double> widths;
    const QRegularExpression linePattern(
        QStringLiteral("<line xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\""));
    for (auto match = linePattern.globalMatch(boxes); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        widths.append(line.captured(2).toDouble() - line.captured(1).toDouble());
    }
    ASSERT_EQ(widths.size(), lines.size()) << boxes.toStdString();

    for (int i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        SCOPED_TRACE(line.script);
        for (const QString& word : line.text.split(u' '))
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
        // The screen's layout, in points.
        QFont screen = font;
        screen.setPixelSize(1000);
        QTextLayout layout(line.text, screen);
        QTextOption option;
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine laidOut = layout.createLine();
        layout.endLayout();
        EXPECT_NEAR(widths[i], laidOut.naturalTextWidth() * 14 / 1000, 0.5);
    }

    QStringList faces;
    for (const test::PdfFont& used : test::pdfFonts(target)) {
        EXPECT_TRUE(used.embedded && used.subset && used.unicode) << used.name.toStdString();
        faces << used.name;
    }
    EXPECT_TRUE(faces.contains(QStringLiteral("LiberationSansRegular"))) << faces.join(u' ').toStdString();
    // Arabic and the emoji are drawn in the font the screen falls back to.
    EXPECT_TRUE(faces.contains(QStringLiteral("DejaVuSansBook"))) << faces.join(u' ').toStdString();
    // The whole of Liberation Sans alone takes some 190 KB.
    EXPECT_LT(QFileInfo(target).size(), 40 * 1024);
}

// What pdftotext reads of the file is each line as printed, in the order of
// the text and nothing more: ligatures, letters with their marks,
// conjuncts, vowels drawn before their consonants, boxes, and the same
// glyphs in lines of other scripts. Each line has a page of its own, as a
// name on an envelope: a reader reads a page from the right where most of
// its letters run that way.
TEST_F(PdfTest, TextReadsBackAsPrintedInEveryScript)
{
    expectEachPageReadsBackAsItsLine();
}

// On a page read from the left a reader starts a run from the right only at
// a right-to-left letter: a run that ends with a mark (and so begins with it
// on the page) with nothing from the right before it takes a right-to-left
// mark first, which reads back after it; a word that has such a letter
// before it on the line takes none.
TEST_F(PdfTest, RunsFromTheRightKeepTheirMarksOnAPageReadFromTheLeft)
{
    const QString target = dir.filePath(QStringLiteral("runs.pdf"));
    device->setOutputFile(target);
    const QFont sans(QStringLiteral("Liberation Sans"), 12);
    const struct { const char* what; QString text; QString read; } lines[] = {
        {"Latin", QStringLiteral("Notes on the household of Mr and Mrs Smith"),
         QStringLiteral("Notes on the household of Mr and Mrs Smith")},
        {"a word ending with a mark after another", QStringLiteral("عَلِيّ مُحَمَّد"),
         QStringLiteral("عَلِيّ مُحَمَّد")},
        {"a line ending with a mark", QStringLiteral("مُحَمَّد عَلِيّ"),
         QStringLiteral("مُحَمَّد عَلِيّ\u200F")},
        {"after Latin", QStringLiteral("Ali عَلِيّ"), QStringLiteral("Ali عَلِيّ\u200F")},
    };
    QList<std::pair<QFont, QString>> printed;
    for (const auto& line : lines)
        printed.append({sans, line.text});
    printLines(printed);

    const QStringList read = test::pdfPageTexts(target).value(0).split(u'\n');
    ASSERT_EQ(read.size(), std::size(lines)) << read.join(u'\n').toStdString();
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], lines[i].read.normalized(QString::NormalizationForm_C)) << lines[i].what;
}

// A reader counts right-to-left marks among the letters read from the
// right: a page whose letters read from either side are as many keeps none
// of the marks, which would turn it around and be read as stray marks
// after its words.
TEST_F(PdfTest, MarksNeverTurnAPageAround)
{
    const QString target = dir.filePath(QStringLiteral("even.pdf"));
    device->setOutputFile(target);
    printLines({{QFont(QStringLiteral("Liberation Sans"), 12), QStringLiteral("Ali عَلِيّ")}});

    const QString read = test::pdfPageTexts(target).value(0);
    EXPECT_TRUE(read.startsWith(QStringLiteral("Ali "))) << read.toStdString();
    EXPECT_FALSE(read.contains(QChar(0x200F))) << read.toStdString();
}

// The font programs a PDF file of ours embeds, as a reader unpacks them.
QList<QByteArray> embeddedPrograms(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString pdf = QString::fromLatin1(file.readAll());
    QList<QByteArray> programs;
    static const QRegularExpression reference(QStringLiteral("/FontFile[23] (\\d+) 0 R"));
    for (auto it = reference.globalMatch(pdf); it.hasNext();) {
        const QRegularExpressionMatch stream =
            QRegularExpression(QStringLiteral("\\n%1 0 obj\\n<<[^>]*/Length (\\d+) >>\\nstream\\n")
                                   .arg(it.next().captured(1)))
                .match(pdf);
        if (!stream.hasMatch())
            continue;
        // Deflated data as qUncompress takes it: after a guess at its size.
        const QByteArray packed = QByteArray("\x00\x01\x00\x00", 4)
                                  + pdf.mid(stream.capturedEnd(), stream.captured(1).toInt()).toLatin1();
        programs.append(qUncompress(packed));
    }
    return programs;
}

// The ink of a band of a picture: its dark pixels, cut to where they lie.
QImage inkIn(const QImage& picture, const QRect& band)
{
    const QImage gray = picture.copy(band).convertToFormat(QImage::Format_Grayscale8);
    QRect inked;
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            if (gray.constScanLine(y)[x] < 128)
                inked |= QRect(x, y, 1, 1);
    return gray.copy(inked);
}

// The share of the ink of one picture that has no ink of the other within
// two pixels of it, each taken from the top left corner of its ink.
double strayInk(const QImage& ink, const QImage& other)
{
    int dark = 0;
    int stray = 0;
    auto inkAt = [&other](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (other.rect().contains(x + dx, y + dy)
                    && other.constScanLine(y + dy)[x + dx] < 128)
                    return true;
        return false;
    };
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (ink.constScanLine(y)[x] < 128) {
                ++dark;
                stray += inkAt(x, y) ? 0 : 1;
            }
    return dark ? double(stray) / dark : 1.0;
}

// A font from the test data that the font set leaves out, for as long as
// it is kept.
class ApplicationFont
{
public:
    explicit ApplicationFont(const QString& file)
        : mId(QFontDatabase::addApplicationFont(QStringLiteral(PENDREL_TESTDATA "/fonts/") + file))
    {
    }
    ~ApplicationFont() { QFontDatabase::removeApplicationFont(mId); }
    bool loaded() const { return mId >= 0; }

private:
    int mId;
};

// Every glyph prints as the screen draws it, whether the font comes with
// its glyphs built of others (TrueType accents) or with CFF outlines found
// by CID: in Poppler, which takes a CID for the glyph's number, and in
// Ghostscript, which looks it up in the font's charset.
TEST_F(PdfTest, GlyphsPrintAsTheScreenDrawsThemInEveryReader)
{
    const ApplicationFont renumbered(QStringLiteral("TestCJKCids.otf"));
    ASSERT_TRUE(renumbered.loaded());
    const QString target = dir.filePath(QStringLiteral("glyphs.pdf"));
    device->setOutputFile(target);
    const struct { const char* what; QString family; QString text; } lines[] = {
        {"accents built of other glyphs", QStringLiteral("DejaVu Sans"),
         QStringLiteral("Zoë Müller Žőǅ")},
        {"CFF, CIDs the glyphs' numbers", QStringLiteral("Test CJK"), QStringLiteral("王小明 北京市")},
        {"CFF, CIDs not the glyphs' numbers", QStringLiteral("Test CJK CIDs"),
         QStringLiteral("王小明 北京市")},
    };
    // 20 points, a line each half inch: 40 and 72 pixels at 144 dots per
    // inch.
    QList<std::pair<QFont, QString>> printed;
    for (const auto& line : lines)
        printed.append({QFont(line.family, 20), line.text});
    printLines(printed);

    for (const test::PdfReader reader : {test::PdfReader::Poppler, test::PdfReader::Ghostscript}) {
        const QImage page = test::pdfPage(target, reader);
        ASSERT_FALSE(page.isNull());
        for (int i = 0; i < int(std::size(lines)); ++i) {
            SCOPED_TRACE(std::string(lines[i].what)
                         + (reader == test::PdfReader::Poppler ? " in Poppler" : " in Ghostscript"));
            QImage screen(page.width(), 72, QImage::Format_RGB32);
            screen.fill(Qt::white);
            QFont font(lines[i].family);
            font.setPixelSize(40);
            QPainter painter(&screen);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(72, 56), lines[i].text);
            painter.end();
            const QImage onPaper = inkIn(page, QRect(0, 72 * (i + 1) - 4, page.width(), 72));
            const QImage shown = inkIn(screen, screen.rect());
            EXPECT_LT(strayInk(onPaper, shown), 0.05);
            EXPECT_LT(strayInk(shown, onPaper), 0.05);
        }
    }
}

// The fonts go in cut down to the glyphs the pages use and the empty one,
// however high their numbers in the whole font.
TEST_F(PdfTest, EmbeddedFontsHoldOnlyTheGlyphsUsed)
{
    const QString target = dir.filePath(QStringLiteral("cut.pdf"));
    device->setOutputFile(target);
    const struct { QString family; QString text; int glyphs; } lines[] = {
        {QStringLiteral("Liberation Sans"), QStringLiteral("Hello"), 4},
        {QStringLiteral("Test CJK"), QStringLiteral("北京市"), 3},
    };
    QList<std::pair<QFont, QString>> printed;
    for (const auto& line : lines)
        printed.append({QFont(line.family, 12), line.text});
    printLines(printed);

    const QList<QByteArray> programs = embeddedPrograms(target);
    ASSERT_EQ(programs.size(), qsizetype(std::size(lines)));
    for (int i = 0; i < int(std::size(lines)); ++i) {
        SCOPED_TRACE(lines[i].family.toStdString());
        const QByteArray maxp = QRawFont(programs[i], 12).fontTable("maxp");
        ASSERT_GE(maxp.size(), 6);
        EXPECT_EQ(qFromBigEndian<quint16>(maxp.constData() + 4), lines[i].glyphs + 1);
    }
    EXPECT_EQ(test::pdfReadingText(target).trimmed(), QStringLiteral("Hello\n北京市"));
}

// A character that only a colour bitmap font has prints as its picture, in
// colour and where the screen shows it, and reads back as itself.
TEST_F(PdfTest, ColourEmojiPrintAsPictures)
{
    const QString target = dir.filePath(QStringLiteral("emoji.pdf"));
    device->setOutputFile(target);
    printer().setForeColor(Qt::black);
    printer().setFont(QFont(QStringLiteral("Liberation Sans"), 24));
    printer().setCurrentX(1440);
    printer().setCurrentY(1440);
    printer().Print(QStringLiteral("Pizza 🍕 👍👍"));
    printer().EndDoc();

    EXPECT_EQ(test::pdfReadingText(target).trimmed(), QStringLiteral("Pizza 🍕 👍👍"));
    const QRectF pizza = test::pdfWordBox(target, QStringLiteral("🍕"));
    ASSERT_FALSE(pizza.isEmpty());
    // A slice of pizza: much of its box in colour, where the word beside it
    // has none.
    const test::PdfInk ink = test::pdfInkIn(target, pizza);
    const double pixels = pizza.width() * pizza.height() * 4;
    EXPECT_GT(ink.coloured, pixels / 5) << ink.coloured << " of " << pixels;
    EXPECT_EQ(test::pdfInkIn(target, test::pdfWordBox(target, QStringLiteral("Pizza"))).coloured, 0);
}

TEST_F(PdfTest, AnUnwritableTargetFailsAtTheEndAndLeavesNoFile)
{
    // A folder that is not there, and a "folder" that is a file.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString targets[] = {dir.filePath(QStringLiteral("missing/labels.pdf")),
                               dir.filePath(QStringLiteral("blocker/labels.pdf"))};
    for (const QString& target : targets) {
        device->setOutputFile(target);
        printer().Print(QStringLiteral("lost"));
        EXPECT_EQ(raisedBy([] { printer().EndDoc(); }), 75) << target.toStdString();
        EXPECT_FALSE(printer().printing());  // the document is over
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")});

    // The next document goes where it should.
    device->setOutputFile(dir.filePath(QStringLiteral("next.pdf")));
    printer().Print(QStringLiteral("kept"));
    printer().EndDoc();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("next.pdf"))));
}

TEST_F(PdfTest, AFolderThatRefusesTheUserFailsWithPermissionDenied)
{
    // Root is not stopped by permissions: an ordinary user prints in a child.
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    device->setOutputFile(folder + QStringLiteral("/labels.pdf"));

    const int raised = test::runAsOrdinaryUser(folder, [] {
        return raisedBy([] {
            printer().Print(QStringLiteral("refused"));
            printer().EndDoc();
        });
    });
    EXPECT_EQ(raised, 70);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PdfTest, AFullDiskFailsWithDiskFullAndLeavesNoFile)
{
    const QString folder = dir.filePath(QStringLiteral("small"));
    device->setOutputFile(folder + QStringLiteral("/labels.pdf"));
    const int raised = test::runOnSmallFileSystem(folder, 16, [&] {
        // A picture too big for the disk, drawn on a page.
        QImage noise(600, 600, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        printer().PaintPicture(noise, 0, 0, 7200, 7200);
        const int error = raisedBy([] { printer().EndDoc(); });
        return QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty() ? error : 1;
    });
    if (raised < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(raised, 61) << "1: a file was left behind";
}

} // namespace
