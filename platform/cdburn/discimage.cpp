/*
 * Moves files to and from ISO 9660 discs through libisofs. DiscImage gathers local files in an
 * image tree, which DataCdWriter::write later takes as its data source. readFileFromDisc goes the
 * other way: it imports a disc's file system into a temporary image of its own, and copyStream
 * saves one file from it. Both paths depend on startLibrary having succeeded before libisofs is
 * called.
 */
#include "platform/cdburn/discimage.h"

#include "platform/cdburn/cdlibrary.h"
#include "platform/cdburn/libs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pendrel::cdburn {

DiscImage::DiscImage()
{
    // When the library cannot start, no image is made and mImage keeps its null, which addFile and
    // the destructor test for.
    if (startLibrary() && iso_image_new("PENDREL", &mImage) < 0)
        mImage = nullptr;
}

DiscImage::~DiscImage()
{
    if (mImage)
        iso_image_unref(mImage);
}

bool DiscImage::addFile(const QString& path, const QString& folder)
{
    if (!mImage)
        return false;
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    // Both separators are accepted and the path is made absolute: "docs\a" becomes "/docs/a", and
    // an empty folder becomes "/". The folder must already be in the tree, since nothing here
    // creates it.
    QString where = folder;
    where.replace(u'\\', u'/');
    if (!where.startsWith(u'/'))
        where.prepend(u'/');
    IsoNode* node = nullptr;
    if (iso_tree_path_to_node(mImage, QFile::encodeName(where).constData(), &node) != 1
        || iso_node_get_type(node) != LIBISO_DIR)
        return false;
    // The library reads the file when the disc is written: it wants the
    // whole path.
    const QByteArray source = QFile::encodeName(file.absoluteFilePath());
    const QByteArray name = QFile::encodeName(file.fileName());
    IsoNode* added = nullptr;
    return iso_tree_add_new_node(mImage, reinterpret_cast<IsoDir*>(node), name.constData(),
                                 source.constData(), &added)
        > 0;
}

namespace {

// Reads a whole stream into `target`.
bool copyStream(IsoStream* stream, const QString& target)
{
    if (iso_stream_open(stream) < 0)
        return false;
    // QSaveFile replaces the target only on commit, so a failed read or a short write leaves an
    // earlier file there as it was.
    QSaveFile out(target);
    bool good = out.open(QIODevice::WriteOnly);
    char buffer[64 * 1024];
    while (good) {
        const int read = iso_stream_read(stream, buffer, sizeof buffer);
        if (read < 0)
            good = false;
        else if (read == 0)
            break;
        else
            good = out.write(buffer, read) == read;
    }
    iso_stream_close(stream);
    return good && out.commit();
}

} // namespace

bool readFileFromDisc(const QString& address, const QString& nameOnDisc, const QString& target)
{
    releaseDrive(address);
    const QString path = readablePath(address);
    if (path.isEmpty() || !startLibrary())
        return false;
    IsoDataSource* source = nullptr;
    if (iso_data_source_new_from_file(QFile::encodeName(path).constData(), &source) < 0)
        return false;
    IsoReadOpts* options = nullptr;
    IsoImage* image = nullptr;
    // After the first failure the remaining steps are skipped, but control still reaches the
    // releases below, which test for what was never made.
    bool good = iso_read_opts_new(&options, 0) >= 0 && iso_image_new("", &image) >= 0;
    IsoReadImageFeatures* features = nullptr;
    good = good && iso_image_import(image, source, options, &features) >= 0;
    if (features)
        iso_read_image_features_destroy(features);
    IsoNode* node = nullptr;
    const QByteArray inRoot = QFile::encodeName(u"/"_s + nameOnDisc);
    good = good && iso_tree_path_to_node(image, inRoot.constData(), &node) == 1
        && iso_node_get_type(node) == LIBISO_FILE;
    // The stream belongs to the file's node, and the node to the image, so the copy must end
    // before the image is released.
    good = good && copyStream(iso_file_get_stream(reinterpret_cast<IsoFile*>(node)), target);
    if (image)
        iso_image_unref(image);
    if (options)
        iso_read_opts_free(options);
    iso_data_source_unref(source);
    return good;
}

} // namespace pendrel::cdburn
