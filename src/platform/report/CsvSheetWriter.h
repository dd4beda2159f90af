#pragma once

#include "platform/report/SheetWriter.h"

#include <QByteArray>
#include <QString>

namespace report {

// A CSV file for Brazilian spreadsheets and other tools: UTF-8 with a byte-order mark, ";" between
// fields, "," as the decimal mark, lines ended by CR LF, fields quoted as RFC 4180 says. Numbers
// are plain (every significant digit, no thousands separator), dates "dd/mm/yyyy" (with the time
// when it is not midnight), and a text that a spreadsheet would take for a formula gets a "'"
// before it. Every row has as many fields as the widest row declared.
class CsvSheetWriter final : public SheetWriter
{
public:
    // Writes into an existing file, emptied first.
    CsvSheetWriter(const QString& path, int columns);
    ~CsvSheetWriter() override;

    void startSheet(int) override {}
    int numberStyle(const Mask&) override { return 0; }
    void text(int column, QStringView text, Style style = Style::Plain) override;
    void number(int column, double value, int style) override;
    void date(int column, const QDateTime& when) override;
    void endRow() override;
    void finish() override;
    void abandon() noexcept override;

private:
    void moveTo(int column);
    void flush(bool all);

    int m_fd = -1;
    int m_columns;
    int m_separators = 0; // written on the current row
    QString m_pending;
    QByteArray m_bytes;
};

} // namespace report
