#pragma once

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QTableWidget;

class TF_Transferencia_Material_Almoxarifado;

namespace bench {

// Every status code of a transfer, the four boxes of the list ticked.
inline const QStringList EveryStatus = {QStringLiteral("P"), QStringLiteral("E"), QStringLiteral("C"),
                                        QStringLiteral("R")};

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

// The reference's screen: a plain QTableWidget as wide as the list, with the list's four columns
// (code, date, origin and destination warehouse names), shown on the offscreen platform. show()
// puts a page of rows of the raw transfer list into it and repaints it, as the list's grid
// repaints its first page: what Qt itself costs, without our dataset and grid layers.
class PageTable final
{
public:
    PageTable();
    ~PageTable();
    PageTable(const PageTable&) = delete;
    PageTable& operator=(const PageTable&) = delete;

    // Rows in the column order of RawTransferList.
    void show(const std::vector<std::vector<QVariant>>& rows);
    QTableWidget* widget() const { return m_table.get(); }

private:
    std::unique_ptr<QTableWidget> m_table;
};

} // namespace bench
