#pragma once

#include "exchange/upload/uploadreport.h"
#include "platform/forms/form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace pendrel {

class FormPoster;
class FtpClient;

// "Send Us Your Data": a problem report and the closed main database sent
// to the maker's support by FTP, then announced through the notification
// page's form. Loaded once per run and only hidden, so what was typed stays
// for the next opening. The caller closes the main database before showing
// it modally and reopens it once it is hidden.
class frmUploadDatabase : public Form
{
    Q_OBJECT
    // Set by the main window's command by name, as for any window it opens
    // from the catalog.
    Q_PROPERTY(QString UploadDataPath MEMBER UploadDataPath)
    Q_PROPERTY(QString UploadProgramType MEMBER UploadProgramType)

public:
    frmUploadDatabase();

    QString UploadDataPath;
    QString UploadProgramType;
    bool UploadCancelled = false;
    // Where the upload goes; the shipped settings unless set.
    UploadEndpoints endpoints;

    QString BuildData() const;
    QString BuildSysData() const;
    void ResetFields();

    void cmdUpload_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void CommandViewData_Click();
    void FtpClient1_OnError(int code, const QString& message);
    void FtpClient1_OnProgress(int percent);

    QLabel* LabelInstructions = nullptr;
    QLabel* LabelStatus = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QFrame* Frame1 = nullptr;
    QLineEdit* TextName = nullptr;
    QLineEdit* TextEmail = nullptr;
    QLineEdit* TextTelephone = nullptr;
    QLineEdit* TextHelpDeskTicket = nullptr;
    QTextEdit* TextDescription = nullptr;
    QPushButton* cmdUpload = nullptr;
    QPushButton* CommandViewData = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    FtpClient* FtpClient1 = nullptr;
    FormPoster* WebBrowser1 = nullptr;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Hides the window and returns it to its idle look.
    void closeUpload();
    void setStatus(const QString& text, int progress);
    // Whether sending can happen: without a configured server the
    // instructions say so and Send Your Data is not available.
    void showSetUp();

    // Counts the closes, so that a transfer learns that an error event
    // closed the window while it ran.
    int mCloses = 0;
    // From Send Your Data until the window is idle again.
    bool mUploading = false;
};

} // namespace pendrel
