#include "main_window/simplestatusbar.h"

#include <QLabel>

SimpleStatusBar::SimpleStatusBar(QWidget *parent)
    : QStatusBar(parent)
    , m_text(new QLabel(this))
{
    m_text->setObjectName(QStringLiteral("simpleText"));
    m_text->setTextFormat(Qt::PlainText);
    // A long path must not widen the window: the label may shrink below its text.
    m_text->setMinimumWidth(1);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(m_text, 1);
}

void SimpleStatusBar::setSimpleText(const QString &text)
{
    m_text->setText(text);
    m_text->setToolTip(text);
}

QString SimpleStatusBar::simpleText() const
{
    return m_text->text();
}
