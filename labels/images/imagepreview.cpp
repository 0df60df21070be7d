/*
 * Turns a stored image into a preview that fits a given box. The bytes go from the database to a
 * temporary file, from there into a Picture that is resized and encoded again as JPEG, and then
 * into a pixmap on the label. A result without a picture travels up as an empty array, then as a
 * null image.
 */
#include "labels/images/imagepreview.h"

#include "labels/images/imagestore.h"
#include "platform/errors/apperror.h"
#include "platform/image/picture.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace pendrel {

QByteArray fittedPreviewJpeg(int32_t imageNumber, QSize box)
{
    // An empty box is turned away here because fittedSize divides by its height.
    if (imageNumber == 0 || box.isEmpty())
        return {};
    // The stored JPEG goes through a file of the user's own, removed after.
    QTemporaryFile blobFile(QDir::tempPath() + u"/pendrel-image-XXXXXX.jpg"_s);
    if (!blobFile.open())
        raiseError(75);   // Path/File access error
    // Closing keeps the file and its name, so that SaveBlobtoFile can replace it by path; the
    // object still deletes it when it goes out of scope.
    blobFile.close();
    SaveBlobtoFile(imageNumber, blobFile.fileName());

    Picture component;
    if (!component.load(blobFile.fileName()) || component.width() == 0)
        return {};
    const QSize fitted = fittedSize(component.size(), box);
    component.resize(fitted.width(), fitted.height());
    if (component.image().isNull())
        return {};
    return component.jpeg(kPreviewJpegQuality);
}

QImage fittedPreview(int32_t imageNumber, QSize box)
{
    const QByteArray jpeg = fittedPreviewJpeg(imageNumber, box);
    return jpeg.isEmpty() ? QImage() : QImage::fromData(jpeg, "JPEG");
}

void LoadImageFromLibrary(QLabel* box, int32_t imageNumber)
{
    if (imageNumber == 0)
        return;
    const QImage preview = fittedPreview(imageNumber, box->contentsRect().size());
    if (preview.isNull())
        return;
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setPixmap(QPixmap::fromImage(preview));
}

} // namespace pendrel
