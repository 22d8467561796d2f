#pragma once

#include <QStatusBar>

class QLabel;

// A status bar in simple style: one text across the whole bar, which nothing else replaces.
class SimpleStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit SimpleStatusBar(QWidget *parent = nullptr);

    void setSimpleText(const QString &text);
    [[nodiscard]] QString simpleText() const;

private:
    QLabel *m_text;
};
