#pragma once

#include <QString>
#include <memory>

namespace report {
class Band;
class DataSource;
class Image;
class Label;
class Report;
class Shape;
class SystemData;
} // namespace report

// The page frame every printout shares: the company's logo and the title at the top, a footer
// with the product's name line, the issue date and time and the page number. Units 1/96 inch,
// A4 portrait, margins of 10 mm, Arial 10 pt. A report without rows produces no page.
class TF_Relatorio_Default
{
public:
    TF_Relatorio_Default();
    virtual ~TF_Relatorio_Default();
    TF_Relatorio_Default(const TF_Relatorio_Default&) = delete;
    TF_Relatorio_Default& operator=(const TF_Relatorio_Default&) = delete;

    report::Report& relatorio() { return *m_report; }
    void setDataSource(report::DataSource* source);
    void setTitulo(const QString& titulo);
    // Shows the print preview; returns when it is closed.
    void Preview();
    // The caption of the preview window.
    virtual QString previewCaption() const;

    // Once per report instance: the current company's logo into QRImage1 (failures ignored).
    void CarregaLogotipo();

    report::Band* QRBand2 = nullptr; // page header
    report::Band* QRBand4 = nullptr; // page footer
    report::Image* QRImage1 = nullptr;
    report::Label* QRLabel1 = nullptr;
    report::Shape* QRShape1 = nullptr; // header rule
    report::Shape* QRShape2 = nullptr; // footer rule
    report::Label* QRLabel4 = nullptr;
    report::Label* QRLabel5 = nullptr;
    report::SystemData* QRSysData1 = nullptr;
    report::Label* QRLabel6 = nullptr;
    report::SystemData* QRSysData2 = nullptr;

    static const QString ProductLine;

protected:
    std::unique_ptr<report::Report> m_report;
};
