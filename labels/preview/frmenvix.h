#pragma once

#include "platform/forms/form.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace vulbl {
class vuLabelControl;
}

namespace pendrel {

// The label and envelope preview: the run's label texts as pieces of the
// stock of the mode, sheet by sheet, with buttons to page, zoom, lay the items
// out, change the stock, the preferences and the return address, and to go
// back. Printing and the printer set-up are the main window's File commands.
class frmEnvix : public Form
{
    Q_OBJECT

public:
    frmEnvix();
    ~frmEnvix() override;

    // The loaded window, loading it first when it is not (its load picks the
    // stock for the run's LabelMode and leaves it hidden).
    static frmEnvix* instance();
    // The loaded window, or nullptr.
    static frmEnvix* loadedInstance();

    // Makes the label control of new windows; the label library's own
    // control while none is set (tests install a fake).
    using ControlFactory = std::function<vulbl::vuLabelControl*(QWidget* parent)>;
    static void setControlFactory(ControlFactory factory);

    // Empties the control, sets its items up, applies the stored layout,
    // adds one piece per label text, loads the label image and shows the
    // window. Loads the window first when it is not loaded.
    void LoadEnvix();
    // Sets the items up again for the current stock and stores it.
    void RefreshVULabel();
    // "Page n of m" and the navigation buttons.
    void UpdatePageDisplay();

    // The stored layout of the control's items for a stock.
    void LoadPieceLayout(const QString& PieceName);
    void SavePieceLayout(const QString& PieceName, const QString& ItemNumber);
    void AdjustForImage(const QString& PieceName);

    // Takes the label image off the control when the image library no
    // longer holds the chosen one: neither shown nor printed, and the
    // address takes back the room it made for it.
    void dropDeletedLabelImage();

    // Tools > Reset Layout to Default: once the user confirms, the stock's
    // own item layout replaces the stored one.
    void ResetLayout();

    // File > Print: a range of sheets in one or more copies.
    void PrintItNow();
    // File > Printer Setup: the printer and its settings.
    void PrintSetup();

    void CommandFirstPage_Click();
    void CommandPreviousPage_Click();
    void CommandNextPage_Click();
    void CommandLastPage_Click();
    void CommandZoomIn_Click();
    void CommandZoomOut_Click();
    void CommandRetAddr_Click();
    void CommandLayout_Click();
    void CommandPiece_Click();
    void CommandPrefs_Click();
    void CommandSelect_Click();
    void cmbPageTop_Click();

    vulbl::vuLabelControl* vuLabel1 = nullptr;
    QPushButton* CommandFirstPage = nullptr;
    QPushButton* CommandPreviousPage = nullptr;
    QLabel* LabelPagenofn = nullptr;
    // What the preview tells of the picture beside the addresses, under
    // the buttons; hidden while there is nothing to tell.
    QLabel* LabelPictureNote = nullptr;
    QPushButton* CommandNextPage = nullptr;
    QPushButton* CommandLastPage = nullptr;
    QPushButton* CommandZoomIn = nullptr;
    QPushButton* CommandZoomOut = nullptr;
    QPushButton* CommandRetAddr = nullptr;
    QPushButton* CommandLayout = nullptr;
    QPushButton* CommandPiece = nullptr;
    QPushButton* CommandPrefs = nullptr;
    QPushButton* CommandSelect = nullptr;
    QPushButton* CommandClose = nullptr;
    QComboBox* cmbPageTop = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Resize();
    void fitToolbar();
    void showPreview();
    void setBusy(bool busy);
    void showPictureNote();
};

// Installs the preview as the label windows' link to it.
void installLabelPreview();

} // namespace pendrel
