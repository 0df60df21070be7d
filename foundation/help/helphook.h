#pragma once

#include <functional>

class QWidget;

namespace pendrel {

// Opens a help topic by its context number, with an owner window or none.
// The help service installs the real handler; until then nothing opens.
void openHelpTopic(int contextId, QWidget* owner);

void setHelpTopicHandler(std::function<void(int contextId, QWidget* owner)> handler);

} // namespace pendrel
