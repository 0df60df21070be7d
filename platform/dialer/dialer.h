#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace pendrel {

// The phone dialler the AutoDial window hands numbers to. The program's
// dialler opens a "tel:" link with the desktop's phone handler; tests
// install a recording one.
class Dialer
{
public:
    virtual ~Dialer() = default;
    // Dials the number as given; `window` is the dialling window's handle and
    // `comment` a text the dialler may show.
    virtual void dial(int32_t window, const QString& number, const QString& comment) = 0;
    // Shows which program dials, for the "Dial Using" button.
    virtual void dialUsing(QWidget* parent) = 0;
    // Shows the dialler's properties, for the "Properties" button.
    virtual void properties(QWidget* parent) = 0;
};

// The installed dialler (the desktop's until another is installed).
Dialer& dialer();
// Installs a dialler (nullptr restores the desktop's); returns the one it replaces.
std::unique_ptr<Dialer> installDialer(std::unique_ptr<Dialer> replacement);

// The "tel:" link for a number: the number as given, percent-encoded.
QString telLink(const QString& number);

// The dialler of the desktop: "tel:" links go to the handler the desktop has
// registered for them. `handlerName` names that handler (empty when none is
// registered); by default it asks the desktop's MIME database.
class DesktopDialer : public Dialer
{
public:
    explicit DesktopDialer(std::function<QString()> handlerName = {});
    void dial(int32_t window, const QString& number, const QString& comment) override;
    void dialUsing(QWidget* parent) override;
    void properties(QWidget* parent) override;

private:
    void showHandler(const QString& title);
    std::function<QString()> mHandlerName;
};

// The name of the desktop's handler of "tel:" links, or empty.
QString desktopTelHandler();

// The message shown when no program dials telephone numbers.
inline const QString NoDialerMessage = QStringLiteral(
    "No program on this computer is set up to dial telephone numbers.\n\n"
    "Install a phone or softphone program that handles \"tel:\" links, then try again.");

} // namespace pendrel
