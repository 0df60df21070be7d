#pragma once

// An image library beside a Home main database, picture files made on the
// spot, and readings of what the library holds.

#include "tests/support/addressbookfixture.h"

#include "data/datastate.h"
#include "data/schema/startingfiles.h"
#include "platform/help/helpviewer.h"
#include "platform/help/helpwindow.h"
#include "labels/images/imagestore.h"
#include "platform/dao/recordset.h"
#include "platform/errors/apperror.h"
#include "platform/image/picture.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <numeric>

namespace pendrel::test {

class ImageLibraryTest : public HomeDatabase
{
protected:
    void SetUp() override
    {
        HomeDatabase::SetUp();
        MainDatabasePath = mFolder.filePath(QStringLiteral("qlnpnd.mdb"));
        schema::writeStartingImagesDatabase(imagesPath());
        ASSERT_TRUE(mPictures.isValid());
    }

    void TearDown() override
    {
        closeHelpWindow();
        HomeDatabase::TearDown();
        MainDatabasePath.clear();
    }

    QString imagesPath() const { return mFolder.filePath(QStringLiteral("Images.mdb")); }

    // A picture file of that size in the pictures folder: a diagonal of
    // colours, so that a scaled copy still holds more than one colour.
    QString picture(const QString& name, int width, int height, const char* format = nullptr)
    {
        if (name.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive))
            return gif(name, width, height);
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(30, 90, 160));
        painter.setBrush(QColor(240, 200, 40));
        painter.drawEllipse(image.rect().adjusted(width / 5, height / 5, -width / 5, -height / 5));
        painter.end();
        const QString path = mPictures.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }

    // A two-colour GIF file, which Qt reads but does not write: every pixel
    // a code of its own, the code table cleared before it would widen.
    QString gif(const QString& name, int width, int height)
    {
        QByteArray data("GIF89a");
        const auto word = [&](int value) {
            data.append(char(value & 0xFF));
            data.append(char((value >> 8) & 0xFF));
        };
        word(width);
        word(height);
        data.append(char(0x80)).append(char(0)).append(char(0));   // two global colours
        data.append("\x1e\x5a\xa0\xf0\xc8\x28", 6);
        data.append(char(0x2C));
        word(0);
        word(0);
        word(width);
        word(height);
        data.append(char(0));
        data.append(char(2));   // minimum code size: codes of 3 bits
        QByteArray codes;
        quint32 buffer = 0;
        int bits = 0;
        const auto put = [&](int code) {
            buffer |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                codes.append(char(buffer & 0xFF));
                buffer >>= 8;
                bits -= 8;
            }
        };
        int sinceClear = 0;
        put(4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (sinceClear == 2) {
                    put(4);
                    sinceClear = 0;
                }
                const double dx = (x + 0.5) / width - 0.5;
                const double dy = (y + 0.5) / height - 0.5;
                put(dx * dx + dy * dy < 0.09 ? 1 : 0);
                ++sinceClear;
            }
        }
        put(5);
        if (bits > 0)
            codes.append(char(buffer & 0xFF));
        for (qsizetype i = 0; i < codes.size(); i += 255) {
            const QByteArray block = codes.mid(i, 255);
            data.append(char(block.size()));
            data.append(block);
        }
        data.append(char(0)).append(char(0x3B));
        const QString path = mPictures.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    // A file of that name that is no picture.
    QString notAPicture(const QString& name)
    {
        const QString path = mPictures.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("This is the shopping list, not a photograph.\n");
        return path;
    }

    // An image stored straight from a picture file, as the add command does.
    int32_t store(const QString& path, int32_t category = 0)
    {
        dao::Database db = openImagesDatabase();
        Picture component;
        const QString jpeg = mPictures.filePath(QStringLiteral("prepared.jpg"));
        EXPECT_TRUE(prepareLibraryPicture(component, path, jpeg));
        QString skipped;
        return SaveImageToBlob(db, QFileInfo(path).fileName(), jpeg, category, skipped);
    }

    static dao::Database images() { return openImagesDatabase(); }

    // The rows of ImageCategory as (image, category) pairs, in order.
    static QList<std::pair<int, int>> filings()
    {
        dao::Database db = images();
        QList<std::pair<int, int>> result;
        dao::Recordset rows = db.openRecordset(
            QStringLiteral("select ImageNumber, CategoryNumber from ImageCategory "
                           "order by ImageNumber, CategoryNumber"),
            dao::RecordsetType::Snapshot);
        for (; !rows.eof(); rows.moveNext())
            result.append({int(rows.field(QStringLiteral("ImageNumber")).toLongLong()),
                           int(rows.field(QStringLiteral("CategoryNumber")).toLongLong())});
        return result;
    }

    static QStringList imageNames()
    {
        QStringList names;
        dao::Database db = images();
        for (const LibraryEntry& entry : imagesIn(db, kAllCategories))
            names.append(entry.text);
        return names;
    }

    // The stored JPEG of an image, decoded.
    static QImage storedImage(int32_t number)
    {
        dao::Database db = images();
        return QImage::fromData(storedJpeg(db, number), "JPEG");
    }

    QTemporaryDir mPictures;
};

// The quality a JPEG was written at, read from its luminance quantisation
// table as the standard encoder scales it; -1 when none matches.
inline int jpegQuality(const QByteArray& jpeg)
{
    static const int kLuminance[64] = {
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Find the first quantisation table (marker FF DB), precision 8 bits.
    for (qsizetype i = 2; i + 5 + 64 <= jpeg.size(); ++i) {
        if (uchar(jpeg[i]) != 0xFF || uchar(jpeg[i + 1]) != 0xDB)
            continue;
        if ((uchar(jpeg[i + 4]) >> 4) != 0)
            return -1;
        int stored = 0;
        for (int k = 0; k < 64; ++k)
            stored += uchar(jpeg[i + 5 + k]);
        for (int quality = 1; quality <= 100; ++quality) {
            const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
            int sum = 0;
            for (int value : kLuminance)
                sum += std::clamp((value * scale + 50) / 100, 1, 255);
            if (sum == stored)
                return quality;
        }
        return -1;
    }
    return -1;
}

} // namespace pendrel::test
