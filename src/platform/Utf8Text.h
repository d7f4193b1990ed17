#pragma once
// Texts from UTF-8 bytes.
#include <QByteArrayView>
#include <QString>

namespace platform {

// The UTF-8 bytes as a text, with no room left unused (one allocation); what QString::fromUtf8
// gives, character for character.
QString textOfUtf8(QByteArrayView bytes);

} // namespace platform
