/*
 * Builds the shared page frame: an A4 portrait report in pixel units whose page header holds logo,
 * title and rule and whose footer holds a rule, the product line, the issue date and time and the
 * page number. The logo loads before printing, at most once per instance; setTitulo feeds both the
 * header label and the report title, and Preview shows the report modally with previewCaption as
 * its caption.
 */
#include "framework/U_Relatorio_Default.h"

#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemData.h"
#include "platform/ui/ShowModal.h"
#include "shell/DatabaseRoutines.h"

#include <QPageSize>

const QString TF_Relatorio_Default::ProductLine =
    QStringLiteral("Qorta ERP - Transferência Material Almoxarifado");

TF_Relatorio_Default::TF_Relatorio_Default() : m_report(std::make_unique<report::Report>())
{
    report::Report& r = *m_report;
    r.setUnit(report::Report::Unit::Pixel);
    r.setPageSize(QPageSize(QPageSize::A4));
    r.setOrientation(QPageLayout::Portrait);
    r.setMargins(QMarginsF(10, 10, 10, 10));
    r.setFont(QFont(QStringLiteral("Arial"), 10));
    // The callback holds this; the report is owned by the frame, so it is destroyed together with
    // it.
    r.setBeforePrint([this](report::Report&, bool&) { CarregaLogotipo(); });

    QRBand2 = &r.pageHeader();
    QRBand2->setHeight(56);
    QRImage1 = &QRBand2->add<report::Image>(QStringLiteral("QRImage1"));
    QRImage1->setGeometry(2, 2, 146, 47);
    QRLabel1 =
        &QRBand2->add<report::Label>(QStringLiteral("Título do Relatório"), QStringLiteral("QRLabel1"));
    QRLabel1->setGeometry(0, 2, 400, 24);
    QRLabel1->setAlignment(Qt::AlignRight);
    QRLabel1->setAlignToBand(true);
    QRLabel1->setAutoStretch(true);
    QRLabel1->setFont(QFont(QStringLiteral("Tahoma"), 14));
    QRShape1 = &QRBand2->add<report::Shape>(report::Shape::Kind::HorizontalLine, QStringLiteral("QRShape1"));
    QRShape1->setGeometry(0, 49, r.bandWidth(), 0);

    QRBand4 = &r.pageFooter();
    QRBand4->setHeight(34);
    QRShape2 = &QRBand4->add<report::Shape>(report::Shape::Kind::HorizontalLine, QStringLiteral("QRShape2"));
    QRShape2->setGeometry(0, 0, r.bandWidth(), 0);
    QRLabel4 = &QRBand4->add<report::Label>(ProductLine, QStringLiteral("QRLabel4"));
    QRLabel4->setGeometry(0, 8, 0, 17);
    QRLabel4->setAutoSize(true);
    QRLabel5 = &QRBand4->add<report::Label>(QStringLiteral("Emissão:"), QStringLiteral("QRLabel5"));
    QRLabel5->setGeometry(425, 8, 0, 17);
    QRLabel5->setAutoSize(true);
    QRSysData1 =
        &QRBand4->add<report::SystemData>(report::SystemData::Kind::DateTime, QStringLiteral("QRSysData1"));
    QRSysData1->setGeometry(484, 8, 120, 17);
    // The issue date and time is wider than its design box in some fonts: it grows to the right.
    QRSysData1->setAutoSize(true);
    QRLabel6 = &QRBand4->add<report::Label>(QStringLiteral("Página:"), QStringLiteral("QRLabel6"));
    QRLabel6->setGeometry(632, 8, 0, 17);
    QRLabel6->setAutoSize(true);
    QRSysData2 =
        &QRBand4->add<report::SystemData>(report::SystemData::Kind::PageNumber, QStringLiteral("QRSysData2"));
    QRSysData2->setGeometry(0, 8, 30, 17);
    QRSysData2->setAlignment(Qt::AlignRight);
    QRSysData2->setAlignToBand(true);
}

TF_Relatorio_Default::~TF_Relatorio_Default() = default;

void TF_Relatorio_Default::setDataSource(report::DataSource* source)
{
    m_report->setDataSource(source);
}

void TF_Relatorio_Default::setTitulo(const QString& titulo)
{
    QRLabel1->setText(titulo);
    m_report->setTitle(titulo);
}

QString TF_Relatorio_Default::previewCaption() const
{
    // The header title's current text, so the caption follows setTitulo.
    return QRLabel1->text();
}

void TF_Relatorio_Default::CarregaLogotipo()
{
    // The tag works as a once flag: it turns 1 before the load is tried, so a failed load is not
    // retried either, and a disabled image is never loaded.
    if (!QRImage1->isEnabled() || QRImage1->tag() != 0)
        return;
    QRImage1->setTag(1);
    try {
        QRImage1->setPicture(LogotipoEmpresa());
    } catch (...) {
        // The report prints without a logo.
    }
}

void TF_Relatorio_Default::Preview()
{
    report::PreviewWindow window(*m_report, previewCaption());
    // Pages are laid out before the window shows; rethrowFailure runs only after the modal loop
    // ends, so whatever it raises reaches the caller of Preview.
    window.updatePages();
    ui::showModal(&window);
    window.rethrowFailure();
}
