#pragma once

#include <cstdint>
#include <functional>

namespace pendrel {

// The label preview as the label selection window hands a run over to it.
// The preview window installs it when it exists; while none is installed the
// hand-over only hides the selection window.
class LabelPreviewLink
{
public:
    virtual ~LabelPreviewLink() = default;

    // Loads the preview window (its load picks the stock for LabelMode).
    virtual void loadPreview() = 0;
    // The zoom of the preview's label control, in percent.
    virtual void setZoom(int16_t percent) = 0;
    // Fills the preview with one piece per label text of the run.
    virtual void LoadEnvix() = 0;
    // Whether the preview window is loaded and shown.
    virtual bool previewVisible() const { return false; }
    // Redraws the preview's label control after a preference changed what
    // it shows (the return address, its font or colour).
    virtual void RefreshVULabel() {}
    // Takes the label image off the preview when the image library no
    // longer holds it (deleted there).
    virtual void dropDeletedLabelImage() {}
    // Closes the preview, when loaded, as its Select button does, back to
    // the label selection; false when there was none to close.
    virtual bool leavePreview() { return false; }
};

void setLabelPreviewLink(LabelPreviewLink* link);
LabelPreviewLink* labelPreviewLink();

// Shows the label and envelope preferences dialog of the edition, modal;
// installed by the dialog's room. Without one the Preferences button does
// nothing.
void setLabelPreferencesCommand(std::function<void()> command);
const std::function<void()>& labelPreferencesCommand();

// Shows the return address dialog, modal; installed by the dialog's room.
// Without one the preview's Return Address button does nothing.
void setReturnAddressCommand(std::function<void()> command);
const std::function<void()>& returnAddressCommand();

// The date report's label and envelope run (it builds the label texts again
// from the report's rows and reloads the preview). The date report installs
// it; the preview calls it after its preference dialog while it belongs to
// the report (ReturnActivity set). Without one nothing happens.
void setDateReportEnvixCommand(std::function<void()> command);
const std::function<void()>& dateReportEnvixCommand();

} // namespace pendrel
