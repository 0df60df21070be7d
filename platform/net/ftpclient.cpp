/*
 * Runs FTP operations one at a time on a single libcurl handle that lives from `connect` to
 * `disconnect`. Each operation builds a full address and blocks in `perform`, which returns 0 or a
 * libcurl error code. The current folder is kept here as a path prefix and put before each stored
 * name. During a transfer libcurl calls `onProgress` on the same thread, so signal handlers can
 * reach `cancel` and `disconnect`; these then only set flags, which `onProgress` turns into an
 * abort.
 */
#include "platform/net/ftpclient.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace pendrel {

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl reads the file being stored through this.
size_t readFile(char* buffer, size_t size, size_t count, void* stream)
{
    return std::fread(buffer, size, count, static_cast<std::FILE*>(stream));
}

// Directory listings and server replies are not wanted.
size_t discard(char*, size_t size, size_t count, void*)
{
    // Any other count would make libcurl end the transfer with a write error.
    return size * count;
}

} // namespace

// The handle keeps a pointer to `errorText`, so the two live and end together.
struct FtpClient::Session
{
    CURL* curl = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
};

FtpClient::FtpClient(QObject* parent) : QObject(parent)
{
    initialiseCurl();
}

FtpClient::~FtpClient()
{
    if (mSession) {
        curl_easy_cleanup(mSession->curl);
        delete mSession;
    }
}

QString FtpClient::url(const QString& path) const
{
    QUrl address;
    address.setScheme(QStringLiteral("ftp"));
    address.setHost(host);
    address.setPort(port);
    // The path is taken as plain text and encoded by QUrl, so `a b/` is sent as `/a%20b/`. The
    // single slash after the host leaves the path relative to the log-on folder.
    address.setPath(QLatin1Char('/') + path);
    return QString::fromLatin1(address.toEncoded());
}

int FtpClient::connect()
{
    disconnect();
    mSession = new Session;
    mSession->curl = curl_easy_init();
    mFolder.clear();
    mDisconnectAsked = false;
    mCancelled = false;
    CURL* curl = mSession->curl;
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, mSession->errorText);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops answering ends the transfer instead of hanging it.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // libcurl copies string options, so these buffers need not outlive the call, unlike the error
    // buffer above.
    const QByteArray userText = user.toUtf8();
    const QByteArray passwordText = password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, userText.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, passwordText.constData());
    // Active mode: the server connects back, and "-" lets libcurl choose the local address.
    if (!passive)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // The progress function is called only with this switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Asking for the log-on folder without a listing forces the log-on now, so a wrong host or
    // password shows here and not at the first put.
    const int result = perform(false, url(QString()), QString());
    if (result != 0)
        disconnect();
    return result;
}

int FtpClient::changeFolder(const QString& folder)
{
    QString path = folder;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // The closing slash marks a folder for libcurl and lets `putFile` simply append the name:
    // `/pub/in` becomes `pub/in/`. An empty path stays empty and means the log-on folder.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const int result = perform(false, url(path), QString());
    if (result == 0)
        mFolder = path;
    else
        emit error(result, mLastError);
    return result;
}

int FtpClient::putFile(const QString& localPath, const QString& remoteName)
{
    const int result = perform(true, url(mFolder + remoteName), localPath);
    if (result != 0)
        emit error(result, mLastError);
    return result;
}

int FtpClient::perform(bool upload, const QString& address, const QString& localPath)
{
    if (!mSession || mDisconnectAsked) {
        mLastError = QStringLiteral("Not connected");
        return CURLE_FAILED_INIT;
    }
    CURL* curl = mSession->curl;
    std::FILE* file = nullptr;
    if (upload) {
        file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
        if (!file) {
            mLastError = QStringLiteral("Cannot read %1").arg(localPath);
            return CURLE_READ_ERROR;
        }
        // The size is found by seeking to the end; without the rewind the upload would start there
        // and read nothing.
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::rewind(file);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    } else {
        // The handle keeps its options between calls, so both branches set both, or a folder check
        // after a put would still be an upload.
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }
    const QByteArray addressText = address.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, addressText.constData());
    // Emptied so that a text found after the transfer belongs to it; libcurl's general text for
    // the code is used when none was written.
    mSession->errorText[0] = 0;
    mCancelled = false;
    // No real percentage, so the first report is raised even at 0.
    mLastPercent = -1;
    mBusy = true;
    const CURLcode code = curl_easy_perform(curl);
    mBusy = false;
    if (file)
        std::fclose(file);
    if (code != CURLE_OK) {
        mLastError = mCancelled ? QStringLiteral("Transfer cancelled")
                                : QString::fromUtf8(mSession->errorText[0]
                                                        ? mSession->errorText
                                                        : curl_easy_strerror(code));
    }
    // Carries out a `disconnect` asked for during the transfer. It comes after the last use of
    // `errorText`, which it frees, and after `mBusy` is cleared, or it would be put off again.
    if (mDisconnectAsked)
        disconnect();
    return code == CURLE_OK ? 0 : static_cast<int>(code);
}

int FtpClient::onProgress(void* self, int64_t, int64_t, int64_t ulTotal, int64_t ulNow)
{
    auto* client = static_cast<FtpClient*>(self);
    if (client->mCancelled || client->mDisconnectAsked)
        return 1;
    if (ulTotal > 0) {
        // Rounded down, and raised only when the whole number changes: of 1000 bytes, 9 sent is
        // still 0 and 10 is 1.
        const int percent = static_cast<int>(ulNow * 100 / ulTotal);
        if (percent != client->mLastPercent) {
            client->mLastPercent = percent;
            emit client->progress(ulNow, ulTotal, 0, percent);
        }
    }
    // Looked at again because a `progress` handler may just have asked to stop; a non-zero result
    // makes libcurl abort the transfer.
    return (client->mCancelled || client->mDisconnectAsked) ? 1 : 0;
}

void FtpClient::disconnect()
{
    if (!mSession)
        return;
    // Called from within `curl_easy_perform`, so the handle is still in use and must not be freed
    // yet.
    if (mBusy) {
        mDisconnectAsked = true;
        return;
    }
    curl_easy_cleanup(mSession->curl);
    delete mSession;
    mSession = nullptr;
    mDisconnectAsked = false;
}

void FtpClient::cancel()
{
    // Ignored when idle, and `perform` clears the flag at each start, so a cancel never reaches
    // the next transfer.
    if (mBusy)
        mCancelled = true;
}

int FtpClient::state() const
{
    // Drops to 0 as soon as `disconnect` is asked for, even while the transfer is still stopping.
    return (mSession && !mDisconnectAsked) ? 1 : 0;
}

} // namespace pendrel
