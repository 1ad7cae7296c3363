#pragma once
// The one rule for outside text on its way to a terminal, in both programs: the C0 controls,
// DEL and the C1 controls (0x80 to 0x9F; 0x9B alone begins an escape sequence on many
// terminals) can move the cursor, set the title or answer back, so they are shown as \xHH.

// Whether code, a byte or a character's code, is such a control; from 0xA0 up it is text.
inline bool IsTerminalControl(unsigned long code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}
