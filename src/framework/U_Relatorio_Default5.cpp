/*
 * Turns the base frame into the second frame: a page is printed even without rows, the title moves
 * down in Arial 14, the logo also loads when the page header prints, and the footer is lower with
 * its texts repositioned.
 */
#include "framework/U_Relatorio_Default5.h"

#include "platform/report/Band.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemData.h"

TF_Relatorio_Default5::TF_Relatorio_Default5()
{
    report::Report& r = *m_report;
    r.setPrintIfEmpty(true);
    QRLabel1->setFont(QFont(QStringLiteral("Arial"), 14));
    QRLabel1->setTop(26);
    QRImage1->setGeometry(4, 2, 145, 47);
    QRShape1->setGeometry(0, 49, r.bandWidth(), 0);
    // The logo is also looked at when the page header prints (once per instance all the same).
    QRBand2->setBeforePrint([this](report::Band&, bool&) { CarregaLogotipo(); });

    QRBand4->setHeight(33);
    // ShapeRodape is another name for the base's QRShape2, so turning either off removes the same
    // footer rule.
    ShapeRodape = QRShape2;
    ShapeRodape->setGeometry(0, 4, r.bandWidth(), 0);
    for (report::Printable* p :
         {static_cast<report::Printable*>(QRLabel4), static_cast<report::Printable*>(QRLabel5),
          static_cast<report::Printable*>(QRSysData1), static_cast<report::Printable*>(QRLabel6),
          static_cast<report::Printable*>(QRSysData2)})
        p->setTop(8);
    QRLabel4->setLeft(0);
    QRLabel5->setLeft(388);
    QRSysData1->setGeometry(446, 8, 68, 17);
    QRLabel6->setLeft(624);
    QRSysData2->setWidth(46);
}

QString TF_Relatorio_Default5::previewCaption() const
{
    return QStringLiteral("Visualização");
}
