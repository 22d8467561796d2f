#pragma once

#include <QPushButton>

// A push button that shows only its picture. When it has the keyboard focus it says so with a thick ring
// along its edge, in a colour that stands out from the button's face, whatever the style draws.
class PictureButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PictureButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
