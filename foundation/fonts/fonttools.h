#pragma once

#include <QString>
#include <QStringList>

namespace pendrel {

// What the font routines reach of the main window's toolbar and of the
// windows that show stored fonts. The main window installs it at start-up;
// while none is installed the routines change only the stored fonts.
class FontTools
{
public:
    virtual ~FontTools() = default;

    // Shows toolbar button `key` ("Bold", "Italic") pressed (1) or
    // released (0).
    virtual void setToolbarButtonValue(const QString& key, int value) = 0;
    // The entries of the font-name combo cmbFonts, first to last.
    virtual QStringList fontNameEntries() const = 0;
    // Selects entry `index` of cmbFonts without raising its click.
    virtual void selectFontNameEntry(int index) = 0;
    // Sets the text of the font-size combo cmbFontSize.
    virtual void setFontSizeText(const QString& text) = 0;

    // Rebuilds the loaded address report window (frmAddressRpt.RefreshOEReport).
    virtual void RefreshOEReport() = 0;
    // Refills the label and envelope preview (frmEnvix.LoadEnvix).
    virtual void LoadEnvix() = 0;
    // Rebuilds the date report (frmBDayRpt.RefreshReport).
    virtual void RefreshReport() = 0;
};

// Installs the main window's font tools (not owned; nullptr removes them).
void setFontTools(FontTools* tools);
FontTools* fontTools();

// The font slot of what CurrentActivity names; 0 for the address book.
int fontSlotForActivity(const QString& activity);

// The toolbar's Bold and Italic buttons: toggle bold or italic of the
// current font slot, show the font in the toolbar and rebuild what shows it.
void FormatBoldClick();
void FormatItalicClick();

// Shows the working font in the toolbar: its size in whole points, the Bold
// and Italic buttons, and its name selected in cmbFonts (trimmed, without
// regard to case). A name with no entry selects the entry of the font the
// screen draws in its place; when that has none either, the selection stays.
void SetCmbFonts();

} // namespace pendrel
