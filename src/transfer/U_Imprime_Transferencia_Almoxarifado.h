#pragma once

#include "framework/U_Relatorio_Default.h"
#include "shell/QueryDataSource.h"

#include <QColor>

namespace db {
class Query;
}
namespace report {
class DataText;
class Expression;
} // namespace report

// The conference list of a transfer: the header (date, origin and destination warehouses) and one
// line per item with the typed and the converted quantity, the unit cost and the line value, then
// the item count and the total value. The items are the transfer editor's Q_Item_Transferencia in
// its order; the header is the current row of the transfer dataset, never moved by the report.
// A4 portrait on the common page frame, without the logo; positions in millimetres.
class TF_Imprime_Transferencia_Almoxarifado final : public TF_Relatorio_Default
{
public:
    TF_Imprime_Transferencia_Almoxarifado(db::Query& itens, db::Query& transferencia);
    ~TF_Imprime_Transferencia_Almoxarifado() override;

    // Alternates the detail band between white and light grey; the first line prints white.
    void DetailBand1BeforePrint(report::Band& band, bool& print);

    // The light grey of the odd lines (the colour value 15461355).
    static const QColor CinzaClaro;

    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;
    report::Band* SummaryBand1 = nullptr;
    report::DataText* QRDBText_Data = nullptr;
    report::DataText* QRDBText_Almoxarifado = nullptr;
    report::DataText* QRDBText_Destino = nullptr;
    report::Expression* QRExpr_Itens = nullptr;
    report::Expression* QRExpr_Total = nullptr;

private:
    // Millimetres in the page frame's unit.
    qreal mm(qreal millimetres) const;
    report::Label& rotulo(report::Band& band, const QString& name, const QString& text, qreal left,
                          qreal top);
    report::DataText& campo(report::Band& band, const QString& name, const QString& field, qreal left,
                            qreal top, qreal width, Qt::Alignment alignment = Qt::AlignLeft,
                            const QString& mask = {});

    QueryDataSource m_itens;
    QueryDataSource m_transferencia;
};
