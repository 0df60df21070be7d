/*
 * Picks the variables out of a formula text without evaluating it. The text is cut into
 * statements, each is reduced to a bare name and perhaps a literal, and the result goes into the
 * caller's map. Statements are taken in order, so a later assignment replaces an earlier one.
 */
#include "platform/report/formulatext.h"

#include <QList>

namespace pendrel::report {

namespace {

// Statements split at semicolons outside quotes.
QStringList statementsOf(const QString& text)
{
    QStringList statements;
    QString current;
    QChar quote;
    for (const QChar c : text) {
        // Within quotes a semicolon is plain text, and the quotes stay in the statement for
        // literalOf: A := "x;y"; B := 1 gives two statements, not three.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();  // a doubled quote reopens at once below
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            statements.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement needs no semicolon. An empty one is harmless, as the reader passes over
    // it.
    statements.append(current);
    return statements;
}

// The value of a literal; invalid when it is no literal.
QVariant literalOf(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'')
        && text.back() == text.front()) {
        const QChar quote = text.front();
        QString inner = text.mid(1, text.size() - 2);
        // The inner text a""b becomes a"b. The other kind of quote is left as it is.
        inner.replace(QString(2, quote), QString(quote));
        return inner;
    }
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    return QVariant();
}

QVariant emptyOf(const QString& type)
{
    if (type.startsWith(u"boolean", Qt::CaseInsensitive))
        return false;
    if (type.startsWith(u"number", Qt::CaseInsensitive)
        || type.startsWith(u"currency", Qt::CaseInsensitive))
        return 0.0;
    return QString();
}

} // namespace

void readFormulaGlobals(const QString& text, QVariantMap& globals)
{
    for (const QString& statement : statementsOf(text)) {
        const qsizetype assign = statement.indexOf(u":=");
        const QString target = (assign >= 0 ? statement.left(assign) : statement).simplified();
        if (target.isEmpty())
            continue;
        QStringList words = target.split(u' ');
        if (words.size() > 1 && (words.front().compare(u"global", Qt::CaseInsensitive) == 0
                                 || words.front().compare(u"shared", Qt::CaseInsensitive) == 0
                                 || words.front().compare(u"local", Qt::CaseInsensitive) == 0))
            words.removeFirst();
        QString type;
        // For Global StringVar Title the scope word is already gone, the type is taken off here
        // and Title remains. Anything that leaves more than one word is no declaration or
        // assignment and is skipped.
        if (words.size() == 2 && words.front().endsWith(u"var", Qt::CaseInsensitive))
            type = words.takeFirst();
        if (words.size() != 1)
            continue;
        const QString name = words.front().toLower();
        bool plainName = !name.isEmpty() && (name.front().isLetter() || name.front() == u'_');
        for (const QChar c : name)
            plainName = plainName && (c.isLetterOrNumber() || c == u'_');
        if (!plainName)
            continue;
        if (assign < 0) {
            // A declaration alone does not reset a value already in the map, whether from an
            // earlier statement or from the caller. A bare name without a type changes nothing.
            if (!type.isEmpty() && !globals.contains(name))
                globals.insert(name, emptyOf(type));
            continue;
        }
        // A right side that is no literal, such as X + 1, leaves the map as it was, even when the
        // statement declares the name.
        const QVariant value = literalOf(statement.mid(assign + 2));
        if (value.isValid())
            globals.insert(name, value);
    }
}

} // namespace pendrel::report
