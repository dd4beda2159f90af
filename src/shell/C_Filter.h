#pragma once

#include <QDialog>

class QShowEvent;
class QToolButton;
class ToolBarStrip;

namespace ui {
class EnterAsTab;
}

// The small base of OK/Cancel dialogs: a white tool bar strip with "&OK" and "&Cancela" along the
// top edge of a fixed 356 x 148 client area, centred on the screen. Both buttons only close the
// dialog; a derived dialog decides what OK means and records the outcome itself.
//
// Enter (FormKeyPress) walks a data grid's columns, keeps its meaning in a multi-line text and
// moves the focus to the next control anywhere else; a derived dialog may switch that off through
// EnterAsTab. Derived dialogs place their controls in form coordinates, below the strip.
class TFilter : public QDialog
{
    Q_OBJECT
public:
    explicit TFilter(QWidget* parent = nullptr);

    static constexpr int ToolBarHeight = 37;

    ToolBarStrip* Panel_ToolBar = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    ui::EnterAsTab* EnterAsTab = nullptr;

    virtual void B_OKClick();
    virtual void B_CancelaClick();

protected:
    // Fixes the size of the client area (strip included) and keeps the dialog centred.
    void setClientSize(int width, int height);
    void showEvent(QShowEvent* event) override;

private:
    void centreOnScreen();
};
