#pragma once

#include "shell/C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

namespace ui {
class EnterAsTab;
}

// The base of stand-alone windows with an exit button "&Sair" (Esc), Enter acting as Tab
// (walking a grid's columns), a resizable border and a minimise box.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;
    ui::EnterAsTab* EnterAsTab = nullptr;

    virtual void FormCreate();
    void B_SairClick();
    void Sair1Click();
};
