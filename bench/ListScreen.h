#pragma once

#include <QStringList>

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

} // namespace bench
