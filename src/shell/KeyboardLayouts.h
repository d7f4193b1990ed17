#pragma once
// Keyboard layouts. The program asks for Hebrew in text fields and text columns and for US English
// in amount, date and kind fields, and restores the starting layout at shut-down. On Linux the
// desktop owns the layout: this service remembers which layout was asked for and does nothing
// else.
#include <QObject>
#include <QString>

class KeyboardLayouts : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Hebrew = "0000040d";
    static constexpr const char* English = "00000409";

    // initialLocId: the layout active at start-up, read once.
    explicit KeyboardLayouts(QObject* parent = nullptr,
                             const QString& initialLocId = QString::fromLatin1(English));

    // The name of the active layout (eight hexadecimal digits).
    QString GetKeyboardLayoutName() const { return m_active; }
    QString initialLocId() const { return m_initial; }

    // Activates the layout of that name; true when it is the active layout afterwards. The name
    // of the layout already active returns true without loading anything; a name that is not
    // eight hexadecimal digits leaves the active layout and returns false.
    bool SetKbLayout(const QString& name);
    void switchToHebrew() { SetKbLayout(QString::fromLatin1(Hebrew)); }
    void switchToEnglish() { SetKbLayout(QString::fromLatin1(English)); }
    void switchToInitialLanguage() { SetKbLayout(m_initial); }

    static bool isLayoutName(const QString& name);

signals:
    // A layout was loaded and activated (not sent when it was active already).
    void layoutLoaded(const QString& name);

private:
    QString m_initial;
    QString m_active;
};
