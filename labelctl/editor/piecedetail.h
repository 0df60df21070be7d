#pragma once

#include "labelctl/include/vurecords.h"

#include <QDialog>
#include <QList>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;

namespace vulbl {

class LabelTemplate;
class MetaFile;
class PictureBox;

// The label library's property page, as a dialog: a scaled preview of one
// piece of a control's stock with its items and bar code, the stock's name
// and size and item 1's place; "..." chooses another stock, Layout opens the
// layout editor, and Apply or OK write the page's records to the control.
// It edits a label control or an envelope control, told apart by the
// interface each offers; with several selected, the first.
class PieceDetail : public QDialog
{
    Q_OBJECT

public:
    explicit PieceDetail(QWidget* parent = nullptr);
    ~PieceDetail() override;

    // The selection: the records are copied from the first control and the
    // preview drawn. A control that is neither kind leaves the records empty.
    void setSelectedControls(const QList<QWidget*>& controls);

    // Set by a stock choice or an accepted layout; Apply and OK write only
    // while it is set.
    bool Changed() const { return mChanged; }
    void setChanged(bool changed);

    // Writes the page's own records (not copies) to the first control.
    void ApplyChanges();
    // Draws the preview and fills the labels.
    void RefreshPreview();
    void FillSizeLabels();
    // The drawing the preview last showed.
    std::shared_ptr<const MetaFile> previewRecording() const;

    void btnDotDotDot_Click();
    void LayoutBtn_Click();

    // The working records.
    SheetRef sheet;
    std::array<ItemRef, 7> items;
    BarCodeRef barCode;

    PictureBox* Pic1;
    QLabel* lblPName;
    QPushButton* btnDotDotDot;
    QPushButton* LayoutBtn;
    QGroupBox* frmPiece;
    QLabel* lblPHeight;
    QLabel* lblPWidth;
    QGroupBox* lblItem;
    QLabel* lblItop;
    QLabel* lblIleft;
    QLabel* lblIheight;
    QLabel* lblIwidth;
    QPushButton* ok_btn;
    QPushButton* cancel_btn;
    QPushButton* apply_btn;

    // The piece template drawn into the preview.
    std::unique_ptr<LabelTemplate> vuPiece1;

    class Target;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lays the two frames out around their size texts (see the source).
    void placeSizeFrames();

    std::unique_ptr<Target> mTarget;
    bool mChanged = false;
};

} // namespace vulbl
