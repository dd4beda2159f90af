#pragma once

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QTableView;
class QTableWidget;

class TF_Transferencia_Material_Almoxarifado;

namespace bench {

// Every status code of a transfer, the four boxes of the list ticked.
inline const QStringList EveryStatus = {QStringLiteral("P"), QStringLiteral("E"), QStringLiteral("C"),
                                        QStringLiteral("R")};
// The statuses ticked when the list opens: pending and issued.
inline const QStringList ListStatuses = {QStringLiteral("P"), QStringLiteral("E")};

// The transfer list screen as the host opens it: executa_transferencia, non-modal, on the
// library's current session. The constructor returns once the list grid has painted itself with
// rows in it; the destructor closes the screen.
class ListScreen final
{
public:
    ListScreen();
    ~ListScreen();
    ListScreen(const ListScreen&) = delete;
    ListScreen& operator=(const ListScreen&) = delete;

    TF_Transferencia_Material_Almoxarifado& screen() const { return *m_screen; }
    TF_Transferencia_Material_Almoxarifado* operator->() const { return m_screen; }

    // Every status box ticked and the list read again, as the user leaves it before "&Imprime".
    void tickEveryStatus();

private:
    TF_Transferencia_Material_Almoxarifado* m_screen = nullptr;
};

// The reference's screen: a plain QTableWidget laid out as the list's grid (its four columns, code,
// date, origin and destination warehouse names, as wide; rows as high; as many rows on screen),
// shown on the offscreen platform. show() puts a page of rows of the raw transfer list into it and
// repaints it, as the list's grid repaints its first page: what Qt itself costs to paint the same
// cells, without our dataset and grid layers.
class PageTable final
{
public:
    PageTable();
    ~PageTable();
    PageTable(const PageTable&) = delete;
    PageTable& operator=(const PageTable&) = delete;

    // The size, column widths and row height of that grid.
    void match(const QTableView& grid);
    // Rows in the column order of RawTransferList.
    void show(const std::vector<std::vector<QVariant>>& rows);
    QTableWidget* widget() const { return m_table.get(); }

private:
    std::unique_ptr<QTableWidget> m_table;
};

} // namespace bench
