#pragma once

#include "platform/dao/database.h"

#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

namespace pendrel {

class Picture;

// The image library: pictures for labels and envelopes kept in Images.mdb
// beside the main database (tables Image, Category and ImageCategory). Every
// stored picture is of at most 800 pixels a side: a JPEG, or a PNG where it
// has transparent parts, which JPEG cannot keep. Readers tell the two apart
// by their contents.

// The longest side a stored picture may have.
inline constexpr int kLibraryPictureSide = 800;
// JPEG qualities: of a stored picture, and of a preview fitted into a box.
inline constexpr int kLibraryJpegQuality = 90;
inline constexpr int kPreviewJpegQuality = 97;

// Numbers of the category list's own entries.
inline constexpr int32_t kAllCategories = 0;
inline constexpr int32_t kEditCategories = -1;
inline constexpr int32_t kUnfiledImages = -2;

// An image or a category as the lists show it: its number and its text.
struct LibraryEntry
{
    int32_t number = 0;
    QString text = {};
};

// The size a picture is stored at: a side above 800 pixels brings the longer
// side to 800 and the other in proportion, rounded half to even; a picture
// within 800 by 800 keeps its size.
QSize librarySize(QSize picture);

// The size that fills a box's width or height with the picture, keeping its
// proportions; it enlarges as well as reduces.
QSize fittedSize(QSize picture, QSize box);

// An image's name for a picture file: its name without folder, cut at its
// first dot ("Harbour.Night.png" is "Harbour").
QString imageNameFor(const QString& fileName);

// The image database on the path GetImagesDatabase gives, with its tables
// made when the file lacks them. A file whose tables cannot even begin to be
// read raises 3343 with the file as its source (the damage is then told and
// repaired).
dao::Database openImagesDatabase();

// Prepares a picture file for the library: reads it into the component,
// brings it to the library's size and writes it as a JPEG of quality 90 to
// jpegPath, or as a PNG when it has transparent parts. False, writing
// nothing, when the file cannot be read as a picture.
bool prepareLibraryPicture(Picture& component, const QString& source, const QString& jpegPath);

// Stores the prepared JPEG under the name that the chosen file gives, and
// files it in the category when that is 1 or more. An image of that name
// (letter case aside) already stored is kept as it is: its name and a line
// break go to skippedImages and its number is returned, and it is still
// filed in the category. The number of the stored image; 0 when storing
// failed and the user chose to leave (failures go to ErrorProc).
int32_t SaveImageToBlob(dao::Database& db, const QString& fileName, const QString& jpegPath,
                        int32_t category, QString& skippedImages);

// The key of the image row just added on this database's connection.
int32_t GetNextImageId(dao::Database& db);

// Writes the stored picture of the image to the path, replacing any file there;
// an image number without a row leaves an empty file. Opens the image
// database itself; failures reach the caller.
void SaveBlobtoFile(int32_t imageNumber, const QString& path);

// The stored picture of the image; empty when there is no such row.
QByteArray storedJpeg(dao::Database& db, int32_t imageNumber);

// The images of a category list entry by name: every image (0), those in no
// category (-2), or those filed in that category.
QList<LibraryEntry> imagesIn(dao::Database& db, int32_t category);

// Every category in order of its description.
QList<LibraryEntry> categoriesOf(dao::Database& db);

// The numbers of the categories an image is filed in.
QList<int32_t> imageCategories(dao::Database& db, int32_t imageNumber);

// Deletes the images with their filings, all in one transaction.
void deleteImages(dao::Database& db, const QList<int32_t>& imageNumbers);

// Files the image in exactly these categories and, when the name holds more
// than blanks, renames it to the name without its outer blanks; in one
// transaction, so a failure leaves the image as it was.
void refileImage(dao::Database& db, int32_t imageNumber, const QList<int32_t>& categories,
                 const QString& name);

// Adds a category of that description as typed; its number.
int32_t addCategory(dao::Database& db, const QString& description);

void renameCategory(dao::Database& db, int32_t category, const QString& description);

// Deletes the category and its filings in one transaction; images in no
// other category become unfiled.
void deleteCategory(dao::Database& db, int32_t category);

} // namespace pendrel
