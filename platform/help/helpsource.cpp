/*
 * Walks a help source line by line, tracking which edition the current block belongs to, and
 * builds the page from the shared lines and the edition's own. Marker lines only switch the block;
 * other lines pass through resolveChoices, which keeps one side of each inline choice. The first
 * fault ends the walk and discards the text gathered so far.
 */
#include "platform/help/helpsource.h"

#include <QStringList>

namespace pendrel {

namespace {

const QString kHomeMarker = QStringLiteral("<!--home-->");
const QString kOfficeMarker = QStringLiteral("<!--office-->");
const QString kEndMarker = QStringLiteral("<!--end-->");
const QString kChoiceOpen = QStringLiteral("{{");
const QString kChoiceClose = QStringLiteral("}}");

// Which editions the current lines belong to.
enum class Block { Both, Home, Office };

// Resolves the inline choices of one line for the edition; false with the
// reason when a choice is malformed or a block marker stands amid text.
bool resolveChoices(QStringView line, HelpEdition edition, QString& out, QString& reason)
{
    // The caller has already taken markers that stand alone, so one found here shares its line
    // with other text.
    for (const QString& marker : {kHomeMarker, kOfficeMarker, kEndMarker}) {
        if (line.contains(marker)) {
            reason = QStringLiteral("the marker %1 must stand on a line of its own").arg(marker);
            return false;
        }
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype open = line.indexOf(kChoiceOpen, from);
        // With no choice left, the length -1 takes the rest of the line. In "a {{b|c}} d", open is
        // 2 and close is 7, so inside is "b|c" and the next search starts at 9.
        const QStringView before = line.mid(from, open < 0 ? -1 : open - from);
        if (before.contains(kChoiceClose)) {
            reason = QStringLiteral("\"}}\" closes no choice");
            return false;
        }
        out += before;
        if (open < 0)
            return true;
        const qsizetype close = line.indexOf(kChoiceClose, open + kChoiceOpen.size());
        if (close < 0) {
            reason = QStringLiteral("a choice is not closed by \"}}\" on its line");
            return false;
        }
        const QStringView inside = line.mid(open + kChoiceOpen.size(), close - open - kChoiceOpen.size());
        if (inside.contains(kChoiceOpen)) {
            reason = QStringLiteral("a choice holds another choice");
            return false;
        }
        const qsizetype bar = inside.indexOf(u'|');
        // Either side may be empty: "{{|s}}" has its bar at 0 and gives Home nothing and Office
        // "s".
        if (bar < 0 || inside.indexOf(u'|', bar + 1) >= 0) {
            reason = QStringLiteral("a choice needs one \"|\" between the Home and the Office text");
            return false;
        }
        out += edition == HelpEdition::Home ? inside.left(bar) : inside.mid(bar + 1);
        from = close + kChoiceClose.size();
    }
}

} // namespace

QString helpEditionFolder(HelpEdition edition)
{
    return edition == HelpEdition::Home ? QStringLiteral("pnd") : QStringLiteral("pno");
}

QString helpPageForEdition(const QString& source, HelpEdition edition, HelpSourceError* error)
{
    const auto fail = [&](int line, const QString& reason) {
        if (error)
            *error = {line, reason};
        return QString();
    };
    const Block own = edition == HelpEdition::Home ? Block::Home : Block::Office;
    Block block = Block::Both;
    int blockLine = 0;
    QString page;
    page.reserve(source.size());
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < source.size()) {
        // A line with its line break, so the page keeps the source's breaks.
        const qsizetype newline = source.indexOf(u'\n', start);
        // A last line without a break ends at the end of the source.
        const qsizetype end = newline < 0 ? source.size() : newline + 1;
        const QStringView line = QStringView(source).mid(start, end - start);
        start = end;
        ++lineNumber;

        const QStringView marker = line.trimmed();
        if (marker == kHomeMarker || marker == kOfficeMarker) {
            const Block opened = marker == kHomeMarker ? Block::Home : Block::Office;
            // A block may pass straight from one edition to the other; only the same marker twice
            // running is a fault.
            if (opened == block)
                return fail(lineNumber, QStringLiteral("%1 repeats the marker of its block").arg(marker));
            block = opened;
            blockLine = lineNumber;
            continue;
        }
        if (marker == kEndMarker) {
            if (block == Block::Both)
                return fail(lineNumber, QStringLiteral("%1 closes no block").arg(kEndMarker));
            block = Block::Both;
            continue;
        }
        // The other edition's lines are checked too, so that a fault shows
        // whichever edition is written first.
        QString resolved;
        QString reason;
        if (!resolveChoices(line, edition, resolved, reason))
            return fail(lineNumber, reason);
        if (block == Block::Both || block == own)
            page += resolved;
    }
    // Reports the marker that opened the last part of the block, since the fault shows only at the
    // end of the source.
    if (block != Block::Both)
        return fail(blockLine, QStringLiteral("the block is not closed by %1").arg(kEndMarker));
    if (error)
        *error = {};
    return page;
}

} // namespace pendrel
