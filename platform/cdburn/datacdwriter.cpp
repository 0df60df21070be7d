#include "platform/cdburn/datacdwriter.h"

#include "platform/cdburn/cdlibrary.h"
#include "platform/cdburn/discimage.h"
#include "platform/cdburn/libs.h"

#include <QCoreApplication>
#include <QThread>

using namespace burn;

namespace pendrel::cdburn {

namespace {

// libisofs names libburn's data source type outside libburn's namespace in
// C++; the two are one C type.
burn::burn_source* asBurnSource(::burn_source* source)
{
    return reinterpret_cast<burn::burn_source*>(source);
}

// The pieces of one write, freed in the order the library wants.
struct Job
{
    burn::burn_source* image = nullptr;
    burn::burn_source* fifo = nullptr;
    burn_disc* disc = nullptr;
    burn_session* session = nullptr;
    burn_track* track = nullptr;
    burn_write_opts* options = nullptr;

    ~Job()
    {
        // The image is made by a thread of its own, which a failed write
        // leaves running: it is stopped before its source goes.
        if (image && image->cancel)
            image->cancel(image);
        if (options)
            burn_write_opts_free(options);
        if (track)
            burn_track_free(track);
        if (session)
            burn_session_free(session);
        if (disc)
            burn_disc_free(disc);
        if (fifo)
            burn_source_free(fifo);
        if (image)
            burn_source_free(image);
    }
};

// The data source of the image's file system, made as its options say.
burn::burn_source* imageSource(const DiscImage& image)
{
    if (!image.image())
        return nullptr;
    IsoWriteOpts* options = nullptr;
    if (iso_write_opts_new(&options, 0) < 0)
        return nullptr;
    iso_write_opts_set_rockridge(options, image.options.rockRidge ? 1 : 0);
    iso_write_opts_set_joliet(options, image.options.joliet ? 1 : 0);
    // Level 2 allows names of up to 31 characters in the plain ISO names.
    iso_write_opts_set_iso_level(options, image.options.relaxedIsoNames ? 2 : 1);
    ::burn_source* source = nullptr;
    const int made = iso_image_create_burn_source(image.image(), options, &source);
    iso_write_opts_free(options);
    return made < 0 ? nullptr : asBurnSource(source);
}

} // namespace

DataCdWriter::DataCdWriter(QObject* parent) : QObject(parent)
{
}

int DataCdWriter::write(const QString& address)
{
    burn_drive* drive = detail::acquire(address);
    if (!drive)
        return FileAccessFailed;
    switch (burn_disc_get_status(drive)) {
    case BURN_DISC_BLANK:
        break;
    case BURN_DISC_APPENDABLE:
    case BURN_DISC_FULL:
        return DiscNotEmpty;
    default:
        return NoBlankDisc;
    }
    if (!mImage)
        return ImageCreationFailed;

    Job job;
    job.image = imageSource(*mImage);
    if (!job.image)
        return ImageCreationFailed;
    // The image is made by a thread of its own; a buffer of 4 MB between it
    // and the drive keeps the drive fed.
    job.fifo = burn_fifo_source_new(job.image, 2048, 2048, 0);
    job.disc = burn_disc_create();
    job.session = burn_session_create();
    job.track = burn_track_create();
    if (!job.fifo || !job.disc || !job.session || !job.track)
        return ImageCreationFailed;
    burn_disc_add_session(job.disc, job.session, BURN_POS_END);
    // 300 kB of padding after the data: some drives read ahead past a
    // track's end and fail on the last file otherwise.
    burn_track_define_data(job.track, 0, 300 * 1024, 1, BURN_MODE1);
    if (burn_track_set_source(job.track, job.fifo) != BURN_SOURCE_OK)
        return ImageCreationFailed;
    burn_session_add_track(job.session, job.track, BURN_POS_END);

    job.options = burn_write_opts_new(drive);
    if (!job.options)
        return InvalidWriteMode;
    burn_write_opts_set_perform_opc(job.options, 0);
    burn_write_opts_set_multi(job.options, options.multiSession ? 1 : 0);
    burn_write_opts_set_simulate(job.options, options.simulate ? 1 : 0);
    burn_write_opts_set_fillup(job.options, options.fillUp ? 1 : 0);
    burn_write_opts_set_underrun_proof(job.options, options.underrunProof ? 1 : 0);
    char reasons[BURN_REASONS_LEN] = {};
    if (burn_write_opts_auto_write_type(job.options, job.disc, reasons, 0) == BURN_WRITE_NONE)
        return InvalidWriteMode;

    // The library refuses a write while the thread of one that ended is
    // still winding down (it may hold the same drive slot). A refused write
    // leaves the drive idle with its progress untouched; it is asked for
    // again.
    bool started = false;
    for (int attempt = 0; attempt < 200 && !started; ++attempt) {
        if (attempt > 0) {
            QCoreApplication::processEvents();
            QThread::msleep(25);
        }
        burn_progress before = {};
        burn_drive_get_status(drive, &before);
        burn_disc_write(job.options, job.disc);
        burn_progress after = {};
        started = burn_drive_get_status(drive, &after) != BURN_DRIVE_IDLE
                  || after.sectors != before.sectors || after.sector != before.sector;
    }
    if (!started)
        return FileAccessFailed;
    emit StartWriting();
    int shown = -1;
    bool closing = false;
    for (;;) {
        burn_progress progress = {};
        const burn_drive_status status = burn_drive_get_status(drive, &progress);
        if (status == BURN_DRIVE_IDLE)
            break;
        if (status == BURN_DRIVE_WRITING && progress.sectors > 0) {
            const int percent = int(qint64(progress.sector) * 100 / progress.sectors);
            if (percent > shown) {
                shown = qMin(percent, 100);
                emit WriteProgress(shown);
            }
        } else if ((status == BURN_DRIVE_CLOSING_TRACK || status == BURN_DRIVE_CLOSING_SESSION
                    || status == BURN_DRIVE_WRITING_LEADOUT)
                   && !closing) {
            if (shown < 100) {
                shown = 100;
                emit WriteProgress(shown);
            }
            closing = true;
            emit ClosingSession();
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // The image's own thread tells whether all its files could be read.
    size_t size = 0;
    size_t freeBytes = 0;
    const int made = iso_ring_buffer_get_status(reinterpret_cast<::burn_source*>(job.image), &size, &freeBytes);
    if (made == 3 || made == 7)
        return ImageCreationFailed;
    if (!burn_drive_wrote_well(drive))
        return WriteFailed;
    // A short write can end between two looks at the drive.
    if (shown < 100)
        emit WriteProgress(100);
    if (!closing)
        emit ClosingSession();
    emit Finished();
    return WriteFinished;
}

} // namespace pendrel::cdburn
