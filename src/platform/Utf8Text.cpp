#include "platform/Utf8Text.h"

#include <QChar>
#include <QVarLengthArray>

namespace platform {

namespace {

// Decodes bytes that are good UTF-8 into out, which has room for bytes.size() units (UTF-16
// never needs more units than UTF-8 has bytes), and leaves the number of units in *units. False at
// the first byte that is not part of good UTF-8, and at what QString::fromUtf8 may treat apart (a
// byte order mark first, a noncharacter): such texts are left to it.
bool decodeGoodUtf8(QByteArrayView bytes, char16_t* out, qsizetype* units)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    char16_t* o = out;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            *o++ = c;
            ++p;
            continue;
        }
        // Two bytes from C2 on (Hebrew among them) are always a character of their own.
        if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        char32_t cp = 0;
        char32_t least = 0;
        int follow = 0;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            follow = 1;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            follow = 2;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            follow = 3;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - p <= follow)
            return false;
        for (int k = 1; k <= follow; ++k) {
            const uchar d = p[k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)
            || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE || (cp == 0xFEFF && o == out))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = char16_t(0xD800 + (cp >> 10));
            *o++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = char16_t(cp);
        }
        p += follow + 1;
    }
    *units = o - out;
    return true;
}

} // namespace

QString textOfUtf8(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString::fromUtf8(bytes);
    QVarLengthArray<char16_t, 256> buffer(bytes.size());
    qsizetype units = 0;
    if (decodeGoodUtf8(bytes, buffer.data(), &units))
        return QString(reinterpret_cast<const QChar*>(buffer.constData()), units);
    QString t = QString::fromUtf8(bytes);
    if (t.capacity() > t.size())
        t.squeeze();
    return t;
}

} // namespace platform
