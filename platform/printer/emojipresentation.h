#pragma once

namespace pendrel {

// Whether the character is shown as a colour picture by default, without a
// variation selector: Unicode's Emoji_Presentation property. Characters
// that are emoji only when U+FE0F follows them (a heart, a smiling face,
// the digits) are not.
bool hasEmojiPresentation(char32_t c);

} // namespace pendrel
