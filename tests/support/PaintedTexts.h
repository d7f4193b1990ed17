#pragma once
// The texts a label shows when it is painted, each change once, with the pointer the application
// showed then (its override cursor, the arrow without one), and the texts it had no room for.
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QStringList>

namespace testsupport {

class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;
    QList<Qt::CursorShape> pointers;
    QStringList cut;

    // The texts painted while the busy cursor showed.
    QStringList busyTexts() const
    {
        QStringList out;
        for (int i = 0; i < texts.size(); ++i)
            if (pointers[i] == Qt::WaitCursor)
                out << texts[i];
        return out;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_label && e->type() == QEvent::Paint
            && (texts.isEmpty() || texts.last() != m_label->text())) {
            texts << m_label->text();
            const QCursor* pointer = QGuiApplication::overrideCursor();
            pointers << (pointer ? pointer->shape() : Qt::ArrowCursor);
            if (m_label->contentsRect().width() < m_label->fontMetrics().horizontalAdvance(m_label->text()))
                cut << m_label->text();
        }
        return false;
    }

private:
    QLabel* m_label;
};

} // namespace testsupport
