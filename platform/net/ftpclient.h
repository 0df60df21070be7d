#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

namespace pendrel {

// A blocking FTP client in the manner of the old FTP control: set the
// server, connect, change folder, put files, disconnect. Every call returns
// only when its operation has ended; meanwhile `progress` is raised from the
// transfer, on the calling thread, so a handler that lets events run may
// call `cancel` inside a transfer. Every failed or cancelled transfer raises
// `error` as well as returning a non-zero result.
class FtpClient : public QObject
{
    Q_OBJECT

public:
    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    QString host;
    int32_t port = 21;
    QString user;
    QString password;
    bool passive = true;

    // Logs on; 0 when the server answered and accepted the account.
    int connect();
    // Makes `folder` (relative to the log-on folder) the target of the puts;
    // 0 when the server has it.
    int changeFolder(const QString& folder);
    // Stores the local file under `remoteName` in the current folder; 0 when
    // the whole file was stored.
    int putFile(const QString& localPath, const QString& remoteName);
    // Ends the session. Inside a transfer it ends once the transfer stops.
    void disconnect();
    // Stops the running transfer at its next progress report.
    void cancel();
    // Greater than 0 while connected or busy and not asked to disconnect.
    int state() const;

    // The libcurl error text of the last failure.
    QString lastError() const { return mLastError; }

signals:
    void error(int code, const QString& message);
    // The last argument is the percentage of the current transfer, 0 to 100.
    void progress(qint64 done, qint64 total, int kind, int percent);

private:
    struct Session;
    int perform(bool upload, const QString& url, const QString& localPath);
    QString url(const QString& path) const;
    static int onProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal,
                          int64_t ulNow);

    Session* mSession = nullptr;
    QString mFolder;
    QString mLastError;
    bool mBusy = false;
    bool mCancelled = false;
    bool mDisconnectAsked = false;
    int mLastPercent = -1;
};

} // namespace pendrel
