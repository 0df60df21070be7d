#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace pendrel {

// Loads a web page and submits its first form with some of its inputs
// filled in by name, as a hidden browser would. Loading is asynchronous:
// `isLoaded` turns true once the page has arrived and been read; a page
// that never arrives leaves it false. The submission is sent in the
// background; the poster must outlive it.
class FormPoster : public QObject
{
    Q_OBJECT

public:
    explicit FormPoster(QObject* parent = nullptr);

    void navigate(const QUrl& page);
    bool isLoaded() const { return mLoaded; }

    // Sets an input of the first form; false when the form has no input of
    // that name (or there is no form).
    bool setValue(const QString& name, const QString& value);
    // Sends the first form with its method to its action; false when the
    // page has no form.
    bool submit();

    // The first form's inputs as read from the page, in page order.
    QList<QPair<QString, QString>> inputs() const { return mInputs; }

signals:
    void submitted();

private:
    void readPage(QNetworkReply* reply);

    QNetworkAccessManager* mNetwork = nullptr;
    QNetworkReply* mPending = nullptr;
    QUrl mPage;
    bool mLoaded = false;
    bool mHasForm = false;
    QUrl mAction;
    bool mPost = false;
    QList<QPair<QString, QString>> mInputs;
};

// The first form of an HTML page: its action (relative to the page), whether
// it posts, and its named inputs with their initial values.
struct PageForm
{
    bool found = false;
    QString action;
    bool post = false;
    QList<QPair<QString, QString>> inputs;
};
PageForm firstForm(const QString& html);

} // namespace pendrel
