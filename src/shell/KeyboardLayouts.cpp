/*
 * Remembers the layout last asked for and signals each change, starting from US English when the
 * initial name is malformed.
 */
#include "shell/KeyboardLayouts.h"

KeyboardLayouts::KeyboardLayouts(QObject* parent, const QString& initialLocId)
    : QObject(parent),
      m_initial(isLayoutName(initialLocId) ? initialLocId : QString::fromLatin1(English)),
      m_active(m_initial)
{
}

bool KeyboardLayouts::isLayoutName(const QString& name)
{
    if (name.size() != 8)
        return false;
    for (QChar c : name) {
        // Characters outside Latin-1 become 0 here and fail the test.
        const char l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || (l >= 'A' && l <= 'F')))
            return false;
    }
    return true;
}

bool KeyboardLayouts::SetKbLayout(const QString& name)
{
    // Layout names are hexadecimal numbers: "0000040D" and "0000040d" are one layout.
    if (m_active.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    if (!isLayoutName(name))
        return false;
    // Stored before the signal, so a slot calling GetKeyboardLayoutName() gets the new name.
    m_active = name;
    emit layoutLoaded(name);
    return true;
}
