/*
 * Escapes C0, DEL and C1 control characters for display. A first pass checks whether any control
 * character is present and returns the input unchanged when there is none, so the common case
 * builds no new string.
 */
#include "config/controltext.h"

namespace {
constexpr ushort lastC0 = 0x1F;
constexpr ushort del = 0x7F;
constexpr ushort firstC1 = 0x80;
constexpr ushort lastC1 = 0x9F;

bool IsControl(QChar c)
{
    const ushort code = c.unicode();
    return code <= lastC0 || code == del || (code >= firstC1 && code <= lastC1);
}
} // namespace

QString EscapeControls(const QString& text)
{
    bool any = false;
    for (QChar c : text)
        any = any || IsControl(c);
    if (!any)
        return text;
    QString shown;
    // This leaves room for a few escapes beyond the input's length; more escapes simply make the
    // string grow.
    shown.reserve(text.size() + 8);
    for (QChar c : text) {
        if (!IsControl(c)) {
            shown.append(c);
            continue;
        }
        switch (c.unicode()) {
        case '\n':
            shown.append(QLatin1String("\\n"));
            break;
        case '\r':
            shown.append(QLatin1String("\\r"));
            break;
        case '\t':
            shown.append(QLatin1String("\\t"));
            break;
        default:
            shown.append(QString::asprintf("\\x%02x", unsigned(c.unicode())));
            break;
        }
    }
    return shown;
}
