/*
 * Opens the transfer list screen through the library and holds it until destruction, and builds a
 * plain QTableWidget shaped like that list's grid. The ListScreen constructor installs an
 * application-wide paint watcher, starts the non-modal list and pumps events until the grid named
 * DBGrid1 has painted with at least one row, or 60 s pass. PageTable starts from fixed sizes,
 * takes the real grid's geometry through match(), then show() fills and synchronously repaints one
 * page of rows.
 */
#include "ListScreen.h"

#include "BenchCommon.h"

#include "platform/ui/DBGrid.h"
#include "shell/Library.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

namespace bench {

namespace {

// Sees the list grid paint itself with rows in it.
class PaintWatch final : public QObject
{
public:
    // Set once when the grid has painted with rows, and never cleared.
    bool drawn = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !drawn) {
            // Paint events reach the grid's viewport, so the grid is the watched object's parent.
            auto* grid = qobject_cast<ui::DBGrid*>(watched->parent());
            if (grid && grid->viewport() == watched && grid->objectName() == QLatin1String("DBGrid1") &&
                grid->model() && grid->model()->rowCount() > 0)
                drawn = true;
        }
        // Returning false lets every event go on to its receiver unchanged.
        return false;
    }
};

} // namespace

ListScreen::ListScreen()
{
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    Library::executa_transferencia(false);
    // Processing is capped at 50 ms a round, so the deadline and flag are checked at least that
    // often.
    const QDeadlineTimer deadline(60000);
    while (!watch.drawn && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Removed before any check, so the application no longer holds the address of this stack
    // object.
    qApp->removeEventFilter(&watch);
    m_screen = qobject_cast<TF_Transferencia_Material_Almoxarifado*>(Library::transferList());
    if (!watch.drawn || !m_screen)
        fail(QStringLiteral("the transfer list did not draw its rows"));
}

ListScreen::~ListScreen()
{
    // The QPointer goes null if close() destroys the screen, and deleting null then does nothing.
    QPointer<TF_Transferencia_Material_Almoxarifado> guard(m_screen);
    if (guard)
        guard->close();
    delete guard.data();
    // Lets the events queued by the close and delete run before returning.
    QCoreApplication::processEvents();
}

PageTable::PageTable() : m_table(std::make_unique<QTableWidget>())
{
    // The list's grid in the list's window, until match() says otherwise.
    m_table->resize(630, 341 - 37);
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Data"),
                                        QStringLiteral("Almoxarifado"), QStringLiteral("Destino")});
    const int widths[] = {69, 77, 280, 280};
    for (int c = 0; c < 4; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels, until match() copies the grid's own.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->show();
    // Lets the first layout and paint happen here rather than inside a later show().
    QCoreApplication::processEvents();
}

void PageTable::match(const QTableView& grid)
{
    m_table->resize(grid.size());
    for (int c = 0; c < 4; ++c)
        m_table->setColumnWidth(c, grid.columnWidth(c));
    m_table->verticalHeader()->setVisible(grid.verticalHeader()->isVisible());
    m_table->verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
    QCoreApplication::processEvents();
}

PageTable::~PageTable() = default;

void PageTable::show(const std::vector<std::vector<QVariant>>& rows)
{
    // ID_TRANSFERENCIA, DATA, NOME_ALMOXARIFADO, NOME_ALMOXARIFADO_DESTINO
    static const int columns[] = {0, 9, 2, 6};
    // Table column c takes rows[r].at(columns[c]): column 1, for example, reads value 9 and prints
    // it as dd/MM/yyyy; at() throws if a row holds fewer than ten values.
    m_table->clearContents();
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < 4; ++c) {
            const QVariant& value = rows[r].at(columns[c]);
            m_table->setItem(r, c,
                             new QTableWidgetItem(c == 1
                                                      ? value.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                      : value.toString()));
        }
    }
    // repaint() paints at once instead of queuing an update, so the painting cost falls inside
    // this call.
    m_table->viewport()->repaint();
}

void ListScreen::tickEveryStatus()
{
    for (QCheckBox* box :
         {m_screen->CheckBox1, m_screen->CheckBox2, m_screen->CheckBox3, m_screen->cbDenegada})
        box->setChecked(true);
    // Called after all four boxes are set, so the grid is read again with every status.
    m_screen->AtualizaGrid();
}

} // namespace bench
