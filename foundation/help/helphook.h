#pragma once

#include <functional>

class QWidget;

namespace pendrel {

// Opens a help topic by its context number, with an owner window or none.
// Unless another handler is installed, the topic opens in the program's help
// window as ShowHelp opens it.
void openHelpTopic(int contextId, QWidget* owner);

// Installs another handler (tests); an empty function restores the help.
void setHelpTopicHandler(std::function<void(int contextId, QWidget* owner)> handler);

} // namespace pendrel
