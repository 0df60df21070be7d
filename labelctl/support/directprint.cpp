/*
 * Draws boxes at page positions on the current printer and ends its document. PrintRect takes the
 * margins off the caller's corner and adds the envelope shift, working out all of them anew on
 * each call, so nothing is kept between boxes. Drawing runs in trapped steps, while EndDocument
 * answers one kind of printer failure itself.
 */
#include "labelctl/support/directprint.h"

#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

namespace vulbl {

namespace {

// A tie goes to the even neighbour: 5 gives 2 and 7 gives 4.
int half(int value)
{
    return int(pendrel::roundHalfEven(value / 2.0));
}

} // namespace

int LeftMargin()
{
    int margin = 0;
    runTrapped(u"LeftMargin", [&](TrappedSteps& step) {
        step([&] {
            auto& device = pendrel::printer();
            margin = pendrel::roundTwips(device.TwipsPerPixelX() * device.PhysicalOffsetX());
        });
    });
    return margin;
}

int TopMargin()
{
    int margin = 0;
    runTrapped(u"TopMargin", [&](TrappedSteps& step) {
        step([&] {
            auto& device = pendrel::printer();
            margin = pendrel::roundTwips(device.TwipsPerPixelY() * device.PhysicalOffsetY());
        });
    });
    return margin;
}

QPoint EnvelopeShift()
{
    const pendrel::EnvelopePlacement& placement = pendrel::envelopePlacement();
    const int position = placement.PrintEnvPosition;
    if (position < 1 || position > 6)
        return QPoint(0, 0);
    // Positions 1 to 3 fix the place down the page and let this choose the left or right edge; 4
    // to 6 fix the place across it and let this choose top or bottom.
    const bool far = placement.PrintEnvOffset == 2;
    const int pageWidth = pendrel::printer().Width();
    const int pageHeight = pendrel::printer().Height();
    // On a page 12240 wide an envelope 5940 wide leaves 6300, so position 5 shifts it by 3150.
    const int acrossRoom = pageWidth - placement.PrintEnvWidth;
    const int downRoom = pageHeight - placement.PrintEnvHeight;
    switch (position) {
    case 1: return QPoint(far ? acrossRoom : 0, 0);
    case 2: return QPoint(far ? acrossRoom : 0, half(downRoom));
    case 3: return QPoint(far ? acrossRoom : 0, downRoom);
    case 4: return QPoint(0, far ? downRoom : 0);
    case 5: return QPoint(half(acrossRoom), far ? downRoom : 0);
    default: return QPoint(acrossRoom, far ? downRoom : 0);
    }
}

void PrintRect(int left, int top, int width, int height, bool filled)
{
    runTrapped(u"PrintRect", [&](TrappedSteps& step) {
        QPoint shift;
        // Kept as a step of its own: if it fails and the run goes on, the box is drawn with the
        // shift still (0, 0).
        step([&] { shift = EnvelopeShift(); });
        step([&] {
            const QPointF corner(left - LeftMargin() + shift.x(), top - TopMargin() + shift.y());
            pendrel::printer().Line(corner, corner + QPointF(width, height),
                                    filled ? pendrel::LineShape::FilledBox
                                           : pendrel::LineShape::Box);
        });
    });
}

void EndDocument()
{
    auto& printer = pendrel::printer();
    try {
        printer.EndDoc();
    } catch (const pendrel::AppError& error) {
        // Both conditions must hold; error 482 without a refused document is rethrown like any
        // other failure.
        if (error.number() != 482 || !printer.documentRefused())
            throw;
        const auto device = printer.device();
        const QString name = device ? device->deviceName() : QString();
        pendrel::MsgBox(QStringLiteral("The printer ") + name
                            + QStringLiteral(" did not take the job, so nothing was printed. "
                                             "Check that it is on and accepting jobs, then print "
                                             "again."),
                        pendrel::vbOKOnly | pendrel::vbExclamation,
                        pendrel::runtimeErrorText(482));
    }
}

} // namespace vulbl
