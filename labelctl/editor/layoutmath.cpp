#include "labelctl/editor/layoutmath.h"

#include "platform/runtime/numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vulbl::editor {

namespace {

// Twips beside the piece, and below it for the title, menus, position panel
// and buttons.
constexpr double kSideRoom = 360;
constexpr double kChromeBelow = 2880;
// How near an edge a box may be dragged or sized.
constexpr double kEdgeRoom = 50;
// What single-precision twips of a piece may be off by.
constexpr double kSinglePrecisionTwips = 0.01;

double roundTo2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

double wholeTwips(double value)
{
    return pendrel::roundHalfEven(value);
}

// Applies a position box's text to one coordinate when it reads as a number,
// as the box's change handler does.
void applyText(const QString& text, double& field, float scale)
{
    bool ok = false;
    const double inches = ReadInches(text, &ok);
    if (ok)
        field = InchesToTwips(static_cast<float>(inches), scale);
}

} // namespace

float ComputeEditorScale(float pieceWidth, float pieceHeight, double screenWidth,
                         double screenHeight)
{
    double scale = 1;
    const double w = std::round(InchesToTwips(pieceWidth, 1));
    if (w > screenWidth) {
        const double r = std::round(std::fabs(w - screenWidth) + kSideRoom);
        scale -= r / w;
    }
    const double h = std::round(double(InchesToTwips(pieceHeight, float(scale))) + kChromeBelow);
    if (h > screenHeight) {
        const double r = std::round(std::fabs(h - screenHeight));
        scale -= r / h;
    }
    scale = roundTo2(scale);
    if (scale < 0.01) {
        // A piece too large both ways overshoots the two reductions into a
        // negative scale: take the largest scale at which it fits instead.
        const double across = (screenWidth - kSideRoom) / std::max(1.0, pieceWidth * 1440.0);
        const double down = (screenHeight - kChromeBelow) / std::max(1.0, pieceHeight * 1440.0);
        scale = std::floor(std::min(across, down) * 100.0) / 100.0;
        scale = std::max(scale, 0.01);
    }
    return static_cast<float>(scale);
}

float InchesToTwips(float inches, float scale)
{
    return inches * 1440.0f * scale;
}

double TwipsToInches(double twips, float scale)
{
    return twips / scale / 1440.0;
}

QString TwipsToInchesText(double twips, float scale)
{
    return FormatInches(TwipsToInches(twips, scale));
}

QString FormatInches(double inches)
{
    const double rounded = roundTo2(inches);
    const bool negative = rounded < 0;
    const long long hundredths = std::llround(std::fabs(rounded) * 100.0);
    QString text = QString::number(hundredths / 100) + u'.';
    const long long fraction = hundredths % 100;
    if (fraction != 0) {
        text += QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        while (text.endsWith(u'0'))
            text.chop(1);
    }
    return negative ? u'-' + text : text;
}

double ReadInches(const QString& text, bool* ok)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*-?(\d+\.?\d*|\.\d+)\s*$)"));
    const bool isNumber = number.match(text).hasMatch();
    if (ok)
        *ok = isNumber;
    if (!isNumber)
        return 0;
    QString plain = text.trimmed();
    if (plain.endsWith(u'.'))
        plain.chop(1);
    return plain.toDouble();
}

int NormalizeAlignment(int alignment)
{
    return alignment == 0 || alignment == 2 ? alignment : 1;
}

float ScanBoxValue(const QString& text)
{
    float value = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (QChar c : text) {
        if (c == u'.' || c == u',') {
            inFraction = true;
        } else if (c >= u'0' && c <= u'9') {
            const int digit = c.unicode() - u'0';
            if (inFraction) {
                ++fractionDigits;
                value += float(digit / std::pow(10.0, fractionDigits));
            } else {
                value = value * 10 + float(digit);
            }
        }
    }
    return value;
}

bool PositionBoxTakes(QChar key, const QString& textKept)
{
    if (key >= u'0' && key <= u'9')
        return true;
    return key == u'.' && !textKept.contains(u'.');
}

QString ValidateBox(const QString& text, double minimum, double maximum)
{
    const float value = ScanBoxValue(text);
    if (value < minimum)
        return FormatInches(minimum);
    if (value > maximum)
        return FormatInches(maximum);
    // A number being typed with its point keeps its form while it holds two
    // decimals at most: reformatting after every key would take away the
    // zero that the next digit is typed after ("0.0" on the way to "0.05").
    static const QRegularExpression typing(QStringLiteral(R"(^((0|[1-9]\d*)?\.\d{0,2})?$)"));
    if (typing.match(text).hasMatch())
        return text;
    // Anything else shows the number it stands for, in the form every box
    // shows a number in: a whole number gets its point ("2" gives "2."), and
    // a text that is no number (pasted, say) does not stay in the box while
    // the item keeps its old place.
    bool ok = false;
    const double number = ReadInches(text, &ok);
    return FormatInches(ok ? number : double(value));
}

double RoomInches(double twips, float scale)
{
    if (!(twips > 0))
        return 0;
    // Hundredths a hair short of a whole one are taken as it: the room is
    // itself worked out in single precision. The value is then checked
    // against the room in twips, worked out as it will be applied, to within
    // what single precision leaves.
    double inches = std::floor(TwipsToInches(twips, scale) * 100.0 + 1e-3) / 100.0;
    if (InchesToTwips(float(inches), scale) > twips + kSinglePrecisionTwips)
        inches -= 0.01;
    return std::max(inches, 0.0);
}

QString PlaceText(double position, double size, double pieceSize, float scale)
{
    const double place = roundTo2(TwipsToInches(position, scale));
    return FormatInches(std::clamp(place, 0.0, RoomInches(pieceSize - size, scale)));
}

StepResult StepBoxValue(double value, int delta, double minimum, double maximum)
{
    const double step = roundTo2(delta / 1440.0);
    double next = static_cast<float>(value + step);
    bool clamped = false;
    if (next > maximum) {
        next = maximum;
        clamped = true;
    } else if (next < minimum) {
        next = minimum;
        clamped = true;
    }
    return {FormatInches(next), clamped};
}

void KeepPlaceOnPiece(double position, double& size, double farEdgeBefore, double pieceSize,
                      float scale)
{
    if (position + size <= pieceSize || farEdgeBefore > pieceSize + kSinglePrecisionTwips)
        return;
    size = std::min(size, double(InchesToTwips(float(RoomInches(pieceSize - position, scale)),
                                               scale)));
}

void FixFarEdge(double& position, double& size, double pieceSize)
{
    const double d = pieceSize - position - size;
    if (d >= 0)
        return;
    if (std::fabs(d) < pieceSize) {
        position += d;
    } else {
        position = 0;
        size = pieceSize;
    }
}

void ClampMove(double& left, double& top, const BoxGeometry& box, double pieceWidth,
               double pieceHeight)
{
    left = wholeTwips(left);
    top = wholeTwips(top);
    if (left < kEdgeRoom)
        left = kEdgeRoom;
    if (top < kEdgeRoom)
        top = kEdgeRoom;
    if (box.width + left > pieceWidth - kEdgeRoom)
        left = wholeTwips(pieceWidth - box.width - kEdgeRoom);
    if (box.height + top > pieceHeight - kEdgeRoom)
        top = wholeTwips(pieceHeight - box.height - kEdgeRoom);
    // A box too large to keep the room on both sides stays on the piece: at
    // its top-left corner rather than hanging over the near edge.
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
}

void DragMove(double& left, double& top, const BoxGeometry& box, double dx, double dy,
              double pieceWidth, double pieceHeight)
{
    left = box.left + dx;
    top = box.top + dy;
    ClampMove(left, top, box, pieceWidth, pieceHeight);
    // A jitter of the pointer across a box that fills the piece would
    // otherwise throw it to the piece's edge, and a box nearer an edge than
    // the room would jump away from the pointer.
    auto keeps = [](double moved, double pointer, double size, double piece) {
        return pointer == 0 || size + 2 * kEdgeRoom > piece || moved * pointer < 0;
    };
    if (keeps(left - box.left, dx, box.width, pieceWidth))
        left = box.left;
    if (keeps(top - box.top, dy, box.height, pieceHeight))
        top = box.top;
}

BoxGeometry ResizeStep(int handle, const BoxGeometry& box, double x, double y, double pieceWidth,
                       double pieceHeight)
{
    double l = wholeTwips(box.left);
    double w = wholeTwips(box.width);
    double t = wholeTwips(box.top);
    double h = wholeTwips(box.height);
    const bool leftEdge = handle == 1 || handle == 4 || handle == 6;
    const bool rightEdge = handle == 3 || handle == 5 || handle == 8;
    const bool topEdge = handle >= 1 && handle <= 3;
    const bool bottomEdge = handle >= 6 && handle <= 8;
    if (leftEdge && l + x > kEdgeRoom && w > x + kEdgeRoom) {
        l = wholeTwips(l + x);
        w = wholeTwips(w - x);
    }
    if (rightEdge && w + x > kEdgeRoom && x + l + w + kEdgeRoom < pieceWidth)
        w = wholeTwips(w + x);
    if (topEdge && t + y > kEdgeRoom && h > y + kEdgeRoom) {
        t = wholeTwips(t + y);
        h = wholeTwips(h - y);
    }
    if (bottomEdge && h + y > kEdgeRoom && y + t + h + kEdgeRoom < pieceHeight)
        h = wholeTwips(h + y);
    return {l, t, w, h};
}

BoxGeometry NormalizeBox(const BoxGeometry& box, double pieceWidth, double pieceHeight,
                         float scale)
{
    BoxGeometry b = box;

    // Width, then the right fix-up.
    QString text = TwipsToInchesText(b.width, scale);
    applyText(text, b.width, scale);
    text = ValidateBox(text, 0, RoomInches(pieceWidth, scale));
    applyText(text, b.width, scale);
    KeepPlaceOnPiece(b.left, b.width, box.left + box.width, pieceWidth, scale);
    FixFarEdge(b.left, b.width, pieceWidth);
    applyText(PlaceText(b.left, b.width, pieceWidth, scale), b.left, scale);

    // Height, then the bottom fix-up.
    text = TwipsToInchesText(b.height, scale);
    applyText(text, b.height, scale);
    text = ValidateBox(text, 0, RoomInches(pieceHeight, scale));
    applyText(text, b.height, scale);
    KeepPlaceOnPiece(b.top, b.height, box.top + box.height, pieceHeight, scale);
    FixFarEdge(b.top, b.height, pieceHeight);
    applyText(PlaceText(b.top, b.height, pieceHeight, scale), b.top, scale);

    text = TwipsToInchesText(b.top, scale);
    applyText(text, b.top, scale);
    applyText(ValidateBox(text, 0, RoomInches(pieceHeight - b.height, scale)), b.top, scale);

    text = TwipsToInchesText(b.left, scale);
    applyText(text, b.left, scale);
    applyText(ValidateBox(text, 0, RoomInches(pieceWidth - b.width, scale)), b.left, scale);
    return b;
}

} // namespace vulbl::editor
