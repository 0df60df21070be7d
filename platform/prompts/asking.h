#pragma once

namespace pendrel {

// Runs the asking hook (prompts.h) around a question the program asks by
// other means than prompts() (a chooser of its own), for as long as this
// lives. A question asked while another shows (an error report over a box)
// is inside the first: the hook runs for the outermost one only.
class Asking
{
public:
    Asking();
    ~Asking();
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

private:
    static inline int sDepth = 0;
};

} // namespace pendrel
