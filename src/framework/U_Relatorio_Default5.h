#pragma once

#include "framework/U_Relatorio_Default.h"

// The second page frame: Arial title lower in the header, a thin footer rule, and a page with
// its frame even when there are no rows. Its preview is titled "Visualização". Here QRShape1 is
// the header rule and ShapeRodape the footer's.
class TF_Relatorio_Default5 : public TF_Relatorio_Default
{
public:
    TF_Relatorio_Default5();
    QString previewCaption() const override;

    report::Shape* ShapeRodape = nullptr;
};
