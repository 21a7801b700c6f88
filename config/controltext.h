#pragma once

#include <QString>

// A text as a log line or the command line's text output shows it: a
// module's name, a file name. Control characters are written out, so that
// a name cannot break a line, move the cursor or colour a terminal:
//   newline "\n", carriage return "\r", tab "\t", every other C0 control,
//   DEL and the C1 controls (U+0080 to U+009F) as "\x" and two lowercase
//   hex digits ("\x1b" for ESC, "\x85" for NEL).
// A backslash is left as it is, so that a text without control characters
// reads exactly as before; the escaped form is for reading, not for
// parsing back. JSON output needs none of this: it escapes on its own.
QString EscapeControls(const QString& text);
