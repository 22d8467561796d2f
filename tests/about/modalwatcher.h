#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// While it lives, hands each modal window that opens to a handler, once, from the event loop that the
// window runs. The handler is expected to close it.
class ModalWatcher
{
public:
    explicit ModalWatcher(std::function<void(QWidget *)> handler)
        : m_handler(std::move(handler))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal == m_last)
                return;
            m_last = modal;
            m_handler(modal);
        });
        m_timer.start(10);
    }

private:
    std::function<void(QWidget *)> m_handler;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};
