#pragma once

#include <QDialog>

class QVBoxLayout;
class ToolBarStrip;

// The common frame of the stand-alone windows: a white tool bar strip along the top edge and
// the client area below it, into which descendants put their controls (Client).
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    ToolBarStrip* Panel_ToolBar = nullptr;
    QWidget* Client = nullptr;
    QVBoxLayout* ClientLayout = nullptr;

protected:
    void centreOnScreen();
};
