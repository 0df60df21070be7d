/*
 * Fetches a page, picks out its first form with regular expressions and sends that form back with
 * edited values. `navigate` only starts the request; the reply later goes through `readPage` and
 * `firstForm`, which supply the action, the method and the input list. `setValue` edits that list
 * and `submit` encodes it, so both have something to work on only once `isLoaded` is true.
 * `mPending` is the load still awaited, null when there is none.
 */
#include "platform/net/formposter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace pendrel {

namespace {

// The value of one attribute inside a tag's text; empty when absent.
QString attribute(const QString& tag, const QString& name)
{
    // The name must stand at the start or after white space, so `name` is not found inside
    // `data-name`. The three groups are double-quoted, single-quoted and bare values: `type=text
    // name='q'` gives q from the second.
    const QRegularExpression pattern(
        QStringLiteral(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return {};
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    }
    return {};
}

QString unescape(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // Last, so that text is decoded once: `&amp;lt;` becomes `&lt;`, where decoding the ampersand
    // first would turn it into `<`.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

PageForm firstForm(const QString& html)
{
    PageForm form;
    // The body ends at the first closing tag, or with the text when the form is never closed.
    const QRegularExpression formPattern(QStringLiteral(R"re(<form\b([^>]*)>(.*?)(?:</form\s*>|$))re"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = formPattern.match(html);
    if (!match.hasMatch())
        return form;
    form.found = true;
    form.action = unescape(attribute(match.captured(1), QStringLiteral("action")));
    // A form without a method compares unequal here and is sent with GET.
    form.post = attribute(match.captured(1), QStringLiteral("method")).compare(
                    QStringLiteral("post"), Qt::CaseInsensitive) == 0;
    const QRegularExpression fieldPattern(
        QStringLiteral(R"re(<textarea\b([^>]*)>(.*?)</textarea\s*>|<input\b([^>]*)>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto fields = fieldPattern.globalMatch(match.captured(2));
    while (fields.hasNext()) {
        const QRegularExpressionMatch field = fields.next();
        // Group 1 takes part in the match even for a textarea without attributes, so its position,
        // not its text, tells the two kinds apart.
        const bool textArea = field.capturedStart(1) >= 0;
        const QString tag = textArea ? field.captured(1) : field.captured(3);
        const QString name = unescape(attribute(tag, QStringLiteral("name")));
        if (name.isEmpty())
            continue;
        const QString value = textArea ? unescape(field.captured(2))
                                       : unescape(attribute(tag, QStringLiteral("value")));
        form.inputs.append({name, value});
    }
    return form;
}

FormPoster::FormPoster(QObject* parent)
    : QObject(parent), mNetwork(new QNetworkAccessManager(this))
{
}

void FormPoster::navigate(const QUrl& page)
{
    if (mPending) {
        // `abort` raises `finished`; disconnecting first keeps `readPage` from running for the
        // dropped reply, which must therefore be released here.
        mPending->disconnect(this);
        mPending->abort();
        mPending->deleteLater();
        mPending = nullptr;
    }
    // Cleared before the new request, so that a load that fails leaves no earlier form to fill in
    // or submit.
    mLoaded = false;
    mHasForm = false;
    mInputs.clear();
    mPage = page;
    mPending = mNetwork->get(QNetworkRequest(page));
    QNetworkReply* reply = mPending;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { readPage(reply); });
}

void FormPoster::readPage(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != mPending)
        return;
    mPending = nullptr;
    // A page that failed to load stays unloaded, as a browser left waiting.
    if (reply->error() != QNetworkReply::NoError)
        return;
    const PageForm form = firstForm(QString::fromUtf8(reply->readAll()));
    mHasForm = form.found;
    // An action of `send` on a page at `/a/b.html` becomes `/a/send`; an empty one gives the page
    // itself.
    mAction = mPage.resolved(QUrl(form.action));
    mPost = form.post;
    mInputs = form.inputs;
    mLoaded = true;
}

// Names are compared without regard to case, and of several inputs with one name only the first is
// changed.
bool FormPoster::setValue(const QString& name, const QString& value)
{
    for (auto& input : mInputs) {
        if (input.first.compare(name, Qt::CaseInsensitive) == 0) {
            input.second = value;
            return true;
        }
    }
    return false;
}

bool FormPoster::submit()
{
    if (!mHasForm)
        return false;
    // Every reserved character of names and values escaped.
    QByteArray body;
    // An input `q` holding `a b&c` becomes `q=a%20b%26c`. Names are never empty, so an empty body
    // means that no input has been added yet.
    for (const auto& input : std::as_const(mInputs)) {
        if (!body.isEmpty())
            body += '&';
        body += input.first.toUtf8().toPercentEncoding() + '='
            + input.second.toUtf8().toPercentEncoding();
    }
    QNetworkReply* reply = nullptr;
    if (mPost) {
        QNetworkRequest request(mAction);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply = mNetwork->post(request, body);
    } else {
        QUrl target = mAction;
        // Replaces any query the action already had.
        target.setQuery(QString::fromLatin1(body));
        reply = mNetwork->get(QNetworkRequest(target));
    }
    // `submitted` tells that the reply has ended, with or without an error. The reply is not kept
    // in `mPending`, so a later `navigate` does not abort it.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        emit submitted();
    });
    return true;
}

} // namespace pendrel
