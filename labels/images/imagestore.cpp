/*
 * Keeps the image library's database: pictures, categories, and the ImageCategory rows that link
 * them. Adding a picture takes two calls in order: prepareLibraryPicture writes a size-limited
 * copy to a file, and SaveImageToBlob reads that file into a row and files it under a category.
 * Going back, SaveBlobtoFile writes a stored picture out to a file. Most functions work on a
 * connection the caller opened with openImagesDatabase, while SaveBlobtoFile opens its own.
 * Changes that touch several rows together run in one transaction.
 */
#include "labels/images/imagestore.h"

#include "data/folders/databasefolders.h"
#include "data/schema/schema.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/image/picture.h"
#include "platform/runtime/numbers.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr int kFileAccessError = 75;

// Whether any part of the picture lets the paper show through.
bool hasTransparentParts(const QImage& pixels)
{
    if (!pixels.hasAlphaChannel())
        return false;
    // An alpha channel alone proves nothing, so the pixels are looked at. The conversion gives one
    // 32-bit QRgb per pixel whatever the source format, which the cast below relies on.
    const QImage argb = pixels.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 255)
                return true;
    }
    return false;
}

// QSaveFile puts the new file in place only at commit, so a failed write leaves an existing file
// at the path as it was.
void savePng(const QImage& pixels, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !QImageWriter(&file, "png").write(pixels)
        || !file.commit())
        raiseError(kFileAccessError);
}

int wholePixels(double value)
{
    return static_cast<int>(roundHalfEven(value));
}

// Runs a query and collects its rows in query order. The SQL must name its columns "number" and
// "text", as the aliases in the callers do; a null text becomes an empty string.
QList<LibraryEntry> entries(dao::Database& db, const QString& sql, const QList<dao::Value>& params)
{
    QList<LibraryEntry> result;
    dao::Recordset rows = db.openRecordset(sql, dao::RecordsetType::Snapshot, params);
    for (; !rows.eof(); rows.moveNext())
        result.append({int32_t(rows.field(u"number"_s).toLongLong()),
                       rows.field(u"text"_s).toStringOrEmpty()});
    return result;
}

} // namespace

// Limits the longer side to kLibraryPictureSide and keeps the proportions; a picture already
// within the limit is never enlarged. If the limit were 1000, 4000 by 2000 would have ratio 2 and
// become 1000 by 500. A square takes the last branch, where ratio 1 gives both sides the limit.
QSize librarySize(QSize picture)
{
    const int width = picture.width();
    const int height = picture.height();
    if (width <= kLibraryPictureSide && height <= kLibraryPictureSide)
        return picture;
    const double ratio = double(width) / double(height);
    if (width > height)
        return {kLibraryPictureSide, wholePixels(kLibraryPictureSide / ratio)};
    return {wholePixels(ratio * kLibraryPictureSide), kLibraryPictureSide};
}

QSize fittedSize(QSize picture, QSize box)
{
    // The box's proportion in single precision, as the comparison was made.
    const float boxRatio = float(box.width()) / float(box.height());
    // The wider shape decides which side fills the box. For a box of 200 by 100 (ratio 2), a
    // picture of 400 by 100 has ratio 4 and becomes 200 by 50, while one of 50 by 50 has ratio 1
    // and grows to 100 by 100. The ratio is narrowed to float only for the comparison; the sizes
    // use the double. Both heights must be above zero.
    const double ratio = double(picture.width()) / double(picture.height());
    if (float(ratio) > boxRatio)
        return {box.width(), wholePixels(box.width() / ratio)};
    return {wholePixels(ratio * box.height()), box.height()};
}

QString imageNameFor(const QString& fileName)
{
    return ParseDir(fileName, u"nameonly"_s);
}

dao::Database openImagesDatabase()
{
    const QString path = GetImagesDatabase();
    if (path.isEmpty())
        raiseError(53);   // File not found: the program is ending
    dao::Database db(path);
    // Damage at the root of a table would show as an empty library: it is
    // told as damage of this file, which has it repaired.
    if (!db.rootPagesReadable())
        throw AppError(dao::UnrecognizedFormat,
                       dao::daoErrorText(dao::UnrecognizedFormat, path), path);
    // This comes after the damage check, so a file that fails the check is not touched by the
    // table setup.
    schema::ensureImagesTables(db);
    return db;
}

// Returns false when the source is not a usable picture, which lets the caller carry on with other
// files; a failure to write the PNG copy raises an error instead. The component is reset first, so
// one object can serve for several pictures.
bool prepareLibraryPicture(Picture& component, const QString& source, const QString& jpegPath)
{
    component.reset();
    if (!component.load(source) || component.width() == 0)
        return false;
    const QSize stored = librarySize(component.size());
    if (stored != component.size())
        component.resize(stored.width(), stored.height());
    const QImage pixels = component.image();
    if (pixels.isNull())
        return false;   // a header that promised a picture its data does not hold
    // JPEG has no transparency, so a picture with any see-through pixel is written as PNG, even
    // though the path is called jpegPath. Code that reads the stored bytes must therefore not
    // assume JPEG.
    if (hasTransparentParts(pixels))
        savePng(pixels, jpegPath);
    else
        component.saveJpeg(jpegPath, kLibraryJpegQuality);
    return true;
}

// Returns the image's number, whether the row is new or was there already. The bytes come from
// jpegPath, but the library name comes from fileName, the file the user picked.
int32_t SaveImageToBlob(dao::Database& db, const QString& fileName, const QString& jpegPath,
                        int32_t category, QString& skippedImages)
{
    int32_t result = 0;
    runProcedure(u"SaveImageToBlob", u"frmImageLibrary", [&](Steps& step) {
        QByteArray bytes;
        QString name;
        bool stored = false;
        step(10, [&] {
            QFile file(jpegPath);
            if (!file.open(QIODevice::ReadOnly))
                raiseError(53);   // File not found
            bytes = file.readAll();
        });
        step(20, [&] { name = imageNameFor(fileName); });
        step(30, [&] {
            dao::Recordset found = db.openRecordset(
                u"select ImageNumber, imagename from Image where imagename = ?"_s,
                dao::RecordsetType::Snapshot, {name});
            // A name already in the library is not stored again: it is added to skippedImages, one
            // name to a line, and the existing number is used. The filing step below still runs,
            // so adding a known picture under another category files the old row there.
            stored = !found.eof();
            if (stored) {
                skippedImages += found.field(u"imagename"_s).toStringOrEmpty() + u'\n';
                result = int32_t(found.field(u"ImageNumber"_s).toLongLong());
            }
        });
        if (!stored) {
            step(40, [&] {
                // The row and its key in one transaction: no other add comes
                // between them.
                dao::TransactionGuard transaction(db);
                db.execute(u"insert into Image (imagename, blob, FileSize) values (?, ?, ?)"_s,
                           {name, bytes, qint64(bytes.size())});
                const int32_t key = GetNextImageId(db);
                transaction.commit();
                // The result is set only after the commit, so a failed insert or commit leaves it
                // 0 and nothing is filed.
                result = key;
            });
        }
        // A category below 1 is no real category, so the picture is stored without being filed.
        if (category >= 1 && result > 0) {
            step(50, [&] {
                dao::Recordset filed = db.openRecordset(
                    u"select ImageNumber from ImageCategory where ImageNumber = ? and "
                    "CategoryNumber = ?"_s,
                    dao::RecordsetType::Snapshot, {result, category});
                // The pair is looked up first so that adding the same picture to the same category
                // twice leaves one link row, and the image is listed there once.
                if (filed.eof())
                    db.execute(u"insert into ImageCategory (ImageNumber, CategoryNumber) "
                               "values (?, ?)"_s,
                               {result, category});
            });
        }
    });
    return result;
}

// Despite its name this gives the key of the row just inserted, not a coming one. It must follow
// the insert on the same connection, before another insert.
int32_t GetNextImageId(dao::Database& db)
{
    return int32_t(db.lastInsertedKey());
}

QByteArray storedJpeg(dao::Database& db, int32_t imageNumber)
{
    dao::Recordset row = db.openRecordset(
        u"select blob, FileSize from Image where ImageNumber = ?"_s, dao::RecordsetType::Snapshot,
        {imageNumber});
    if (row.eof())
        return {};
    const dao::Value blob = row.field(u"blob"_s);
    const dao::Value size = row.field(u"FileSize"_s);
    QByteArray bytes = blob.isNull() ? QByteArray() : blob.toBinary();
    // FileSize cuts off bytes beyond the picture's own length: a blob of 1000 bytes with FileSize
    // 900 yields the first 900. A larger FileSize changes nothing, a negative one gives an empty
    // result, and a null one keeps the whole blob.
    if (!size.isNull())
        bytes.truncate(qMax<qint64>(0, size.toLongLong()));
    return bytes;
}

// A number without a row is no error here: it writes an empty file, and the reader finds no
// picture in it. A short write does raise the file access error.
void SaveBlobtoFile(int32_t imageNumber, const QString& path)
{
    dao::Database db = openImagesDatabase();
    const QByteArray bytes = storedJpeg(db, imageNumber);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseError(kFileAccessError);
}

QList<LibraryEntry> imagesIn(dao::Database& db, int32_t category)
{
    const QString select =
        u"select Image.imagename as text, Image.ImageNumber as number from Image"_s;
    // The two special values are sorted out before the number is used as a real category. An image
    // filed in two categories appears under both, but once in the full list, which does not join
    // ImageCategory.
    if (category == kAllCategories)
        return entries(db, select + u" order by imagename"_s, {});
    if (category == kUnfiledImages)
        return entries(db,
                       select + u" where ImageNumber not in (select distinct ImageNumber from "
                                "ImageCategory) order by imagename"_s,
                       {});
    return entries(db,
                   select + u", ImageCategory where Image.ImageNumber = ImageCategory.ImageNumber"
                            " and ImageCategory.CategoryNumber = ? order by imagename"_s,
                   {category});
}

QList<LibraryEntry> categoriesOf(dao::Database& db)
{
    return entries(db,
                   u"select CategoryNumber as number, Description as text from Category "
                   "order by Description"_s,
                   {});
}

QList<int32_t> imageCategories(dao::Database& db, int32_t imageNumber)
{
    QList<int32_t> result;
    dao::Recordset rows = db.openRecordset(
        u"select CategoryNumber from ImageCategory where ImageNumber = ?"_s,
        dao::RecordsetType::Snapshot, {imageNumber});
    for (; !rows.eof(); rows.moveNext())
        result.append(int32_t(rows.field(u"CategoryNumber"_s).toLongLong()));
    return result;
}

// The links go with their image, and the whole list shares one transaction, so that a failure part
// way is not committed as a half-done deletion.
void deleteImages(dao::Database& db, const QList<int32_t>& imageNumbers)
{
    dao::TransactionGuard transaction(db);
    for (int32_t number : imageNumbers) {
        db.execute(u"delete from ImageCategory where ImageNumber = ?"_s, {number});
        db.execute(u"delete from Image where ImageNumber = ?"_s, {number});
    }
    transaction.commit();
}

void refileImage(dao::Database& db, int32_t imageNumber, const QList<int32_t>& categories,
                 const QString& name)
{
    dao::TransactionGuard transaction(db);
    // The old links are removed and the chosen ones written afresh, instead of working out the
    // difference. An image filed in 2 and 5 and now given 5 and 7 loses both rows and gets two new
    // ones.
    db.execute(u"delete from ImageCategory where ImageNumber = ?"_s, {imageNumber});
    for (int32_t category : categories)
        db.execute(u"insert into ImageCategory (ImageNumber, CategoryNumber) values (?, ?)"_s,
                   {imageNumber, category});
    // A name of blanks only counts as empty, and the stored name stays; otherwise it is saved
    // without its outer spaces.
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        db.execute(u"update Image set imagename = ? where ImageNumber = ?"_s,
                   {trimmed, imageNumber});
    transaction.commit();
}

int32_t addCategory(dao::Database& db, const QString& description)
{
    dao::TransactionGuard transaction(db);
    db.execute(u"insert into Category (Description) values (?)"_s, {description});
    // The key is read inside the transaction, straight after the insert it belongs to.
    const auto key = int32_t(db.lastInsertedKey());
    transaction.commit();
    return key;
}

// Links hold the category's number, so a new description leaves the filing as it is.
void renameCategory(dao::Database& db, int32_t category, const QString& description)
{
    db.execute(u"update Category set Description = ? where CategoryNumber = ?"_s,
               {description, category});
}

// Only the category and its links go; the images stay. One that was filed nowhere else then turns
// up under kUnfiledImages.
void deleteCategory(dao::Database& db, int32_t category)
{
    dao::TransactionGuard transaction(db);
    db.execute(u"delete from Category where CategoryNumber = ?"_s, {category});
    db.execute(u"delete from ImageCategory where CategoryNumber = ?"_s, {category});
    transaction.commit();
}

} // namespace pendrel
