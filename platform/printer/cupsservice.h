#pragma once

#include "platform/printer/printerdevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace pendrel {

// One input slot of a print queue: the keyword its driver takes for the
// "InputSlot" option ("Manual", "Tray2") and the name it shows for it.
struct CupsInputSlot
{
    QByteArray keyword;
    QString text;
    // The slot the queue feeds a job from that names none: the default its
    // owner set among the queue's options, else its driver's.
    bool queueDefault = false;
    // The slot this user's jobs start on: their own options for the queue
    // (lpoptions), else the queue's default.
    bool preferred = false;
};

// A job option as the print system takes it: name and value.
using CupsOption = std::pair<QByteArray, QByteArray>;

// What the printer layer asks of the print system beyond what Qt tells of a
// queue: its input slots, and the hand-over of a finished document. The
// installed one talks to CUPS through libcups; a test installs one that
// describes its own queues and keeps what it is handed.
class CupsService
{
public:
    virtual ~CupsService() = default;

    // The queue's input slots in its own order, its default and the user's
    // marked; none when it names none or cannot be asked.
    virtual QList<CupsInputSlot> inputSlots(const QString& queue) = 0;

    // Hands a finished document (a PDF file, still there until this returns)
    // to the queue as one job with those options; false when the queue did
    // not take it.
    virtual bool submit(const QString& queue, const QString& title,
                        const QList<CupsOption>& options, const QString& documentPath) = 0;
};

// The installed service; the libcups one until another is installed.
CupsService& cupsService();

// Installs a service (nullptr: the libcups one again) and returns the one it
// replaces.
std::unique_ptr<CupsService> installCupsService(std::unique_ptr<CupsService> service);

// A bin a queue offers, with the slot a job names for it.
struct SlotBin
{
    PrinterBin bin;
    QByteArray keyword;
    bool queueDefault = false;
    bool preferred = false;
};

// The bins a queue's input slots stand for, in the queue's order. A slot the
// runtime's bins have a name for takes that bin ("Manual" 4, "Envelope" 5,
// "Auto" 7, ...; the first such slot of a bin wins); the others ("Tray1",
// "Tray2") take the plain tray bins left free, 1, 2, 3, 14 and 15 in that
// order, and any beyond those are not offered.
QList<SlotBin> binsOfSlots(const QList<CupsInputSlot>& inputs);

} // namespace pendrel
