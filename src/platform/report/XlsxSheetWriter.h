#pragma once

#include "platform/report/SheetWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace report {

// An XLSX workbook written by libxlsxwriter in its constant-memory mode: each row goes to a
// temporary file (in `workFolder`) as soon as the next one starts, and the file itself is
// assembled by finish(). Texts are always strings, never formulas; numbers are numbers with the
// spreadsheet form of their mask; dates are dates ("dd/mm/yyyy", with the time when it is not
// midnight). Each sheet gets the column widths and keeps its first `frozenRows` rows in view.
class XlsxSheetWriter final : public SheetWriter
{
public:
    // The most rows a sheet holds.
    static constexpr qint64 SheetRows = 1048576;
    // The longest text a cell holds; longer ones are cut.
    static constexpr qsizetype CellText = 32767;

    XlsxSheetWriter(const QString& path, const QString& workFolder, QList<int> columnPixels, int frozenRows);
    ~XlsxSheetWriter() override;

    // A smaller sheet, to try the continuation on a few rows.
    void setRowsPerSheet(qint64 rows) { m_rowsPerSheet = rows; }
    qint64 rowsPerSheet() const override { return m_rowsPerSheet; }

    void startSheet(int number) override;
    int numberStyle(const Mask& mask) override;
    void text(int column, QStringView text, Style style = Style::Plain) override;
    void number(int column, double value, int style) override;
    void date(int column, const QDateTime& when) override;
    void endRow() override { ++m_row; }
    void finish() override;
    void abandon() noexcept override;

    // The spreadsheet's number format for a mask of ours: ",0.000" is "#,##0.000".
    static QString numberFormat(const Mask& mask);

private:
    void check(int error);
    void releaseWorkFiles() noexcept;

    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QByteArray m_workFolder;
    QList<int> m_columnPixels;
    int m_frozenRows;
    qint64 m_rowsPerSheet = SheetRows;
    quint32 m_row = 0;
    lxw_format* m_title = nullptr;
    lxw_format* m_heading = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    QList<lxw_format*> m_numberStyles;
    QHash<QString, int> m_styleOfMask;
    QByteArray m_utf8;
};

} // namespace report
