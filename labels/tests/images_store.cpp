// The image library's store: the sizes pictures are stored and shown at,
// names taken from files, the one image per name, filings, the bytes written
// back, fitted previews, and numbers that deletions never bring back.

#include "imagesfixture.h"

#include "labels/images/imagepreview.h"
#include "platform/dao/schemaeditor.h"
#include "platform/image/picture.h"

#include <QLabel>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::ImageLibraryTest;
using test::jpegQuality;
using test::scriptedPrompts;

TEST(ImageSizes, StoredAtMost800PixelsASideAndFittedToFillABox)
{
    const struct
    {
        QSize picture;
        QSize stored;
    } stored[] = {
        {{1600, 1201}, {800, 600}},   // 599.5 rounds to the even 600
        {{801, 400}, {800, 400}},
        {{400, 801}, {400, 800}},
        {{1000, 1000}, {800, 800}},
        {{3000, 2000}, {800, 533}},
        {{800, 600}, {800, 600}},
        {{12, 7}, {12, 7}},
    };
    for (const auto& c : stored)
        EXPECT_EQ(librarySize(c.picture), c.stored) << c.picture.width() << "x" << c.picture.height();

    const struct
    {
        QSize picture;
        QSize box;
        QSize fitted;
    } fitted[] = {
        {{800, 400}, {249, 249}, {249, 124}},   // 124.5 rounds to the even 124
        {{400, 800}, {249, 249}, {124, 249}},
        {{100, 50}, {249, 249}, {249, 124}},    // enlarged
        {{300, 300}, {249, 249}, {249, 249}},
        {{800, 600}, {265, 249}, {265, 199}},
    };
    for (const auto& c : fitted)
        EXPECT_EQ(fittedSize(c.picture, c.box), c.fitted)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(ImageNames, AreTheFileNameCutAtItsFirstDot)
{
    EXPECT_EQ(imageNameFor(u"/home/pat/Pictures/Harbour.Night.png"_s), u"Harbour"_s);
    EXPECT_EQ(imageNameFor(u"Harbour.Night.png"_s), u"Harbour"_s);
    EXPECT_EQ(imageNameFor(u"Lighthouse"_s), u"Lighthouse"_s);
    EXPECT_EQ(imageNameFor(u"Tom's boat.jpg"_s), u"Tom's boat"_s);
}

// Every format the dialog offers, and a photograph that is already small
// enough, comes out a JPEG of quality 90 at the library's size.
TEST_F(ImageLibraryTest, PreparedPicturesAreJpegsOfQuality90AtTheLibrarySize)
{
    const struct
    {
        const char* name;
        QSize size;
        QSize stored;
    } cases[] = {
        {"wide.png", {1600, 1201}, {800, 600}},
        {"tall.gif", {400, 801}, {400, 800}},
        {"photo.jpg", {3000, 2000}, {800, 533}},
        {"small.bmp", {800, 600}, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = picture(QString::fromLatin1(c.name), c.size.width(), c.size.height());
        const QString jpeg = mPictures.filePath(u"prepared.jpg"_s);
        Picture component;
        ASSERT_TRUE(prepareLibraryPicture(component, source, jpeg));
        QFile file(jpeg);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(QImageReader(jpeg).format(), "jpeg");
        EXPECT_EQ(QImage::fromData(bytes).size(), c.stored);
        EXPECT_EQ(jpegQuality(bytes), 90);
    }

    // What is not a picture, or no longer there, is not prepared.
    Picture component;
    const QString jpeg = mPictures.filePath(u"nothing.jpg"_s);
    EXPECT_FALSE(prepareLibraryPicture(component, notAPicture(u"list.png"_s), jpeg));
    EXPECT_FALSE(prepareLibraryPicture(component, mPictures.filePath(u"gone.png"_s), jpeg));
    EXPECT_FALSE(QFile::exists(jpeg));
}

// A picture with transparent parts keeps them at the library's size, which
// a JPEG cannot: it is stored as a PNG. One whose every pixel is opaque is a
// JPEG of quality 90 as any other, though its file could hold transparency.
TEST_F(ImageLibraryTest, APictureWithTransparentPartsKeepsThem)
{
    const struct
    {
        const char* name;
        bool transparentGround;
        const char* format;
    } cases[] = {{"seal.png", true, "png"}, {"opaque.png", false, "jpeg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage drawn(1600, 1200, QImage::Format_ARGB32);
        drawn.fill(c.transparentGround ? QColor(Qt::transparent) : QColor(Qt::white));
        QPainter(&drawn).fillRect(600, 400, 400, 400, QColor(30, 90, 160));
        const QString source = mPictures.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(drawn.save(source, "PNG"));

        const int32_t number = store(source);
        const QString back = mPictures.filePath(u"back.jpg"_s);
        SaveBlobtoFile(number, back);
        EXPECT_EQ(QImageReader(back).format(), c.format);
        const QImage stored(back);
        ASSERT_EQ(stored.size(), QSize(800, 600));
        EXPECT_EQ(stored.pixelColor(10, 10).alpha(), c.transparentGround ? 0 : 255);
        EXPECT_EQ(stored.pixelColor(400, 300).alpha(), 255);
        if (c.transparentGround) {
            EXPECT_EQ(stored.pixelColor(400, 300), QColor(30, 90, 160));
        }
    }
}

// One image per name, letter case aside: a second file of that name stores
// nothing, is named among the skipped and is still filed, once.
TEST_F(ImageLibraryTest, AStoredNameIsSkippedButStillFiledOnce)
{
    dao::Database db = images();
    const int32_t birds = addCategory(db, u"Birds"_s);
    const int32_t sea = addCategory(db, u"Sea"_s);
    const QString jpeg = mPictures.filePath(u"prepared.jpg"_s);
    Picture component;
    QString skipped;

    ASSERT_TRUE(prepareLibraryPicture(component, picture(u"Harbour.Night.png"_s, 300, 200), jpeg));
    const int32_t harbour = SaveImageToBlob(db, u"Harbour.Night.png"_s, jpeg, birds, skipped);
    EXPECT_GT(harbour, 0);
    EXPECT_EQ(skipped, QString());

    ASSERT_TRUE(prepareLibraryPicture(component, picture(u"HARBOUR.gif"_s, 50, 50), jpeg));
    for (int32_t category : {birds, sea, 0}) {
        SCOPED_TRACE(category);
        EXPECT_EQ(SaveImageToBlob(db, u"HARBOUR.gif"_s, jpeg, category, skipped), harbour);
    }
    EXPECT_EQ(skipped, u"Harbour\nHarbour\nHarbour\n"_s);
    EXPECT_EQ(imageNames(), QStringList{u"Harbour"_s});
    EXPECT_EQ(storedImage(harbour).size(), QSize(300, 200));   // not replaced
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{{harbour, birds}, {harbour, sea}}));
}

// The bytes come back exactly as stored; a number without a row writes an
// empty file over what lay there.
TEST_F(ImageLibraryTest, SaveBlobtoFileWritesTheStoredBytesOrAnEmptyFile)
{
    const int32_t number = store(picture(u"Dunes.png"_s, 900, 500));
    QFile prepared(mPictures.filePath(u"prepared.jpg"_s));
    ASSERT_TRUE(prepared.open(QIODevice::ReadOnly));
    const QByteArray bytes = prepared.readAll();

    const QString out = mPictures.filePath(u"out.jpg"_s);
    SaveBlobtoFile(number, out);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    written.close();

    dao::Database db = images();
    dao::Recordset row = db.openRecordset(u"select FileSize from Image where ImageNumber = ?"_s,
                                          dao::RecordsetType::Snapshot, {number});
    EXPECT_EQ(row.field(u"FileSize"_s).toLongLong(), bytes.size());

    SaveBlobtoFile(number + 100, out);
    EXPECT_EQ(QFileInfo(out).size(), 0);
}

// A deleted number is never handed out again, not even the highest.
TEST_F(ImageLibraryTest, TwoImagesNeverShareANumberAfterDeletions)
{
    const int32_t a = store(picture(u"a.png"_s, 20, 20));
    const int32_t b = store(picture(u"b.png"_s, 20, 20));
    dao::Database db = images();
    deleteImages(db, {b});
    const int32_t c = store(picture(u"c.png"_s, 20, 20));
    deleteImages(db, {a, c});
    const int32_t d = store(picture(u"d.png"_s, 20, 20));
    EXPECT_EQ((QList<int32_t>{a, b, c, d}), (QList<int32_t>{1, 2, 3, 4}));
}

// A library file without the tables gets them when it is first opened.
TEST_F(ImageLibraryTest, AFileWithoutTheTablesGetsThemOnFirstOpen)
{
    ASSERT_TRUE(QFile::remove(imagesPath()));
    dao::Database::create(imagesPath()).close();
    const int32_t number = store(picture(u"Pier.png"_s, 40, 30));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(imageNames(), QStringList{u"Pier"_s});
}

// Deleting images takes their filings with them; deleting a category
// unfiles the images that had no other.
TEST_F(ImageLibraryTest, DeletionsTakeTheirFilingsAlong)
{
    dao::Database db = images();
    const int32_t birds = addCategory(db, u"Birds"_s);
    const int32_t sea = addCategory(db, u"Sea"_s);
    const int32_t gull = store(picture(u"Gull.png"_s, 20, 20), birds);
    const int32_t tern = store(picture(u"Tern.png"_s, 20, 20), birds);
    refileImage(db, tern, {birds, sea}, QString());
    const int32_t wave = store(picture(u"Wave.png"_s, 20, 20), sea);

    deleteImages(db, {gull});
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{{tern, birds}, {tern, sea}, {wave, sea}}));
    deleteCategory(db, sea);
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{{tern, birds}}));
    const QList<LibraryEntry> unfiled = imagesIn(db, kUnfiledImages);
    ASSERT_EQ(unfiled.size(), 1);
    EXPECT_EQ(unfiled.first().text, u"Wave"_s);
}

// Refiling writes the new filing and the name in one go: a failure half way
// leaves the old filing and name whole.
TEST_F(ImageLibraryTest, ARefilingThatFailsLeavesTheOldFilingWhole)
{
    dao::Database db = images();
    const int32_t birds = addCategory(db, u"Birds"_s);
    const int32_t sea = addCategory(db, u"Sea"_s);
    const int32_t coast = addCategory(db, u"Coast"_s);
    const int32_t tern = store(picture(u"Tern.png"_s, 20, 20), birds);
    db.execute(u"create trigger refuse before insert on ImageCategory when new.CategoryNumber = %1 "
               "begin select raise(abort, 'refused'); end"_s.arg(coast));

    EXPECT_THROW(refileImage(db, tern, {sea, coast}, u"Arctic tern"_s), AppError);
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{{tern, birds}}));
    EXPECT_EQ(imageNames(), QStringList{u"Tern"_s});
}

// The preview fills the box's width or height; number 0 and a picture that
// cannot be read leave the box as it was.
TEST_F(ImageLibraryTest, PreviewsFillTheBoxOrLeaveItAlone)
{
    const int32_t wide = store(picture(u"Wide.png"_s, 800, 400));
    const int32_t small = store(picture(u"Small.png"_s, 100, 50));
    dao::Database db = images();
    db.execute(u"insert into Image (imagename, blob, FileSize) values (?, ?, ?)"_s,
               {QString(u"Broken"_s), QByteArray("not a jpeg"), 10});
    const auto broken = int32_t(db.lastInsertedKey());

    QLabel box;
    box.resize(249, 249);
    EXPECT_EQ(fittedPreview(wide, box.size()).size(), QSize(249, 124));
    EXPECT_EQ(fittedPreview(small, box.size()).size(), QSize(249, 124));
    EXPECT_EQ(jpegQuality(fittedPreviewJpeg(wide, box.size())), 97);

    const QPixmap before(10, 10);
    box.setPixmap(before);
    for (int32_t number : {0, broken, 999}) {
        SCOPED_TRACE(number);
        LoadImageFromLibrary(&box, number);
        EXPECT_EQ(box.pixmap().cacheKey(), before.cacheKey());
    }
    LoadImageFromLibrary(&box, small);
    EXPECT_EQ(box.pixmap().size(), QSize(249, 124));
}

// A failure while storing goes to the error report; leaving then stores
// nothing and answers 0.
TEST_F(ImageLibraryTest, AFailedStoreIsReportedAndLeavesNothingHalfWritten)
{
    dao::Database db = images();
    db.execute(u"create trigger refuse before insert on Image "
               "begin select raise(abort, 'refused'); end"_s);
    const QString jpeg = mPictures.filePath(u"prepared.jpg"_s);
    Picture component;
    ASSERT_TRUE(prepareLibraryPicture(component, picture(u"Pier.png"_s, 40, 30), jpeg));
    QString skipped;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_EQ(SaveImageToBlob(db, u"Pier.png"_s, jpeg, 0, skipped), 0);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"SaveImageToBlob"_s));
    EXPECT_EQ(imageNames(), QStringList());
}

} // namespace
} // namespace pendrel
