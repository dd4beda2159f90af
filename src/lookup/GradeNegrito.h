#pragma once

class QObject;
class QWidget;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// The lookups' query ("Query"), on the host's session (Data_Base).
db::Query* criaConsultaPesquisa(QObject* dono);

// The lookups' grid ("DBGrid1"): the rows of the dialog's query, read-only, the column titles in
// bold. The dialog adds what is its own (row selection, colours, columns).
ui::DBGrid* criaGradeNegrito(QWidget* dono, db::Query* query);
