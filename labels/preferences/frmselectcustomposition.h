#pragma once

#include "platform/forms/form.h"

#include <QColor>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace pendrel {

// One frame of the envelope position dialog: a box in its fill colour that
// chooses its position when clicked, the envelope inside it included.
class EnvelopeFrame : public QWidget
{
    Q_OBJECT

public:
    EnvelopeFrame(int position, QWidget* parent);

    int position() const { return mPosition; }
    QColor fill() const { return mFill; }
    void setFill(const QColor& fill);

signals:
    void clicked(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int mPosition;
    QColor mFill = Qt::white;
};

// The envelope picture inside a frame, painted by paintEnvelope.
class EnvelopeView : public QWidget
{
    Q_OBJECT

public:
    EnvelopeView(int position, QWidget* parent);

    int position() const { return mPosition; }
    QColor fill() const { return mFill; }
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mPosition;
    QColor mFill = QColor(240, 240, 240);
};

// "Envelope Position": how envelopes go into the printer. Automatic
// positioning (the default), or one of six pictures (landscape or portrait,
// left, centre or right) with the envelope at the top or the bottom of the
// feed. OK stores options 400 (position), 401 (offset) and 402 (automatic)
// and unloads; Cancel unloads. Its steps have no error trap: a failure
// reaches whoever opened it.
class frmSelectCustomPosition : public Form
{
    Q_OBJECT

public:
    frmSelectCustomPosition();

    void chkAutoEnvelope_Click();
    void cmbOffset_Click();
    void Picture_Click(int position);
    // Marks the chosen frame and envelope (0 marks none).
    void SetEnvelope(int position);
    // Sizes, draws and places the six envelopes for the offset.
    void DrawEnvelopes(int offset);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    // The position chosen, 1 to 6.
    int16_t SelectedPosition = 1;

    QCheckBox* chkAutoEnvelope = nullptr;
    std::array<EnvelopeFrame*, 7> Picture1{};   // 1 to 6
    std::array<EnvelopeView*, 7> Picture2{};    // 1 to 6
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbOffset = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int selectedOffset() const;
};

// Tools > Envelope position: the dialog shown modally. A failure while it
// loads reaches the caller.
void showEnvelopePosition();

// The position the dialog opens with for a stored option 400: 1 to 6 as
// stored (rounded), anything else (unset among them) 1.
int16_t storedEnvelopePosition(double stored);

} // namespace pendrel
